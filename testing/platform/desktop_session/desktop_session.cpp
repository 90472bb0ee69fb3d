/*
 * Brings up a private X desktop from child processes and tears it down again. startOnce() starts
 * the X server, the bus, the window manager and, if asked for, the tray, in that order, and waits
 * for a sign of life from each before the next. What the first two print goes into m_environment,
 * which spawn() and run() hand to each program started later, so the order matters. A failed step
 * leaves its processes to stop(), which start() calls between tries.
 */
#include "testing/platform/desktop_session/desktop_session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

namespace tuvo {

// xdotool and xprop count as needed because startOnce() itself probes the display with them.
QString DesktopSession::missingTools(const Parts &parts) {
  QStringList tools{QStringLiteral("Xvfb"), QStringLiteral("openbox"), QStringLiteral("xdotool"),
                    QStringLiteral("xprop"), QStringLiteral("dbus-daemon")};
  if (parts.tray) tools << QStringLiteral("trayer");
  QStringList missing;
  for (const QString &tool : tools)
    if (QStandardPaths::findExecutable(tool).isEmpty()) missing << tool;
  return missing.join(u", ");
}

// Must be called before the process starts: the modifier runs in the child ahead of the program,
// and the setting outlasts the exec. The kernel sends the signal when the thread that started the
// child ends, so start it from a thread that lives as long as the child should.
void DesktopSession::endWithThisProcess(QProcess &process) {
  process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

DesktopSession::DesktopSession(QProcessEnvironment base) : m_base(std::move(base)), m_environment(m_base) {}

DesktopSession::~DesktopSession() { stop(); }

// `done` is asked at least once, even with `ms` at 0. Time is checked only between calls, so a
// slow `done` can overrun the limit by its own length.
bool DesktopSession::waitFor(const std::function<bool()> &done, int ms, bool events) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > ms) return false;
    if (events) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    } else {
      QThread::msleep(50);
    }
  }
  return true;
}

// Does not wait for the start; callers do. The reference stays valid while more processes are
// added, since the vector holds pointers, and ends with stop(). Standard output is left for
// firstLine() to read, while errors are dropped.
QProcess &DesktopSession::spawn(const QString &program, const QStringList &arguments) {
  auto process = std::make_unique<QProcess>();
  process->setProcessEnvironment(m_environment);
  process->setProcessChannelMode(QProcess::SeparateChannels);
  process->setStandardErrorFile(QProcess::nullDevice());
  endWithThisProcess(*process);
  process->start(program, arguments);
  m_processes.push_back(std::move(process));
  return *m_processes.back();
}

void DesktopSession::stop() {
  // In reverse, so that X clients go before the server they are connected to.
  for (auto it = m_processes.rbegin(); it != m_processes.rend(); ++it) {
    QProcess &p = **it;
    if (p.state() == QProcess::NotRunning) continue;
    p.terminate();
    if (!p.waitForFinished(5000)) p.kill();
    // Reaps a killed process; returns at once for one that has already ended.
    p.waitForFinished(2000);
  }
  m_processes.clear();
  // Without this a later start would hand out the display and bus of the ended session.
  m_environment = m_base;
}

// Returns false so that a step can record its failure and leave in one statement.
bool DesktopSession::failedAt(const QString &step) {
  m_failure = step;
  return false;
}

// An empty result can mean a timeout, a tool that did not start or one that printed nothing; the
// exit code is not looked at.
QString DesktopSession::run(const QString &tool, const QStringList &arguments, int ms) const {
  QProcess p;
  p.setProcessEnvironment(m_environment);
  p.start(tool, arguments);
  if (!p.waitForFinished(ms)) {
    p.kill();
    p.waitForFinished(2000);
    return {};
  }
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// xdotool takes the name as a pattern, so a longer title that contains it matches too. It prints
// one window id per line, and the first is kept.
QString DesktopSession::visibleWindow(const QString &title) const {
  return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), title})
      .section(QLatin1Char('\n'), 0, 0);
}

bool DesktopSession::startHelper(const QString &program, const QStringList &arguments, const QByteArray &ready) {
  QProcess &helper = spawn(program, arguments);
  if (!helper.waitForStarted(5000)) return failedAt(program + QStringLiteral(" did not start"));
  // The whole trimmed line must match: tuvo-key-holder prints "held\n", so `ready` is "held". On a
  // mismatch the helper keeps running until stop().
  if (firstLine(helper) != ready) return failedAt(program + QStringLiteral(" did not get ready"));
  return true;
}

