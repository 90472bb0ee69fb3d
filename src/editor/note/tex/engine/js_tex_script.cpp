/*
 * Runs the TeX script inside a QJSEngine and hands it out through the module interface. The
 * exported entry gives the opener a static module object, whose load() evaluates the bundled
 * script and wraps the engine in a TexScript. Each typeset call arms a watchdog thread, calls the
 * script's function, disarms the watchdog and then sorts the result into answered, failed or
 * interrupted.
 */
#include "editor/note/tex/engine/tex_engine_module.h"
#include "platform/loadable_module.h"

#include <QFile>
#include <QJSEngine>
#include <QLoggingCategory>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tuvo {

namespace {

// Interrupts a formula that runs past its time from a thread of its own.
struct Watchdog {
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
  // No wake-up is needed here: the thread may sleep on to the old deadline, where it finds `armed`
  // false and leaves the engine alone.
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
      // A wake-up before the deadline comes from arm() or the destructor, or is spurious; the loop
      // then looks at `stop`, `armed` and the deadline afresh.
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
  // Declared last, because run() starts at once and uses the members above, which must be
  // initialised by then.
  std::thread thread;
};

const QString kScriptFile = QStringLiteral(":/tex/tex_engine.js");

QLoggingCategory::CategoryFilter g_previousFilter = nullptr;
// The bundle is minified code that the script compiler lints loudly; its notes are not ours.
void quietCompiler(QLoggingCategory *category) {
  // installFilter runs the new filter over the known categories before it returns the old one, so
  // the pointer can still be null here.
  if (g_previousFilter) g_previousFilter(category);
  if (qstrcmp(category->categoryName(), "qt.qml.compiler") == 0) category->setEnabled(QtWarningMsg, false);
}

class JsTexScript final : public TexScript {
public:
  explicit JsTexScript(std::unique_ptr<QJSEngine> js)
      : m_js(std::move(js)), m_watchdog(m_js.get()), m_typeset(m_js->globalObject().property(QStringLiteral("tuvoTypeset"))) {}
  Answer typeset(const QString &source, bool display, int msLimit) override {
    m_watchdog.arm(msLimit);
    const QJSValue out = m_typeset.call({QJSValue(source), QJSValue(display)});
    m_watchdog.disarm();
    // Read after disarm(), when the watchdog can no longer set the flag. A formula that finished
    // just as its time ran out still counts as interrupted. The flag stays set until cleared and
    // would stop the next call as well.
    if (m_js->isInterrupted()) {
      m_js->setInterrupted(false);
      return {Outcome::interrupted, {}};
    }
    if (out.isError() || !out.isString()) return {Outcome::failed, out.toString()};
    return {Outcome::answered, out.toString()};
  }

private:
  std::unique_ptr<QJSEngine> m_js;
  Watchdog m_watchdog;  // after the engine it watches, so it stops first
  QJSValue m_typeset;
};

class JsTexEngineModule final : public TexEngineModule {
public:
  bool hasScript() const override { return QFile::exists(kScriptFile); }

  std::unique_ptr<TexScript> load(QString &why) const override {
    QFile file(kScriptFile);
    if (!file.open(QIODevice::ReadOnly)) {
      why = QStringLiteral("this build has no script");
      return nullptr;
    }
    static std::once_flag quiet;
    // Once per process: a second installation would return quietCompiler as the previous filter,
    // and it would then call itself without end.
    std::call_once(quiet, [] { g_previousFilter = QLoggingCategory::installFilter(quietCompiler); });
    auto js = std::make_unique<QJSEngine>();
    // The script engine has no globalThis; the bundle hangs its entry point there.
    js->evaluate(QStringLiteral("var globalThis = this;"));
    const QJSValue result = js->evaluate(QString::fromUtf8(file.readAll()), QStringLiteral("tex_engine.js"));
    // A script that runs without an error but leaves no callable entry point is refused too; `why`
    // is then just the text of its last value.
    if (result.isError() || !js->globalObject().property(QStringLiteral("tuvoTypeset")).isCallable()) {
      why = result.toString();
      return nullptr;
    }
    return std::make_unique<JsTexScript>(std::move(js));
  }
};

}  // namespace

}  // namespace tuvo

extern "C" __attribute__((visibility("default"))) tuvo::ModuleEntry tuvo_tex_engine_module() {
  static const tuvo::JsTexEngineModule module;
  return {tuvo::TexEngineModule::kModuleVersion, static_cast<const tuvo::TexEngineModule *>(&module)};
}
