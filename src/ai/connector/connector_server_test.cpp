/*
 * Sends raw HTTP requests to a running server over local sockets and checks the status, headers
 * and JSON that come back, from single refusals to size, time, connection and rate limits. Time is
 * moved by hand through the fixture's scheduler and clock, so a test first waits until the server
 * has reached the state in question and only then advances past a limit. Some tests send one
 * request at a time through exchange(); others hold sockets open to fill places or to reuse one
 * connection. The writes flag and the uses list let a test switch write tools off and see what was
 * recorded.
 */
#include "ai/connector/testdata/connector_server_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo {
namespace {

using connector_testing::ConnectorServerTest;
using connector_testing::Reply;

// The cases also pin the order of the checks, since a request that fails several is answered by
// the first. The GET carries no token yet gets 405, so the method is checked before authorization;
// the lower-case scheme case has no content type yet gets 401, so the token is checked before the
// type.
TEST_F(ConnectorServerTest, EveryCheckInItsOrder) {
  const QByteArray ping = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
  const QByteArray port = QByteArray::number(*server->port());
  struct Case {
    const char *name;
    QByteArray request;
    int status;
  };
  // Two checks below pick rows by position: 5 is the preflight and 6 is the GET. Add new rows
  // after those, or change the indexes with them.
  const Case cases[] = {
      {"host without the port", "POST /mcp HTTP/1.1\r\nhost: 127.0.0.1\r\n\r\n", 403},
      {"another origin", post(ping, "origin: https://127.0.0.1:" + port + "\r\n"), 403},
      {"localhost and a loopback origin", "POST /mcp HTTP/1.1\r\nhost: localhost:" + port + "\r\norigin: http://127.0.0.1:" +
                                              port + "\r\nauthorization: Bearer tok-claude\r\ncontent-type: application/json\r\n"
                                              "content-length: " + QByteArray::number(ping.size()) + "\r\n\r\n" + ping, 200},
      {"trailing slash", "POST /mcp/ HTTP/1.1\r\n" + hostLine() + "\r\n", 404},
      {"query string served", "POST /mcp?x=1 HTTP/1.1\r\n" + hostLine() + "authorization: Bearer tok-claude\r\ncontent-type: "
                              "application/json\r\ncontent-length: " + QByteArray::number(ping.size()) + "\r\n\r\n" + ping, 200},
      {"preflight", "OPTIONS /mcp HTTP/1.1\r\n" + hostLine() + "\r\n", 403},
      {"get", "GET /mcp HTTP/1.1\r\n" + hostLine() + "\r\n", 405},
      {"no token", "POST /mcp HTTP/1.1\r\n" + hostLine() + "content-type: application/json\r\n\r\n", 401},
      {"lower-case scheme", "POST /mcp HTTP/1.1\r\n" + hostLine() + "authorization: bearer tok-claude\r\n\r\n", 401},
      {"unknown token", "POST /mcp HTTP/1.1\r\n" + hostLine() + "authorization: Bearer nope\r\n\r\n", 401},
      {"spaces around the token", "POST /mcp HTTP/1.1\r\n" + hostLine() + "authorization: Bearer   tok-claude  \r\n"
                                  "content-type: application/json; charset=utf-8\r\ncontent-length: " +
                                      QByteArray::number(ping.size()) + "\r\n\r\n" + ping, 200},
      {"protocol version", post(ping, "mcp-protocol-version: 2024-11-05\r\n"), 400},
      {"text body", "POST /mcp HTTP/1.1\r\n" + hostLine() + "authorization: Bearer tok-claude\r\ncontent-type: text/plain\r\n"
                    "content-length: 2\r\n\r\n{}", 415},
      {"declared too long", "POST /mcp HTTP/1.1\r\n" + hostLine() + "authorization: Bearer tok-claude\r\ncontent-type: "
                            "application/json\r\ncontent-length: 1048577\r\n\r\n", 413},
      {"not json", post("{nope"), 400},
      {"batch", post("[" + ping + "," + ping + "]"), 400},
      {"bad utf-8", post("{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"p\xff\"}"), 400},
  };
  for (const Case &c : cases) {
    const Reply r = exchange(c.request);
    EXPECT_EQ(r.status, c.status) << c.name;
    // These two headers are required on successes and refusals alike, so an answer built on an
    // early exit path must carry them too.
    EXPECT_TRUE(r.hasHeader("cache-control: no-store") && r.hasHeader("x-content-type-options: nosniff")) << c.name;
    if (c.status >= 400) {
      EXPECT_TRUE(r.hasHeader("connection: close") && r.closed) << c.name;
    }
  }
  // A 405 names the method that is accepted, while the refused preflight gives no such hint.
  EXPECT_TRUE(exchange(cases[6].request).hasHeader("allow: POST"));
  EXPECT_FALSE(exchange(cases[5].request).hasHeader("allow:"));
  // A batch of one is refused like a longer one. The array is valid JSON, hence -32600 (invalid
  // request) and not -32700 (parse error), and as it has no id of its own the answer's id is null.
  const Reply batch = exchange(post("[" + ping + "]"));
  EXPECT_EQ(batch.json().value(u"error")[u"code"].toInt(), -32600);
  EXPECT_TRUE(batch.json().value(u"id").isNull());
  EXPECT_EQ(exchange(post("{nope")).json().value(u"error")[u"code"].toInt(), -32700);
}

TEST_F(ConnectorServerTest, BodiesUpToTheLimitAndNoMore) {
  const QByteArray pad = R"({"jsonrpc":"2.0","id":1,"method":"ping","pad":")";
  // The 2 leaves room for the closing quote and brace. With a 47-byte prefix that is 1,048,527
  // fillers, and 47 + 1,048,527 + 2 = 1,048,576, exactly the limit.
  const QByteArray exact = pad + QByteArray(int(ConnectorServer::kMaxBody) - pad.size() - 2, 'x') + "\"}";
  ASSERT_EQ(exact.size(), ConnectorServer::kMaxBody);
  EXPECT_EQ(exchange(post(exact)).status, 200);
  // A trailing space leaves the JSON valid, so only the one byte over the limit can cause the
  // refusal.
  EXPECT_EQ(exchange(post(exact + " ")).status, 413);

