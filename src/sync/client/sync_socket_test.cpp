/*
 * Runs a SyncSocket against the fixture's server and checks its retries, handshake headers,
 * closing and message filtering. Network traffic passes through the real event loop, so tests wait
 * for it with waitUntil(), while the socket's own timers sit on a fake scheduler that moves only
 * when a test advances it. Events are gathered in one list and counted by kind. A separate test
 * covers which network changes count as a return.
 */
#include "sync/client/sync_socket.h"

#include "sync/client/network_watch.h"

#include "testing/fake_clock.h"
#include "testing/sync/sync_client_fixture.h"
#include "testing/wait_for.h"

#include <QCoreApplication>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo::sync::testing {

namespace {

class SyncSocketTest : public SyncClientTest {
protected:
  // The callable is asked at each attempt, so a test can hold the token back and cause a retry
  // without any network traffic. The listener is attached before the socket is returned, so no
  // event is missed.
  std::unique_ptr<SyncSocket> socketWith(std::function<std::optional<QString>()> token) {
    SyncSocketOptions options;
    QUrl url = server.baseUrl().resolved(QUrl(u"sync/ws"_s));
    url.setScheme(u"ws"_s);
    options.url = url;
    options.tokenProvider = [token]() -> QCoro::Task<std::optional<QString>> { co_return token(); };
    options.headers = {{"x-veverized-device", "0123456789abcdef0123456789abcdef"},
                       {"x-veverized-protocol", "7"},
                       {"x-veverized-key-generation", "1"}};
    options.scheduler = &scheduler;
    auto socket = std::make_unique<SyncSocket>(options);
    QObject::connect(socket.get(), &SyncSocket::socketEvent, socket.get(),
                     [this](const SyncSocketEvent &e) { events.append(e); });
    return socket;
  }
  int countOf(SocketEventKind kind) const {
    int n = 0;
    for (const SyncSocketEvent &e : events) n += e.kind == kind;
    return n;
  }

