#pragma once

// A private PulseAudio daemon for one test (header only), through pulse_rig.sh.
// PULSE_SERVER and XDG_RUNTIME_DIR point at it while it lives, so ffmpeg children
// started by the code under test reach it and nothing else.

#include "testing/voice/audio_tools.h"

#include <QDir>
#include <QTemporaryDir>

namespace tuvo::testing {

class PulseServer {
public:
  explicit PulseServer(const QString &rigScript) : m_script(rigScript) {
    m_savedServer = qgetenv("PULSE_SERVER");
    m_savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    if (!m_dir.isValid() || !hasProgram(QStringLiteral("pulseaudio")) || !hasProgram(QStringLiteral("pactl"))) return;
    m_running = rig(QStringLiteral("start"));
    if (m_running) {
      qputenv("PULSE_SERVER", ("unix:" + m_dir.filePath(QStringLiteral("run/native"))).toUtf8());
      qputenv("XDG_RUNTIME_DIR", m_dir.filePath(QStringLiteral("run")).toUtf8());
    }
  }
  ~PulseServer() {
    if (m_running) rig(QStringLiteral("stop"));
    restore("PULSE_SERVER", m_savedServer);
    restore("XDG_RUNTIME_DIR", m_savedRuntime);
  }
  PulseServer(const PulseServer &) = delete;
  PulseServer &operator=(const PulseServer &) = delete;

  [[nodiscard]] bool running() const { return m_running; }
  [[nodiscard]] bool addMicrophone() { return rig(QStringLiteral("mic")); }
  [[nodiscard]] QString fifo() const { return m_dir.filePath(QStringLiteral("mic.fifo")); }
  [[nodiscard]] QString path(const QString &name) const { return m_dir.filePath(name); }
  // Streams recording from a source right now (one per running capture).
  [[nodiscard]] int sourceOutputs() const {
    const auto run = runTool(QStringLiteral("pactl"),
                             {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")});
    return int(run.out.trimmed().isEmpty() ? 0 : run.out.trimmed().split('\n').size());
  }

private:
  bool rig(const QString &command) {
    return runTool(QStringLiteral("sh"), {m_script, command, m_dir.path()}).exitCode == 0;
  }
  static void restore(const char *name, const QByteArray &value) {
    if (value.isNull()) {
      qunsetenv(name);
    } else {
      qputenv(name, value);
    }
  }

  QString m_script;
  QTemporaryDir m_dir;
  QByteArray m_savedServer;
  QByteArray m_savedRuntime;
  bool m_running = false;
};

}  // namespace tuvo::testing
