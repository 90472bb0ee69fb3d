/*
 * Lets a later start pass its argument to the instance already running, over a local socket.
 * handOver comes first: it takes a start lock, connects and sends one line ended by a newline.
 * When it returns false, the caller goes on to listen, which clears a leftover socket file, starts
 * the server and frees the lock. onConnection then reads the line and emits received. Both ends
 * compare the peer's uid with their own before any argument passes.
 */
#include "platform/single_instance.h"

#include "core/log.h"
#include "core/private_files.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <QElapsedTimer>
#include <QThread>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace tuvo {

namespace {

const QString kSocketName = QStringLiteral("tuvo-notes.instance");

// The uid of the process at the other end of a connected local socket, or -1.
qint64 peerUid(qintptr descriptor) {
  ucred credentials{};
  socklen_t length = sizeof credentials;
  // The kernel fills in the credentials, not the peer. The 64-bit result keeps -1 distinct from
  // every 32-bit uid.
  if (descriptor < 0 || ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return -1;
  return credentials.uid;
}

enum class SocketFile { missing, own, foreign };

SocketFile socketFileAt(const QString &path) {
  struct stat info {};
  // lstat judges a symbolic link by its own owner, not its target's. A failure of any kind counts
  // as missing.
  if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return SocketFile::missing;
  return info.st_uid == ::geteuid() ? SocketFile::own : SocketFile::foreign;
}

// Counts encoded bytes, not characters. The strict comparison leaves room for the closing NUL:
// with Linux's 108-byte sun_path, 107 bytes still fit.
bool fitsASocketAddress(const QString &path) {
  return QFile::encodeName(path).size() < qsizetype(sizeof(sockaddr_un::sun_path));
}

}  // namespace

QString SingleInstance::defaultSocketPath() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (runtime.startsWith(u'/') && isPrivateFolder(runtime)) {
    const QString path = runtime + u'/' + kSocketName;
    if (fitsASocketAddress(path)) return path;
  }
  const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
  if (!cache.startsWith(u'/')) return {};
  const QString folder = cache + QStringLiteral("/tuvo-notes/instance");
  const QString path = folder + u'/' + kSocketName;
  // The length is checked first, so a path that is too long creates no folder.
  if (!fitsASocketAddress(path) || !ensurePrivateFolder(folder)) return {};
  return path;
}

SingleInstance::SingleInstance(QString socketPath, QObject *parent)
    : QObject(parent), m_socketPath(socketPath.isEmpty() ? defaultSocketPath() : std::move(socketPath)) {
  // With an empty path, handOver and listen both return false at once.
  if (m_socketPath.isEmpty()) logFailure(QStringLiteral("no private folder for the instance socket; starts run apart"));
}

SingleInstance::~SingleInstance() { releaseStartLock(); }

void SingleInstance::holdStartLock(int timeoutMs) {
  // A lock already held is kept. flock belongs to the open file, so opening it again here would
  // make this object wait for itself.
  if (m_startLock >= 0 || m_socketPath.isEmpty()) return;
  // Beside the socket, in the same folder of this user's alone.
  const int lock = ::open(QFile::encodeName(m_socketPath + QStringLiteral(".lock")).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  // Failing to get the lock is not reported to the caller: m_startLock stays -1 and the start goes
  // on without it.
  if (lock < 0) {
    logFailure(QStringLiteral("could not open the start lock beside "), m_socketPath);
    return;
  }
  QElapsedTimer waited;
  waited.start();
  // A blocking flock has no time limit, so the lock is polled every 5 ms. Only "held by someone"
  // and an interrupted call are retried.
  while (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
    if ((errno != EWOULDBLOCK && errno != EINTR) || waited.elapsed() > timeoutMs) {
      // An earlier start that is this slow to listen is not waited for.
      ::close(lock);
      return;
    }
    QThread::msleep(5);
  }
  m_startLock = lock;
}

void SingleInstance::releaseStartLock() {
  // Closing the descriptor drops the lock; the file itself stays for later starts.
  if (m_startLock < 0) return;
  ::close(m_startLock);
  m_startLock = -1;
}

// The time limit applies to each wait separately: at 2000 ms, the lock, connect, write and close
// waits can add up to about 8 seconds.
bool SingleInstance::handOver(const QString &argument, int timeoutMs) {
  if (m_socketPath.isEmpty()) return false;
  // The lock must come before the look at the socket file. Otherwise a start that is just about to
  // listen would be taken for nobody.
  holdStartLock(timeoutMs);
  if (socketFileAt(m_socketPath) != SocketFile::own) return false;
  QLocalSocket socket;
  socket.connectToServer(m_socketPath);
  if (!socket.waitForConnected(timeoutMs)) return false;
  // The file may be ours while another user's process listens on it.
  if (peerUid(socket.socketDescriptor()) != ::geteuid()) {
    logFailure(QStringLiteral("the instance socket is held by another user: "), m_socketPath);
    socket.abort();
    return false;
  }
  // One byte is kept for the newline: at most 8191 bytes of text plus the newline make 8192, which
  // the reader's peek still covers.
  QByteArray message = argument.toUtf8().left(kMaxMessageBytes - 1);
  message.append('\n');
  socket.write(message);
  if (!socket.waitForBytesWritten(timeoutMs)) return false;
  // The running instance closes once it has read the line.
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(timeoutMs);
  // Once the bytes are written the argument counts as handed over, even if the other end has not
  // closed in time.
  return true;
}

bool SingleInstance::listen() {
  const bool listening = startListening();
  // Listening or not, a start that waits on the lock goes on now.
  releaseStartLock();
  return listening;
}

bool SingleInstance::startListening() {
  if (m_socketPath.isEmpty()) return false;
  const SocketFile existing = socketFileAt(m_socketPath);
  if (existing == SocketFile::foreign) {
    logFailure(QStringLiteral("the instance socket's path holds another user's file: "), m_socketPath);
    return false;
  }
  // Nobody answered on it (handOver came first), so the file is left from a crash.
  if (existing == SocketFile::own) QLocalServer::removeServer(m_socketPath);
  m_server = new QLocalServer(this);
  // Must be set before listen, which applies it while creating the socket file.
  m_server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!m_server->listen(m_socketPath)) {
    logFailure(QStringLiteral("could not listen for later starts: "), m_server->errorString());
    return false;
  }
  connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
  return true;
}

void SingleInstance::onConnection() {
  // One signal may stand for several waiting connections, so the queue is emptied.
  while (QLocalSocket *socket = m_server->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (peerUid(socket->socketDescriptor()) != ::geteuid()) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    // readyRead may come with only part of the line. peek leaves the bytes in place, so after
    // "--new-" the next call sees "--new-note" and its newline whole.
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      const QByteArray seen = socket->peek(kMaxMessageBytes);
      const qsizetype end = seen.indexOf('\n');
      if (end < 0) {
        // Longer than the cap without an end: not ours.
        if (socket->bytesAvailable() >= kMaxMessageBytes) socket->abort();
        return;
      }
      // For "--new-note" the newline is at index 10: 11 bytes are read and the last is cut off.
      const QString argument = QString::fromUtf8(socket->read(end + 1).chopped(1));
      // The sender waits for this close, so it comes before the slots of received run, however
      // long they take.
      socket->disconnectFromServer();
      emit received(argument);
    });
  }
}

}  // namespace tuvo
