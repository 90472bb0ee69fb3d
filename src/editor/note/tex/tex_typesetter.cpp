/*
 * Turns formula source into SVG with its size, away from the caller's thread. TexTypesetter
 * answers from its table of drawings or queues a job on its worker thread, where TexEngine loads
 * the script at first need and runs it. The finished drawing is queued back to the typesetter's
 * own thread, stored under its key and announced, so that a repeated request finds it. The table
 * and the set of waiting keys are touched on that thread alone and need no lock.
 */
#include "editor/note/tex/tex_typesetter.h"

#include "editor/note/tex/engine/tex_engine_module.h"
#include "platform/loadable_module.h"

#include <QRegularExpression>

namespace tuvo {

namespace {
const TexEngineModule *texEngineModule() {
  static LoadableModule module(QString::fromLatin1(TexEngineModule::kFileName), TexEngineModule::kEntry);
  return module.open<TexEngineModule>();
}
}  // namespace

TexEngine::TexEngine(int msPerFormula) : m_msPerFormula(msPerFormula) {}

TexEngine::~TexEngine() = default;

bool TexEngine::available() {
  const TexEngineModule *module = texEngineModule();
  return module && module->hasScript();
}

bool TexEngine::load() {
  // A failed load is remembered, so later formulas fail at once instead of trying the module again
  // and repeating the warning.
  if (m_script || m_broken) return m_script != nullptr;
  const TexEngineModule *module = texEngineModule();
  if (!module) {
    m_broken = true;
    return false;
  }
  QString why;
  m_script = module->load(why);
  if (!m_script) {
    qWarning("formulas: the TeX engine did not load: %s", qPrintable(why));
    m_broken = true;
    return false;
  }
  return true;
}

TexDrawing TexEngine::typeset(const QString &source, bool display) {
  // Checked before load(), so an oversized formula does not cost the loading of the engine.
  if (!formulaWithinLimits(source)) return {{}, {}, u"Formula too long or too deeply nested"_qs};
  if (!load()) return {{}, {}, u"No TeX engine"_qs};
  const TexScript::Answer out = m_script->typeset(source, display, m_msPerFormula);
  if (out.outcome == TexScript::Outcome::interrupted) return {{}, {}, u"Formula took too long"_qs};
  if (out.outcome == TexScript::Outcome::failed) return {{}, {}, out.text};
  if (out.text.startsWith(u"error:")) return {{}, {}, out.text.mid(6)};
  return texDrawingFromSvg(out.text);
}

TexDrawing texDrawingFromSvg(const QString &svg) {
  static const QRegularExpression viewBox(
      uR"re(viewBox="(-?[0-9.]+) (-?[0-9.]+) ([0-9.]+) ([0-9.]+)")re"_qs);
  const QRegularExpressionMatch m = viewBox.match(svg);
  if (!m.hasMatch()) return {{}, {}, u"No size in the drawing"_qs};
  // The baseline is at y = 0 and y grows downwards, so the negated top is the height above the
  // baseline. A view box of "0 -750 2000 1000" gives baseline 0.75, height 1 and width 2 ems.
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
  // Has no parent, since moveToThread refuses an object with one; the thread's finished signal
  // deletes it instead.
  m_worker = new QObject;
  m_worker->moveToThread(&m_thread);
  connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
  m_thread.start(QThread::LowPriority);
}

TexTypesetter::~TexTypesetter() {
  // Jobs still queued see this flag and return at once, so the blocking call below waits for no
  // more than the formula in progress.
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
    // Failures are stored like drawings, so a formula that cannot be typeset is not run again
    // while its entry lasts.
    if (!it->ok()) return {State::failed, {}, {}};
    return {State::typeset, it->svg, {it->em.baseline * fontSize, it->em.height * fontSize, it->em.width * fontSize}};
  }
  if (!formulaWithinLimits(source)) return {State::failed, {}, {}};
  if (m_asked.contains(key)) return {};
  m_asked.insert(key);
  // Weak, so that a queued job does not keep the engine alive past the destructor's reset.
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
  // The whole table goes once it holds 2049 drawings; formulas still needed are typeset again when
  // next asked for.
  if (m_drawings.size() > kDrawingsLimit) m_drawings.clear();
  m_drawings.insert(key, drawing);
  // Comes after the insert, so that whoever asks again on this notice finds the drawing.
  notifyLanded();
}

}  // namespace tuvo
