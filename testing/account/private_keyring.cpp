/*
 * Runs a private D-Bus session bus and then a keyring daemon on it, both as child processes
 * working in temporary folders. The constructor changes the process environment before it starts
 * either one, since a child copies the environment at its start. If the bus cannot be brought up,
 * the constructor returns early and running() stays false. Shutdown goes the other way, daemon
 * before bus.
 */
#include "testing/account/private_keyring.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <csignal>

#include <sys/prctl.h>

namespace tuvo {
namespace {

// A program killed or crashed takes its bus and keyring with it instead of leaving them behind.
void endWithParent(QProcess &process) {
  // This runs in the child between fork and exec, and the setting survives exec. Linux ties the
  // signal to the thread that started the child, so that thread must live as long as the child is
  // needed.
  process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

}  // namespace

PrivateKeyring::PrivateKeyring() {
  const QString home = m_root.filePath(QStringLiteral("home"));
  const QString runtime = m_root.filePath(QStringLiteral("run"));
  QDir().mkpath(home);
  QDir().mkpath(runtime);
  QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  qputenv("HOME", home.toUtf8());
  qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
  qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toUtf8());
  // A session bus that starts no services by itself: a stopped keyring must stay stopped.
  const QString config = m_root.filePath(QStringLiteral("bus.conf"));
  QFile configFile(config);
  if (!configFile.open(QIODevice::WriteOnly)) return;
  configFile.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                   " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>"
                   "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                   "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
  configFile.close();
  m_bus = std::make_unique<QProcess>();
  endWithParent(*m_bus);
  m_bus->start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                                              QStringLiteral("--print-address=1")});
  if (!m_bus->waitForStarted(5000) || !m_bus->waitForReadyRead(5000)) return;
  const QByteArray address = m_bus->readLine().trimmed();
  // Must come before startDaemon(), whose child finds the bus through this variable.
  qputenv("DBUS_SESSION_BUS_ADDRESS", address);
  startDaemon();
}

PrivateKeyring::~PrivateKeyring() {
  killDaemon();
  if (m_bus) {
    m_bus->kill();
    m_bus->waitForFinished(5000);
  }
}

bool PrivateKeyring::startDaemon() {
  m_daemon = std::make_unique<QProcess>();
  endWithParent(*m_daemon);
  m_daemon->setProcessChannelMode(QProcess::MergedChannels);
  m_daemon->start(QStringLiteral("gnome-keyring-daemon"),
                  {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
  if (!m_daemon->waitForStarted(5000)) return false;
  m_daemon->write("test-keyring-password");
  m_daemon->waitForBytesWritten(5000);  // no event loop runs here to send it later
  // The end of input marks the end of the password, which is sent without a newline.
  m_daemon->closeWriteChannel();
  // Items written before the daemon made its login keyring would only live in memory.
  const QString keyringFile = qEnvironmentVariable("HOME") + QStringLiteral("/.local/share/keyrings/login.keyring");
  // Waits at most 100 times 100 ms, about 10 seconds, then goes on even without the file, so the
  // result says only that the process is alive.
  for (int i = 0; i < 100 && !QFile::exists(keyringFile); ++i) QThread::msleep(100);
  QThread::msleep(300);
  return running();
}

bool PrivateKeyring::running() const { return m_daemon && m_daemon->state() == QProcess::Running; }

// Does nothing when no daemon is held, so the destructor can run after a test has already called
// this.
void PrivateKeyring::killDaemon() {
  if (!m_daemon) return;
  m_daemon->kill();
  m_daemon->waitForFinished(5000);
  m_daemon.reset();
}

}  // namespace tuvo
