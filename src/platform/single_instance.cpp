#include "platform/single_instance.h"

#include "core/log.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace tuvo {

SingleInstance::SingleInstance(QString socketPath, QObject *parent)
    : QObject(parent), m_socketPath(std::move(socketPath)) {
  if (m_socketPath.isEmpty()) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    m_socketPath = runtime.startsWith(u'/')
                       ? runtime + QStringLiteral("/tuvo-notes.instance")
                       : QDir::tempPath() + QStringLiteral("/tuvo-notes-%1.instance").arg(::getuid());
  }
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::handOver(const QString &argument, int timeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(m_socketPath);
  if (!socket.waitForConnected(timeoutMs)) return false;
  QByteArray message = argument.toUtf8().left(kMaxMessageBytes - 1);
  message.append('\n');
  socket.write(message);
  if (!socket.waitForBytesWritten(timeoutMs)) return false;
  // The running instance closes once it has read the line.
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(timeoutMs);
  return true;
}

bool SingleInstance::listen() {
  m_server = new QLocalServer(this);
  m_server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!m_server->listen(m_socketPath)) {
    // Nobody answered on it (handOver came first), so the socket is left from a crash.
    QLocalServer::removeServer(m_socketPath);
    if (!m_server->listen(m_socketPath)) {
      logFailure(QStringLiteral("could not listen for later starts: "), m_server->errorString());
      return false;
    }
  }
  connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
  return true;
}

void SingleInstance::onConnection() {
  while (QLocalSocket *socket = m_server->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      const QByteArray seen = socket->peek(kMaxMessageBytes);
      const qsizetype end = seen.indexOf('\n');
      if (end < 0) {
        // Longer than the cap without an end: not ours.
        if (socket->bytesAvailable() >= kMaxMessageBytes) socket->abort();
        return;
      }
      const QString argument = QString::fromUtf8(socket->read(end + 1).chopped(1));
      socket->disconnectFromServer();
      emit received(argument);
    });
  }
}

}  // namespace tuvo