// Output can come in pieces, so it is gathered up to the first line break: "4" and then "2\n" give
// "42". Anything read after that break is dropped.
QByteArray DesktopSession::firstLine(QProcess &process) {
  QByteArray said;
  const bool told = waitFor([&] {
    // Also lets QProcess take in output and notice the end of the process without an event loop.
    process.waitForReadyRead(100);
    said += process.readAllStandardOutput();
    return said.contains('\n') || process.state() == QProcess::NotRunning;
  });
  return told && said.contains('\n') ? said.left(said.indexOf('\n')).trimmed() : QByteArray();
}

bool DesktopSession::start(const Parts &parts) {
  // Parallel servers can be told one display number; a fresh start is told another.
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (startOnce(parts)) return true;
    const QString failure = m_failure;
    // Clears processes and environment, so the next try begins from the base, and a last failed
    // try leaves nothing running.
    stop();
    m_failure = failure;
  }
  return false;
}

bool DesktopSession::startOnce(const Parts &parts) {
  // The server picks a free display and tells its number.
  QProcess &server = spawn(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                                   QStringLiteral("-screen"), QStringLiteral("0"),
                                                   QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"),
                                                   QStringLiteral("tcp")});
  if (!server.waitForStarted(5000)) return failedAt(QStringLiteral("Xvfb did not start"));
  const QByteArray number = firstLine(server);
  if (number.isEmpty()) return failedAt(QStringLiteral("Xvfb told no display number"));
  // "42" becomes ":42", the form in which X clients expect a display.
  const QString display = QLatin1Char(':') + QString::fromLatin1(number);
  m_environment.insert(QStringLiteral("DISPLAY"), display);
  // Keeps Qt programs on this X server even when the base environment comes from a Wayland
  // desktop.
  m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  if (!waitFor([this] { return !run(QStringLiteral("xdotool"), {QStringLiteral("getmouselocation")}, 2000).isEmpty(); }))
    return failedAt(QStringLiteral("display ") + display + QStringLiteral(" did not answer"));

  // A bus of the session's own: nothing of the test's desktop (a tray watcher, a keyring)
  // answers there.
  QProcess &bus = spawn(QStringLiteral("dbus-daemon"),
                        {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
  if (!bus.waitForStarted(5000)) return failedAt(QStringLiteral("dbus-daemon did not start"));
  const QByteArray address = firstLine(bus);
  if (address.isEmpty()) return failedAt(QStringLiteral("dbus-daemon told no address"));
  // Set before the window manager, the tray and any helpers start, so they join this bus.
  m_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(address));

  QProcess &manager = spawn(QStringLiteral("openbox"), {});
  if (!manager.waitForStarted(5000)) return failedAt(QStringLiteral("openbox did not start"));
  // Kept apart from the result of waitFor(), which is also true when openbox or the server has
  // ended.
  bool managed = false;
  waitFor([&] {
    // xprop prints "window id # 0x..." once a window manager has set the property; without it the
    // answer has no '#'.
    managed = run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                  .contains(QLatin1Char('#'));
    return managed || manager.state() == QProcess::NotRunning || server.state() == QProcess::NotRunning;
  });
  if (!managed) return failedAt(QStringLiteral("openbox did not manage ") + display);

  if (parts.tray) {
    QProcess &tray = spawn(QStringLiteral("trayer"),
                           {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                            QStringLiteral("left"), QStringLiteral("--widthtype"), QStringLiteral("request"),
                            QStringLiteral("--height"), QStringLiteral("24"), QStringLiteral("--SetDockType"),
                            QStringLiteral("true"), QStringLiteral("--transparent"), QStringLiteral("false")});
    if (!tray.waitForStarted(5000)) return failedAt(QStringLiteral("trayer did not start"));
    // The tray host owns the tray selection of screen 0 once it is up.
    const bool owned = waitFor([&] {
      return run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--class"), QStringLiteral("trayer")},
                 2000)
                 .size() > 0 ||
             tray.state() == QProcess::NotRunning;
    });
    // `owned` is also true when the tray ended during the wait, so its state is asked again.
    if (!owned || tray.state() == QProcess::NotRunning) return failedAt(QStringLiteral("trayer did not come up"));
  }
  return true;
}

}  // namespace tuvo
