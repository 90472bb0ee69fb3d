// A hostile sync server must not be able to grow the client without bound, through the
// upgrade answer or the frames after it. The client runs in a child process so that its peak
// resident size can be read from the kernel.
#include "sync/client/sync_socket.h"

#include "testing/child_run.h"
#include "testing/sync/sync_engine_fixture.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo::sync {
namespace {

enum class Hostility {
  endlessHeaders,
  endlessStatusLine,
  endlessChunkedBody,
  endlessRefusalBody,
  hugeFrame,
  endlessMessage,
  silentUpgrade,
  tricklingHeaders
};

QByteArray upgradeAnswer(const QByteArray &request) {
  QByteArray key;
  for (const QByteArray &line : request.split('\n')) {
    if (line.toLower().startsWith("sec-websocket-key:")) key = line.mid(18).trimmed();
  }
  const QByteArray accept =
      QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1).toBase64();
  return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: " +
         accept + "\r\n\r\n";
}

// An unmasked server frame header.
QByteArray frameHeader(bool fin, int opcode, quint64 length) {
  QByteArray h;
  h.append(char((fin ? 0x80 : 0) | opcode));
  if (length < 126) {
    h.append(char(length));
  } else if (length <= 0xffff) {
    h.append(char(126));
    h.append(char(length >> 8)).append(char(length & 0xff));
  } else {
    h.append(char(127));
    for (int shift = 56; shift >= 0; shift -= 8) h.append(char((length >> shift) & 0xff));
  }
  return h;
}

// One connection at a time on 127.0.0.1, on a thread of its own with plain blocking-free
// sockets, so it keeps sending whatever the client under test does.
class HostileServer {
public:
  explicit HostileServer(Hostility how) : m_how(how) {
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address);
    listen(m_listener, 4);
    socklen_t length = sizeof address;
    getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { run(); });
  }
  ~HostileServer() {
    m_stop = true;
    m_thread.join();
    close(m_listener);
  }
  [[nodiscard]] int port() const { return m_port; }

