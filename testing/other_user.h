#pragma once

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <unistd.h>

namespace tuvo::testing {

// A second user on this machine, as `setpriv` makes one from root (CI runs as root): runs a
// short Python script as "nobody".
class OtherUser {
public:
  inline static const QString kPython = QStringLiteral("/usr/bin/python3");

  // Empty when a second user can act here; else why not, for the skip message.
  [[nodiscard]] static QString unavailableBecause() {
    if (::geteuid() != 0) return QStringLiteral("needs root to act as a second user (nobody); this run is not root");
    if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty() || !QFile::exists(kPython))
      return QStringLiteral("needs setpriv and /usr/bin/python3 to act as a second user");
    return {};
  }

  ~OtherUser() {
    if (process.state() != QProcess::NotRunning) {
      process.kill();
      process.waitForFinished(2000);
    }
  }

  // Output and errors come together in `process`.
  bool start(const QString &script, const QStringList &arguments) {
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("setpriv"), QStringList{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                                                        QStringLiteral("--clear-groups"), kPython, QStringLiteral("-c"),
                                                        script} +
                                                arguments);
    return process.waitForStarted(5000);
  }
  // Starts kListener on `path` and waits until it listens.
  bool listenOn(const QString &path) {
    return start(kListener, {path}) && process.waitForReadyRead(5000) && process.readLine().startsWith("ready");
  }
  // What the script wrote, once it has ended (10 s at most).
  QByteArray finish() {
    process.waitForFinished(10000);
    return process.readAll();
  }

  // Listens on a local socket open to all and prints what its first caller sent.
  inline static const QString kListener = QStringLiteral(R"(
import os, socket, sys
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1])
os.chmod(sys.argv[1], 0o777)
s.listen(4)
print("ready", flush=True)
s.settimeout(3)
try:
    c, _ = s.accept()
    c.settimeout(2)
    got = b""
    while True:
        piece = c.recv(65536)
        if not piece: break
        got += piece
    print("received", got, flush=True)
except Exception as e:
    print("nothing", type(e).__name__, flush=True)
)");

  QProcess process;
};

}  // namespace tuvo::testing
