// Local programs that try to keep every client of the connector out: by holding connections
// that never ask anything, by bodies that trickle in, or by a request that names two hosts.
#include "ai/connector/testdata/connector_server_fixture.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo {
namespace {

using connector_testing::ConnectorServerTest;
using connector_testing::Reply;

const QByteArray kPing = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";

class ConnectorHostileTest : public ConnectorServerTest {
protected:
  [[nodiscard]] static bool gone(const QTcpSocket &socket) { return socket.state() != QAbstractSocket::ConnectedState; }
  [[nodiscard]] static bool answeredOrGone(const QTcpSocket &socket) { return socket.bytesAvailable() > 0 || gone(socket); }
};

TEST_F(ConnectorHostileTest, AConnectionThatAsksNothingGoesWithinAFewSeconds) {
  const struct {
    const char *name;
    QByteArray sent;
  } cases[] = {{"nothing at all", {}}, {"half a head", "POST /mcp HTTP/1.1\r\n"}};
  for (const auto &c : cases) {
    auto idle = connectClient();
    if (!c.sent.isEmpty()) idle->write(c.sent);
    wait([&] { return server->openConnections() == 1 && idle->bytesToWrite() == 0; });
    scheduler.advance(3'001ms);
    wait([&] { return gone(*idle); });
    EXPECT_TRUE(gone(*idle)) << c.name << ": a few seconds, not ten";
    wait([&] { return server->openConnections() == 0; });
  }
}

TEST_F(ConnectorHostileTest, SilentConnectionsByTheScoreLockNoClientOut) {
  const struct {
    const char *name;
    QString from;  // where the silent ones come from; the client comes from 127.0.0.1
  } cases[] = {{"another program's address", u"127.0.0.2"_s}, {"the client's own address", u"127.0.0.1"_s}};
  for (const auto &c : cases) {
    std::vector<std::unique_ptr<QTcpSocket>> silent;
    for (int i = 0; i < 70; ++i) silent.push_back(connectClient(c.from));
    // Settled once every one is either held by the server or was let go.
    wait([&] {
      const auto dropped = std::count_if(silent.cbegin(), silent.cend(), [](const auto &s) { return gone(*s); });
      return server->openConnections() + dropped == 70;
    });
    EXPECT_LE(server->openConnections(), 16) << c.name << ": one peer holds a quarter of the places";
    const Reply answer = exchange(post(kPing));
    EXPECT_EQ(answer.status, 200) << c.name;
    silent.clear();
    wait([&] { return server->openConnections() == 0; });
  }
}

TEST_F(ConnectorHostileTest, OneClientsSlowBodiesLeaveRoomForTheOthers) {
  std::vector<std::unique_ptr<QTcpSocket>> slow;
  for (int i = 0; i < ConnectorServer::kMaxInFlight; ++i) {
    slow.push_back(connectClient(u"127.0.0.2"_s));
    slow.back()->write("POST /mcp HTTP/1.1\r\n" + hostLine() +
                       "authorization: Bearer tok-other\r\ncontent-type: application/json\r\ncontent-length: 9\r\n\r\n{");
  }
  wait([&] {
    const auto refused = std::count_if(slow.cbegin(), slow.cend(), [](const auto &s) { return answeredOrGone(*s); });
    return server->inFlight() + refused == ConnectorServer::kMaxInFlight;
  });
  EXPECT_LE(server->inFlight(), ConnectorServer::kMaxInFlight / 2) << "one client holds half of the places";
  EXPECT_EQ(exchange(post(kPing)).status, 200) << "another client is still served";
}

TEST_F(ConnectorHostileTest, ABodyThatTricklesInEndsWithinItsTime) {
  // A byte every 4 s, each well within the wait for the next piece: the body as a whole still
  // has its 10 s.
  auto trickle = connectClient();
  trickle->write("POST /mcp HTTP/1.1\r\n" + hostLine() +
                 "authorization: Bearer tok-claude\r\ncontent-type: application/json\r\ncontent-length: 50\r\n\r\n{");
  wait([&] { return server->inFlight() == 1; });
  for (const char *piece : {"\"", "a"}) {
    scheduler.advance(4s);
    ASSERT_FALSE(answeredOrGone(*trickle));
    trickle->write(piece);
    wait([&] { return trickle->bytesToWrite() == 0; });
  }
  scheduler.advance(2'001ms);
  EXPECT_EQ(read(*trickle).status, 500);
  EXPECT_EQ(server->inFlight(), 0);
}

TEST_F(ConnectorHostileTest, ARequestNamingTwoHostsIsRefused) {
  const Reply twice = exchange(post(kPing, "host: evil.example\r\n"));
  EXPECT_EQ(twice.status, 400);
  EXPECT_TRUE(twice.closed);
  EXPECT_EQ(exchange(post(kPing)).status, 200);
}

}  // namespace
}  // namespace tuvo
