#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace tuvo {

// A private desktop for whole-app tests: an X server that picks its own display number, a
// window manager, optionally a tray host, and a session bus of its own. Every process it
// starts is ended by its id when the session goes.
class DesktopSession {
public:
  struct Parts {
    bool tray = false;  // an embedding tray host (trayer) at the screen's top-left corner
  };
  // The tools a session needs, missing ones named; empty when all are there.
  [[nodiscard]] static QString missingTools(const Parts &parts);

  explicit DesktopSession(QProcessEnvironment base);
  ~DesktopSession();
  DesktopSession(const DesktopSession &) = delete;
  DesktopSession &operator=(const DesktopSession &) = delete;

  // False, with the failed step in `failure()`, when it did not come up in three tries.
  bool start(const Parts &parts);
  void stop();
  [[nodiscard]] const QString &failure() const { return m_failure; }
  // The base environment with the session's display and bus.
  [[nodiscard]] const QProcessEnvironment &environment() const { return m_environment; }
  [[nodiscard]] QString busAddress() const { return m_environment.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")); }

  // Runs a tool on the session's display; what it printed, trimmed (empty after `ms`).
  QString run(const QString &tool, const QStringList &arguments, int ms = 15000) const;
  // xdotool with these arguments.
  QString xdotool(const QStringList &arguments) const { return run(QStringLiteral("xdotool"), arguments); }
  // The first visible window with this title; empty when there is none.
  [[nodiscard]] QString visibleWindow(const QString &title) const;
  // Starts a helper program on the display and waits until its first line is `ready`; it is
  // ended with the session.
  bool startHelper(const QString &program, const QStringList &arguments, const QByteArray &ready);

  // A test that crashes or is stopped takes the process with it instead of leaving it behind.
  static void endWithThisProcess(QProcess &process);
  // Polls `done` every 50 ms, running this process's events when `events` is set.
  static bool waitFor(const std::function<bool()> &done, int ms = 30000, bool events = false);

private:
  bool startOnce(const Parts &parts);
  // What the process prints first (a display number, a bus address); empty when it ends first.
  static QByteArray firstLine(QProcess &process);
  bool failedAt(const QString &step);
  QProcess &spawn(const QString &program, const QStringList &arguments);

  QProcessEnvironment m_base;
  QProcessEnvironment m_environment;
  std::vector<std::unique_ptr<QProcess>> m_processes;  // in start order, ended in reverse
  QString m_failure;
};

}  // namespace tuvo