private:
  bool sendAll(int fd, const QByteArray &bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
      if (m_stop) return false;
      pollfd p{fd, POLLOUT, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      const ssize_t n = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += n;
    }
    return true;
  }

  void serve(int fd) {
    QByteArray request;
    while (!request.contains("\r\n\r\n") && request.size() < 65536 && !m_stop) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      char buffer[4096];
      const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      request.append(buffer, n);
    }
    const QByteArray piece(64 * 1024, 'a');
    switch (m_how) {
      case Hostility::endlessHeaders: {
        if (!sendAll(fd, "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n")) return;
        const QByteArray line = "X-Filler: " + QByteArray(1000, 'b') + "\r\n";
        while (sendAll(fd, line)) {
        }
        return;
      }
      case Hostility::endlessStatusLine:
        // The client reads the head line by line, and this line has no end.
        if (!sendAll(fd, "HTTP/1.1 200 OK")) return;
        while (sendAll(fd, piece)) {
        }
        return;
      case Hostility::endlessChunkedBody:
        if (!sendAll(fd, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")) return;
        while (sendAll(fd, "10000\r\n" + piece + "\r\n")) {
        }
        return;
      case Hostility::endlessRefusalBody:
        // A challenge the client could answer only by reading a body it was told is endless.
        if (!sendAll(fd, "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"x\"\r\n"
                         "Content-Length: 100000000000\r\n\r\n"))
          return;
        while (sendAll(fd, piece)) {
        }
        return;
      case Hostility::hugeFrame:
        if (!sendAll(fd, upgradeAnswer(request) + frameHeader(true, 1, 200'000'000))) return;
        while (sendAll(fd, piece)) {
        }
        return;
      case Hostility::endlessMessage: {
        const QByteArray frame = QByteArray(1024 * 1024, 'a');
        if (!sendAll(fd, upgradeAnswer(request) + frameHeader(false, 1, quint64(frame.size())) + frame)) return;
        while (sendAll(fd, frameHeader(false, 0, quint64(frame.size())) + frame)) {
        }
        return;
      }
      case Hostility::silentUpgrade:
        while (!m_stop) usleep(20000);
        return;
      case Hostility::tricklingHeaders:
        if (!sendAll(fd, "HTTP/1.1 101 Switching Protocols\r\n")) return;
        while (sendAll(fd, "X")) usleep(50000);
        return;
    }
  }

  void run() {
    while (!m_stop) {
      pollfd p{m_listener, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      const int fd = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      serve(fd);
      close(fd);
    }
  }

  Hostility m_how;
  int m_listener = -1;
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

QStringList g_logged;

void keepLog(QtMsgType, const QMessageLogContext &, const QString &message) { g_logged.append(message); }

qint64 peakResidentKiB() {
  QFile status(u"/proc/self/status"_s);
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray &line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
  return 0;
}

// The client side, run by SyncSocketCapsTest in a child process: connects through the server
// client's socket and reports how its first connection ended.
TEST(SyncSocketCapsChild, ConnectsOnce) {
  const int port = qEnvironmentVariableIntValue("TUVO_HOSTILE_PORT");
  if (port == 0) GTEST_SKIP() << "run by SyncSocketCapsTest";
  QNetworkAccessManager nam;
  SyncApiClientConfig config;
  config.baseAddress = QUrl(u"http://127.0.0.1:%1/"_s.arg(port));
  config.tokenSource = []() -> QCoro::Task<std::optional<QString>> { co_return u"token"_s; };
  config.deviceId = [] { return u"0123456789abcdef0123456789abcdef"_s; };
  config.httpClient = &nam;
  config.timeout = 1500ms;
  SyncApiClient client(config);
  std::unique_ptr<SyncSocket> socket = client.openSocket();
  bool disconnected = false;
  QObject::connect(socket.get(), &SyncSocket::socketEvent, socket.get(), [&](const SyncSocketEvent &event) {
    if (event.kind == SocketEventKind::disconnected) disconnected = true;
  });
  qInstallMessageHandler(keepLog);
  QElapsedTimer clock;
  clock.start();
  const qint64 peakBefore = peakResidentKiB();
  socket->start();
  while (!disconnected && clock.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  qInstallMessageHandler(nullptr);
  std::printf("ended %d after %lld ms, retry %d, peak grew %lld KiB\n", disconnected ? 1 : 0,
              static_cast<long long>(clock.elapsed()), socket->attempt(),
              static_cast<long long>(peakResidentKiB() - peakBefore));
  for (const QString &line : g_logged) std::printf("log %s\n", qPrintable(line.left(200)));
  std::fflush(stdout);
  socket->close();
}

struct CapCase {
  const char *name;
  Hostility how;
  const char *reason;  // in the logged line
  bool beforeUpgrade;  // the connection ends while the upgrade is still unanswered
};

class SyncSocketCapsTest : public ::testing::TestWithParam<CapCase> {};

// The client starts at about 30 MiB; with caps of 16 MiB a frame and a message, held at most
// twice over while decoded, it peaks near 64 MiB. Without them it passed 512 MiB.
constexpr qint64 kPeakBound = 128LL << 20;
// Before the upgrade is answered the client holds no more than an answer's head. Its first
// connection takes about 5 MiB; with only the buffer sized for a frame it took 16 MiB more.
constexpr qint64 kUpgradeGrowthBoundKiB = 8 * 1024;

TEST_P(SyncSocketCapsTest, ClosesWithAReasonAndStaysUnderTheBound) {
  const CapCase &c = GetParam();
  HostileServer server(c.how);
  const tuvo::testing::ChildRun run = tuvo::testing::runThisProgram(
      u"SyncSocketCapsChild.*"_s, {{"TUVO_HOSTILE_PORT", QByteArray::number(server.port())}}, 40s, 2 * kPeakBound);
  const QString output = QString::fromUtf8(run.output);
  EXPECT_FALSE(run.overMemory) << output.toStdString();
  EXPECT_LT(run.peakBytes, kPeakBound) << output.toStdString();
  EXPECT_EQ(run.exitCode, 0) << output.toStdString();
  // The reply timer of the server client (1.5 s) bounds the upgrade, not the socket's 20 s.
  const QRegularExpressionMatch ended = QRegularExpression(u"ended 1 after (\\d+) ms, retry 1"_s).match(output);
  ASSERT_TRUE(ended.hasMatch()) << output.toStdString();
  EXPECT_LT(ended.captured(1).toInt(), 8000) << output.toStdString();
  EXPECT_TRUE(output.contains(u"VeveRized: socket"_s) && output.contains(QLatin1String(c.reason)))
      << output.toStdString();
  if (c.beforeUpgrade) {
    const QRegularExpressionMatch grew = QRegularExpression(u"peak grew (-?\\d+) KiB"_s).match(output);
    ASSERT_TRUE(grew.hasMatch()) << output.toStdString();
    EXPECT_LT(grew.captured(1).toLongLong(), kUpgradeGrowthBoundKiB) << output.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(
    HostileServers, SyncSocketCapsTest,
    ::testing::Values(CapCase{"EndlessHeaders", Hostility::endlessHeaders, "connect failed", true},
                      CapCase{"EndlessStatusLine", Hostility::endlessStatusLine, "upgrade answer was too large", true},
                      CapCase{"EndlessChunkedBody", Hostility::endlessChunkedBody, "connect failed", true},
                      CapCase{"EndlessRefusalBody", Hostility::endlessRefusalBody, "connect failed", true},
                      CapCase{"HugeFrame", Hostility::hugeFrame, "frame", false},
                      CapCase{"EndlessMessage", Hostility::endlessMessage, "message", false},
                      CapCase{"SilentUpgrade", Hostility::silentUpgrade, "timed out", true},
                      CapCase{"TricklingHeaders", Hostility::tricklingHeaders, "timed out", true}),
    [](const ::testing::TestParamInfo<CapCase> &row) { return std::string(row.param.name); });

// The engine behind a socket whose upgrade answer is refused pulls over HTTP at once and then
// on its poll, instead of waiting on a handshake that never ends.
class HostileUpgradeEngineTest : public enginetest::SyncEngineTest {};

TEST_F(HostileUpgradeEngineTest, AnUpgradeAnswerTooLargeFallsBackToPolling) {
  HostileServer server(Hostility::endlessStatusLine);
  openSocket = [this, port = server.port()] {
    SyncSocketOptions options;
    options.url = QUrl(u"ws://127.0.0.1:%1/sync/ws"_s.arg(port));
    options.tokenProvider = []() -> QCoro::Task<std::optional<QString>> { co_return u"token"_s; };
    // On the test's clock: the handshake time-out never ends the connection by itself.
    options.scheduler = &scheduler;
    return std::make_unique<SyncSocket>(std::move(options));
  };
  fresh();
  engine->wake();
  waitUntil([&] { return client.pulls >= 1; });
  EXPECT_FALSE(engine->socketConnected());
  const int pulled = client.pulls;
  scheduler.advance(SyncEngine::kPollInterval);
  waitUntil([&] { return client.pulls > pulled; });
}

}  // namespace
}  // namespace tuvo::sync
