#include "editor/note/tex/tex_typesetter.h"

#include <QFile>
#include <QJSEngine>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tuvo {

// Interrupts a formula that runs past its time from a thread of its own.
struct TexEngine::Watchdog {
  explicit Watchdog(QJSEngine *js) : js(js), thread([this] { run(); }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex);
      stop = true;
    }
    wake.notify_all();
    thread.join();
  }
  void arm(int ms) {
    {
      std::lock_guard lock(mutex);
      deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
      armed = true;
    }
    wake.notify_all();
  }
  void disarm() {
    std::lock_guard lock(mutex);
    armed = false;
  }
  void run() {
    std::unique_lock lock(mutex);
    while (!stop) {
      if (!armed) {
        wake.wait(lock);
        continue;
      }
      if (wake.wait_until(lock, deadline) == std::cv_status::timeout && armed && !stop) {
        js->setInterrupted(true);
        armed = false;
      }
    }
  }
  QJSEngine *js;
  std::mutex mutex;
  std::condition_variable wake;
  std::chrono::steady_clock::time_point deadline;
  bool armed = false;
  bool stop = false;
  std::thread thread;
};

TexEngine::TexEngine(int msPerFormula) : m_msPerFormula(msPerFormula) {}

TexEngine::~TexEngine() {
  m_watchdog.reset();
  m_js.reset();
}

namespace {
QLoggingCategory::CategoryFilter g_texPreviousFilter = nullptr;
// The bundle is minified code that the script compiler lints loudly; its notes are not ours.
void texQuietCompiler(QLoggingCategory *category) {
  if (g_texPreviousFilter) g_texPreviousFilter(category);
  if (qstrcmp(category->categoryName(), "qt.qml.compiler") == 0) category->setEnabled(QtWarningMsg, false);
}
}  // namespace

bool TexEngine::available() { return QFile::exists(u":/tex/tex_engine.js"_qs); }

bool TexEngine::load() {
  if (m_loaded || m_broken) return m_loaded;
  QFile file(u":/tex/tex_engine.js"_qs);
  if (!file.open(QIODevice::ReadOnly)) {
    m_broken = true;
    return false;
  }
  static std::once_flag quiet;
  std::call_once(quiet, [] { g_texPreviousFilter = QLoggingCategory::installFilter(texQuietCompiler); });
  m_js = std::make_unique<QJSEngine>();
  // The script engine has no globalThis; the bundle hangs its entry point there.
  m_js->evaluate(u"var globalThis = this;"_qs);
  const QJSValue result = m_js->evaluate(QString::fromUtf8(file.readAll()), u"tex_engine.js"_qs);
  if (result.isError() || !m_js->globalObject().property(u"tuvoTypeset"_qs).isCallable()) {
    qWarning("formulas: the TeX engine did not load: %s", qPrintable(result.toString()));
    m_js.reset();
    m_broken = true;
    return false;
  }
  m_watchdog = std::make_unique<Watchdog>(m_js.get());
  m_loaded = true;
  return true;
}

TexDrawing TexEngine::typeset(const QString &source, bool display) {
  if (!formulaWithinLimits(source)) return {{}, {}, u"Formula too long or too deeply nested"_qs};
  if (!load()) return {{}, {}, u"No TeX engine"_qs};
  QJSValue fn = m_js->globalObject().property(u"tuvoTypeset"_qs);
  m_watchdog->arm(m_msPerFormula);
  const QJSValue out = fn.call({QJSValue(source), QJSValue(display)});
  m_watchdog->disarm();
  if (m_js->isInterrupted()) {
    m_js->setInterrupted(false);
    return {{}, {}, u"Formula took too long"_qs};
  }
  if (out.isError() || !out.isString()) return {{}, {}, out.toString()};
  const QString text = out.toString();
  if (text.startsWith(u"error:")) return {{}, {}, text.mid(6)};
  return texDrawingFromSvg(text);
}

TexDrawing texDrawingFromSvg(const QString &svg) {
  static const QRegularExpression viewBox(
      uR"re(viewBox="(-?[0-9.]+) (-?[0-9.]+) ([0-9.]+) ([0-9.]+)")re"_qs);
  const QRegularExpressionMatch m = viewBox.match(svg);
  if (!m.hasMatch()) return {{}, {}, u"No size in the drawing"_qs};
  const double top = m.captured(2).toDouble();
  const double width = m.captured(3).toDouble();
  const double height = m.captured(4).toDouble();
  TexDrawing d;
  d.svg = svg.toUtf8();
  d.em = {-top / 1000, height / 1000, width / 1000};
  return d;
}

namespace {
QString texDrawingKey(const QString &source, bool display) { return (display ? u"D"_qs : u"T"_qs) + source; }
}  // namespace

TexTypesetter::TexTypesetter(int msPerFormula) : m_engine(std::make_shared<TexEngine>(msPerFormula)) {
  m_thread.setObjectName(u"tex"_qs);
  m_worker = new QObject;
  m_worker->moveToThread(&m_thread);
  connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
  m_thread.start(QThread::LowPriority);
}

TexTypesetter::~TexTypesetter() {
  m_thread.requestInterruption();
  // The script engine belongs to the worker's thread: it ends there.
  QMetaObject::invokeMethod(m_worker, [e = std::move(m_engine)]() mutable { e.reset(); },
                            Qt::BlockingQueuedConnection);
  m_thread.quit();
  m_thread.wait();
}

FormulaTypesetter::Result TexTypesetter::typeset(const QString &source, bool display, double fontSize) {
  const QString key = texDrawingKey(source, display);
  if (const auto it = m_drawings.constFind(key); it != m_drawings.cend()) {
    if (!it->ok()) return {State::failed, {}, {}};
    return {State::typeset, it->svg, {it->em.baseline * fontSize, it->em.height * fontSize, it->em.width * fontSize}};
  }
  if (!formulaWithinLimits(source)) return {State::failed, {}, {}};
  if (m_asked.contains(key)) return {};
  m_asked.insert(key);
  std::weak_ptr<TexEngine> engine = m_engine;
  QThread *thread = &m_thread;
  QMetaObject::invokeMethod(m_worker, [this, engine, thread, source, display] {
    if (thread->isInterruptionRequested()) return;
    const auto e = engine.lock();
    if (!e) return;
    const TexDrawing d = e->typeset(source, display);
    QMetaObject::invokeMethod(this, [this, source, display, d] { land(source, display, d); }, Qt::QueuedConnection);
  }, Qt::QueuedConnection);
  return {};
}

std::shared_ptr<TexTypesetter> TexTypesetter::shared() {
  static std::weak_ptr<TexTypesetter> one;
  std::shared_ptr<TexTypesetter> t = one.lock();
  if (!t) {
    t = std::make_shared<TexTypesetter>();
    one = t;
  }
  return t;
}

void TexTypesetter::land(const QString &source, bool display, const TexDrawing &drawing) {
  const QString key = texDrawingKey(source, display);
  m_asked.remove(key);
  if (m_drawings.size() > kDrawingsLimit) m_drawings.clear();
  m_drawings.insert(key, drawing);
  notifyLanded();
}

}  // namespace tuvo