  // A chunked request declares no total length, so the limit has to hold on the bytes received and
  // can't be decided from the head.
  auto chunked = [&](const QByteArray &body) {
    QByteArray out = "POST /mcp HTTP/1.1\r\n" + hostLine() +
                     "authorization: Bearer tok-claude\r\ncontent-type: application/json\r\ntransfer-encoding: chunked\r\n\r\n";
    // The full body goes out as ten pieces of 100,000 bytes and one of 48,576. Each is preceded by
    // its size in hex, 186a0 for a full one, and a zero-size chunk ends the body.
    for (qsizetype at = 0; at < body.size(); at += 100'000) {
      const QByteArray piece = body.mid(at, 100'000);
      out += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    }
    return out + "0\r\n\r\n";
  };
  EXPECT_EQ(exchange(chunked(exact)).status, 200);
  EXPECT_EQ(exchange(chunked(exact + " ")).status, 413);

  // 1 << 20 equals kMaxBody, so the size check lets this through and the 400 comes from parsing
  // the brackets.
  const QByteArray nested = QByteArray(1 << 20, '[');
  const Reply deep = exchange(post(nested));
  EXPECT_EQ(deep.status, 400) << "deep nesting is refused, never a crash";
}

TEST_F(ConnectorServerTest, AStalledBodyFailsAndTheNextConnectionIsServed) {
  auto stalled = connectClient();
  stalled->write("POST /mcp HTTP/1.1\r\n" + hostLine() +
                 "authorization: Bearer tok-claude\r\ncontent-type: application/json\r\ncontent-length: 50\r\n\r\n{\"json");
  // The body's time starts once its head is in. Advancing before the request counts as in flight
  // could run out the 3 s head wait instead and test the wrong limit.
  wait([&] { return server->inFlight() == 1; });
  scheduler.advance(10'001ms);
  EXPECT_EQ(read(*stalled).status, 500);
  // The failed request must give its place back, or sixteen stalls would block the server for
  // good.
  EXPECT_EQ(server->inFlight(), 0);
  EXPECT_EQ(exchange(post(R"({"jsonrpc":"2.0","id":1,"method":"ping"})")).status, 200);
}

TEST_F(ConnectorServerTest, SixteenInFlightMakeTheSeventeenthWait) {
  // Two clients, as one client's token holds no more than half of the places.
  std::vector<std::unique_ptr<QTcpSocket>> stalled;
  // Alternating tokens gives each client 8 requests, exactly its own cap. All sixteen come from
  // one address, which is also exactly that peer's connection cap, so each body of 9 bytes with
  // one sent holds a place.
  for (int i = 0; i < ConnectorServer::kMaxInFlight; ++i) {
    stalled.push_back(connectClient(u"127.0.0.2"_s));
    stalled.back()->write("POST /mcp HTTP/1.1\r\n" + hostLine() + "authorization: Bearer " +
                          (i % 2 ? "tok-claude" : "tok-other") +
                          "\r\ncontent-type: application/json\r\ncontent-length: 9\r\n\r\n{");
  }
  wait([&] { return server->inFlight() == ConnectorServer::kMaxInFlight; });
  ASSERT_EQ(server->inFlight(), ConnectorServer::kMaxInFlight) << server->openConnections();
  const Reply busy = exchange(post(R"({"jsonrpc":"2.0","id":1,"method":"ping"})"));
  EXPECT_EQ(busy.status, 503);
  EXPECT_TRUE(busy.hasHeader("cache-control: no-store"));
}

TEST_F(ConnectorServerTest, SlowHeadsAndIdleConnectionsAreClosedAndConnectionsCapped) {
  auto slow = connectClient();
  slow->write("POST /mcp HTTP/1.1\r\n");
  // The server must have accepted the connection before time moves, or its head wait would not
  // have begun.
  wait([&] { return server->openConnections() == 1; });
  scheduler.advance(3'001ms);
  wait([&] { return slow->state() != QAbstractSocket::ConnectedState; });
  EXPECT_NE(slow->state(), QAbstractSocket::ConnectedState) << "a head has 3 s";

  auto kept = connectClient();
  // A notification is answered without closing, so the 5 s idle wait runs from this 202.
  kept->write(post(R"({"jsonrpc":"2.0","method":"notifications/initialized"})"));
  EXPECT_EQ(read(*kept).status, 202);
  scheduler.advance(5'001ms);
  wait([&] { return kept->state() != QAbstractSocket::ConnectedState; });
  EXPECT_NE(kept->state(), QAbstractSocket::ConnectedState) << "an idle kept connection goes after 5 s";

  // Four peers fill the places; a fifth peer's newcomer takes the place of the oldest that
  // waits, so the count never passes the cap.
  std::vector<std::unique_ptr<QTcpSocket>> open;
  for (int i = 0; i < ConnectorServer::kMaxConnections; ++i)
    open.push_back(connectClient(u"127.0.0.%1"_s.arg(1 + i / ConnectorServer::kMaxConnectionsPerPeer)));
  wait([&] { return server->openConnections() == ConnectorServer::kMaxConnections; });
  auto extra = connectClient(u"127.0.0.9"_s);
  wait([&] { return open.front()->state() != QAbstractSocket::ConnectedState; });
  EXPECT_NE(open.front()->state(), QAbstractSocket::ConnectedState) << "the oldest waiting one gave its place";
  EXPECT_EQ(extra->state(), QAbstractSocket::ConnectedState);
  EXPECT_EQ(server->openConnections(), ConnectorServer::kMaxConnections);
}

// The first request is short, about 2 KB, but has too many fields; the second has few fields but
// one of 40,000 bytes. Neither has a token, so the head's limits come before authorization.
TEST_F(ConnectorServerTest, AnOversizedHeadIs431) {
  QByteArray request = "POST /mcp HTTP/1.1\r\n" + hostLine();
  for (int i = 0; i < 120; ++i) request += "x-filler-" + QByteArray::number(i) + ": y\r\n";
  EXPECT_EQ(exchange(request + "\r\n").status, 431);
  EXPECT_EQ(exchange("POST /mcp HTTP/1.1\r\n" + hostLine() + "x-big: " + QByteArray(40'000, 'a') + "\r\n\r\n").status, 431);
}

TEST_F(ConnectorServerTest, MessagesAndTheirAnswers) {
  // An unknown protocol version is no error: the server answers with the one it speaks and leaves
  // the choice to the client.
  const Reply init = exchange(post(R"({"jsonrpc":"2.0","id":"a","method":"initialize","params":{"protocolVersion":"1999-01-01"}})"));
  ASSERT_EQ(init.status, 200);
  EXPECT_EQ(json::encode(init.json().value(u"result")[u"serverInfo"]),
            u"{\"name\":\"tuvo-notes\",\"title\":\"Tuvo Notes\",\"version\":\"1.0.0\"}"_s);
  EXPECT_EQ(init.json().value(u"result")[u"protocolVersion"].toString(), u"2025-11-25"_s);
  EXPECT_TRUE(init.hasHeader("content-type: application/json"));

  // An id that is present but null still makes a request and gets a result. Only a missing id
  // makes a notification, which gets an empty 202 even for an unknown method.
  const Reply nullId = exchange(post(R"({"jsonrpc":"2.0","id":null,"method":"ping"})"));
  EXPECT_EQ(json::encode(nullId.json()), u"{\"jsonrpc\":\"2.0\",\"id\":null,\"result\":{}}"_s);
  const Reply note = exchange(post(R"({"jsonrpc":"2.0","method":"whatever"})"));
  EXPECT_EQ(note.status, 202);
  EXPECT_TRUE(note.body.isEmpty());
  EXPECT_FALSE(note.closed) << "a notification keeps the connection";

  const Reply unknown = exchange(post(R"({"jsonrpc":"2.0","id":7,"method":"resources/list"})"));
  EXPECT_EQ(unknown.json().value(u"error")[u"message"].toString(), u"Tuvo Notes has no resources/list."_s);
  const Reply badCall = exchange(post(R"({"jsonrpc":"2.0","id":8,"method":"tools/call","params":{"name":3}})"));
  EXPECT_EQ(badCall.json().value(u"error")[u"code"].toInt(), -32602);

  // A tool's result appears twice, as JSON encoded into a text item and as structured content, and
  // the two must agree.
  const Reply ran = exchange(post(R"({"jsonrpc":"2.0","id":9,"method":"tools/call","params":{"name":"list_notes","arguments":{"q":1}}})"));
  EXPECT_EQ(json::encode(ran.json().value(u"result")),
            u"{\"content\":[{\"type\":\"text\",\"text\":\"{\\\"echo\\\":{\\\"q\\\":1}}\"}],\"structuredContent\":{\"echo\":{\"q\":1}}}"_s);
  writes = false;
  const Reply refused = exchange(post(R"({"jsonrpc":"2.0","id":10,"method":"tools/call","params":{"name":"create_note"}})"));
  // A refused write is a normal result marked isError, not a JSON-RPC error, and it is still
  // recorded as a use.
  EXPECT_TRUE(refused.json().value(u"result")[u"isError"].toBool());
  EXPECT_EQ(uses.last(), u"claudeCode|Refused create_note|refused"_s);
  const qsizetype before = uses.size();
  (void)exchange(post(R"({"jsonrpc":"2.0","id":11,"method":"ping"})"));
  EXPECT_EQ(uses.size(), before) << "a ping is no use";
}

TEST_F(ConnectorServerTest, RateWindowsPerClientAndKind) {
  auto socket = connectClient();
  const QByteArray ping = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
  // The clock stands still during the loop, so all 120 requests fall in one window and the next is
  // over the limit.
  for (int i = 0; i < ConnectorServer::kGeneralLimit; ++i) {
    socket->write(post(ping));
    ASSERT_EQ(read(*socket).status, 200) << i;
  }
  socket->write(post(ping));
  const Reply limited = read(*socket);
  EXPECT_EQ(limited.status, 429);
  // The general window answers with a null id even though the ping had id 1.
  EXPECT_TRUE(limited.json().value(u"id").isNull());
  const QByteArray other = "POST /mcp HTTP/1.1\r\n" + hostLine() + "authorization: Bearer tok-other\r\ncontent-type: "
                           "application/json\r\ncontent-length: " + QByteArray::number(ping.size()) + "\r\n\r\n" + ping;
  EXPECT_EQ(exchange(other).status, 200) << "another client has its own budget";
  // All the counted requests are now exactly 60 s old, and at that age they no longer count.
  clock.advance(60s);
  EXPECT_EQ(exchange(post(ping)).status, 200) << "admitted again after a minute";
}

// Each refused call is answered 200 yet spends one of the 30 writes. The 31 calls stay far below
// the general limit of 120, so the 429 can only come from the write window.
TEST_F(ConnectorServerTest, TheWriteWindowCountsRefusedCallsToo) {
  writes = false;
  auto socket = connectClient();
  const QByteArray call = R"({"jsonrpc":"2.0","id":5,"method":"tools/call","params":{"name":"add_task","arguments":{}}})";
  for (int i = 0; i < ConnectorServer::kWriteLimit; ++i) {
    socket->write(post(call));
    ASSERT_EQ(read(*socket).status, 200) << i;
  }
  socket->write(post(call));
  const Reply limited = read(*socket);
  EXPECT_EQ(limited.status, 429);
  EXPECT_EQ(limited.json().value(u"id").toInt(), 5) << "the write window answers with the request's id";
  EXPECT_EQ(exchange(post(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"list_notes"}})")).status, 200)
      << "reads do not share the write budget";
}

TEST_F(ConnectorServerTest, StoppingClosesTheAddress) {
  // Read the port first, as port() is empty once the server has stopped.
  const quint16 port = *server->port();
  server->stop();
  EXPECT_FALSE(server->port());
  QTcpSocket socket;
  socket.connectToHost(u"127.0.0.1"_s, port);
  wait([&] { return socket.state() == QAbstractSocket::UnconnectedState; });
  EXPECT_NE(socket.state(), QAbstractSocket::ConnectedState);
}

}  // namespace
}  // namespace tuvo