  // Declared before the scheduler, which is built from it.
  tuvo::testing::FakeClock clock;
  tuvo::testing::FakeScheduler scheduler{clock};
  QList<SyncSocketEvent> events;
};

// The path is added below the base path, so /api/ becomes /api/sync/ws, and https turns into wss.
TEST_F(SyncSocketTest, AddressFollowsTheBaseScheme) {
  SyncApiClientConfig config;
  config.baseAddress = QUrl(u"https://sync.example.org/api/"_s);
  EXPECT_EQ(SyncApiClient(config).openSocket()->url().toString(), u"wss://sync.example.org/api/sync/ws"_s);
  EXPECT_EQ(api->openSocket()->url().scheme(), u"ws"_s);
  EXPECT_EQ(api->openSocket()->url().path(), u"/sync/ws"_s);
}

TEST_F(SyncSocketTest, WaitsGrowToSixtySecondsAndStartOverAfterAConnection) {
  int asked = 0;
  const QString token = scripted->token;
  auto socket = socketWith([&asked, token]() -> std::optional<QString> {
    // The first nine requests get no token and the tenth does. start() makes the first request and
    // each pass of the loop below makes one more.
    return ++asked > 9 ? std::optional<QString>(token) : std::nullopt;
  });
  socket->start();
  // Doubles from 1000; the seventh would be 64000 and is held at 60000.
  const int expected[] = {1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000, 60000};
  for (const int base : expected) {
    SCOPED_TRACE(base);
    // No random source is set in the options, so only the range can be checked: 850 to 1150 ms for
    // the first wait.
    const auto wait = scheduler.nextDueIn().count();
    EXPECT_GE(wait, base * 85 / 100);
    EXPECT_LE(wait, base * 115 / 100);
    // Runs the retry, which without a token arms the next wait at once.
    scheduler.advance(scheduler.nextDueIn());
  }
  waitUntil([&] { return countOf(SocketEventKind::connected) == 1; });
  EXPECT_EQ(socket->attempt(), 0);
  EXPECT_TRUE(socket->send(json::Object{{u"t"_s, u"ping"_s}}));
  waitUntil([&] { return countOf(SocketEventKind::message) == 1; });
  EXPECT_EQ(events.last().frame.value(u"t").toString(), u"pong"_s);

  service().dropSockets();
  waitUntil([&] { return countOf(SocketEventKind::disconnected) == 1; });
  EXPECT_FALSE(socket->send(json::Object{{u"t"_s, u"ping"_s}}));
  // The attempt count went back to 0 on connecting, so this wait is the shortest again and not
  // another 60 seconds.
  const auto wait = scheduler.nextDueIn().count();
  EXPECT_GE(wait, 850);
  EXPECT_LE(wait, 1150);
  socket->close();
  // close() adds no second disconnected event.
  EXPECT_EQ(countOf(SocketEventKind::disconnected), 1);
}

// After failed tries the next one waits long; the network coming back makes it now, and the
// waits start again from the shortest.
TEST_F(SyncSocketTest, TheNetworkComingBackConnectsAtOnce) {
  bool reachable = false;
  const QString token = scripted->token;
  // Held by reference, so setting reachable later changes the answer to the next request.
  auto socket = socketWith([&reachable, token] { return reachable ? std::optional<QString>(token) : std::nullopt; });
  socket->start();
  // With start() this makes seven tries without a token, so the wait now pending has a base of
  // 60000 ms, far above the bound checked next.
  for (int i = 0; i < 6; ++i) scheduler.advance(scheduler.nextDueIn());
  ASSERT_GE(scheduler.nextDueIn().count(), 32000 * 85 / 100);
  reachable = true;
  socket->reconnectNow();
  waitUntil([&] { return countOf(SocketEventKind::connected) == 1; });
  EXPECT_EQ(countOf(SocketEventKind::connected), 1);
  EXPECT_EQ(socket->attempt(), 0);
  // Connected: nothing more happens.
  socket->reconnectNow();
  settleEvents();
  EXPECT_EQ(service().socketCount(), 1);
  socket->close();
}

// Only a change to a working network counts as its return.
TEST(NetworkWatchTest, ReturnsOnlyWhenItComesUp) {
  using S = NetworkState;
  const struct {
    S before, after;
    bool back;
  } cases[] = {{S::down, S::up, true},   {S::local, S::up, true}, {S::unknown, S::up, true},
               {S::up, S::up, false},    {S::up, S::down, false}, {S::down, S::local, false},
               {S::down, S::unknown, false}};
  for (const auto &c : cases) EXPECT_EQ(networkCameBack(c.before, c.after), c.back) << int(c.before) << int(c.after);
  NetworkWatch watch;
  int returned = 0;
  QObject::connect(&watch, &NetworkWatch::returned, [&] { ++returned; });
  // Two steps count, down to up and local to up; the repeated up does not.
  for (const S s : {S::down, S::up, S::up, S::local, S::up}) watch.setState(s);
  EXPECT_EQ(returned, 2);
}

TEST_F(SyncSocketTest, HandshakeCarriesTheHeaders) {
  const QString token = scripted->token;
  auto socket = socketWith([token] { return std::optional<QString>(token); });
  // Emptied so that the last logged request is the handshake.
  service().clearRequestLog();
  socket->start();
  // The second start() must not open a second connection.
  socket->start();
  waitUntil([&] { return countOf(SocketEventKind::connected) == 1; });
  settleEvents();
  EXPECT_EQ(service().socketCount(), 1);
  ASSERT_FALSE(service().requestLog().isEmpty());
  const auto &headers = service().requestLog().last().headers;
  QList<QByteArray> names;
  for (const auto &header : headers)
    if (header.first.startsWith("x-veverized-") || header.first == "authorization") names.append(header.first);
  // The order matters here as well as the names: the headers from the options come first and
  // authorization last.
  EXPECT_EQ(names, (QList<QByteArray>{"x-veverized-device", "x-veverized-protocol", "x-veverized-key-generation",
                                      "authorization"}));
  socket->close();
}

TEST_F(SyncSocketTest, CloseDuringTheHandshakeLeavesNothingOpen) {
  const QString token = scripted->token;
  auto socket = socketWith([token] { return std::optional<QString>(token); });
  socket->start();
  // The token is available at once, so the handshake is already pending when close() aborts it.
  socket->close();
  // Real time has to pass here, as a connection left behind would show up through the event loop
  // and not through the fake scheduler.
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  EXPECT_TRUE(events.isEmpty());
  EXPECT_EQ(service().socketCount(), 0);
  // Neither the handshake time-out nor a retry may be left waiting.
  EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST_F(SyncSocketTest, OnlyJsonObjectsBecomeMessages) {
  const QString token = scripted->token;
  auto socket = socketWith([token] { return std::optional<QString>(token); });
  socket->start();
  waitUntil([&] { return countOf(SocketEventKind::connected) == 1; });
  // The frames below go to the sockets the server holds, so its side is waited for too.
  waitUntil([&] { return service().socketCount() == 1; });
  // A valid object, but in a binary frame, and the client listens for text messages only.
  service().sendBinaryToSockets(QByteArray(R"({"t":"x"})"));
  service().sendRawToSockets(u"not json"_s);
  service().sendRawToSockets(u"[1,2]"_s);
  // Sent last: a websocket keeps the order of its messages, so once this one arrives the three
  // before it have been dealt with.
  service().sendRawToSockets(uR"({"t":"hello"})"_s);
  waitUntil([&] { return countOf(SocketEventKind::message) >= 1; });
  settleEvents();
  ASSERT_EQ(countOf(SocketEventKind::message), 1);
  EXPECT_EQ(events.last().frame.value(u"t").toString(), u"hello"_s);
  EXPECT_TRUE(socket->isConnected());
  socket->close();
}

}  // namespace

}  // namespace tuvo::sync::testing
