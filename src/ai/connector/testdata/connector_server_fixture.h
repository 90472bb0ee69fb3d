/*
 * Drives a ConnectorServer over real TCP sockets and records what it did. SetUp ties the server's
 * hooks to the fixture's fields, so a test steers it through writes and reads the outcome from
 * tools.calls and uses. post builds the request text, exchange sends it on a fresh connection, and
 * read gathers the bytes into a Reply.
 */
#pragma once

// The connector server on a free loopback port with a fake clock, a tool set that echoes its
// call, and a client that speaks raw HTTP to it.
#include "ai/connector/connector_server.h"
#include "ai/connector/connector_catalogue.h"

#include "core/json/json.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include "testing/fake_clock.h"
#include "testing/run_events_until.h"

#include <functional>
#include <memory>

namespace tuvo::connector_testing {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// A tool set that echoes its call, so the dispatch is seen end to end.
class EchoTools final : public ConnectorToolPort {
public:
  json::Array listedTools(bool writes) const override {
    json::Array tools{json::Object{{u"name"_s, u"list_notes"_s}}};
    if (writes) tools.append(json::Object{{u"name"_s, u"create_note"_s}});
    return tools;
  }
  ToolOutcome call(const QString &name, const json::Object &arguments, bool writes) override {
    // Counted before the refusal check, so a refused write raises calls too.
    ++calls;
    if (isWriteTool(name) && !writes) return {u"Refused "_s + name, u"Changes are off."_s, std::nullopt, nullptr};
    return {u"Ran "_s + name, std::nullopt, json::Object{{u"echo"_s, arguments}}, nullptr};
  }
  int calls = 0;
};

struct Reply {
  int status = 0;
  QByteArray head;
  QByteArray body;
  bool closed = false;
  // Looks for the text anywhere in the head, ignoring case, so "connection: close" finds
  // "Connection: close" but the spacing must match.
  [[nodiscard]] bool hasHeader(const QByteArray &line) const { return head.toLower().contains(line.toLower()); }
  [[nodiscard]] json::Object json() const { return json::parseUtf8(body).toObject(); }
};

class ConnectorServerTest : public ::testing::Test {
protected:
  testing::FakeClock clock;
  testing::FakeScheduler scheduler{clock};
  EchoTools tools;
  bool writes = true;
  QStringList uses;
  // Declared last so that it is destroyed first: its options point at tools and scheduler, and its
  // callbacks use the fixture.
  std::unique_ptr<ConnectorServer> server;

  void SetUp() override {
    ConnectorServerOptions o;
    o.tools = &tools;
    o.clientForToken = [](const QString &token) -> std::optional<QString> {
      if (token == u"tok-claude") return u"claudeCode"_s;
      if (token == u"tok-other") return u"other"_s;
      return std::nullopt;
    };
    // Reads the field when called, so a test can flip writes after the server has started.
    o.writesAllowed = [this] { return writes; };
    o.recordUse = [this](const QString &client, const std::optional<QString> &text, bool refused, auto) {
      // Client "other" with text "x" gives "other|x", or "other|x|refused" when refused. A missing
      // text leaves its place empty: "other||refused".
      uses.append(client + u"|"_s + text.value_or(QString()) + (refused ? u"|refused"_s : QString()));
    };
    o.scheduler = &scheduler;
    server = std::make_unique<ConnectorServer>(std::move(o));
    ASSERT_TRUE(server->listen(0));
  }
  [[nodiscard]] QByteArray hostLine() const { return "host: 127.0.0.1:" + QByteArray::number(*server->port()) + "\r\n"; }
  // extra must be whole header lines, each ending in "\r\n", because content-length follows it
  // directly.
  QByteArray post(const QByteArray &body, const QByteArray &extra = {}) const {
    return "POST /mcp HTTP/1.1\r\n" + hostLine() + "authorization: Bearer tok-claude\r\ncontent-type: application/json\r\n" +
           extra + "content-length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
  }
  // From `from`: every address of 127/8 is this machine, and each is a peer of its own.
  std::unique_ptr<QTcpSocket> connectClient(const QString &from = {}) const {
    auto socket = std::make_unique<QTcpSocket>();
    if (!from.isEmpty()) {
      // The source address has to be bound before connecting; port 0 lets the system pick the
      // port.
      EXPECT_TRUE(socket->bind(QHostAddress(from), 0));
    }
    socket->connectToHost(u"127.0.0.1"_s, *server->port());
    wait([&] { return socket->state() == QAbstractSocket::ConnectedState; });
    return socket;
  }
  static void wait(const std::function<bool()> &done, int ms = 3000) {
    runEventsUntil(done, ms);
  }
  // Reads one answer (its head and its content-length body).
  static Reply read(QTcpSocket &socket) {
    QByteArray in;
    Reply r;
    wait([&] {
      in += socket.readAll();
      const qsizetype end = in.indexOf("\r\n\r\n");
      // Without a full head there is no length to go by, so only a lost connection ends the wait
      // here.
      if (end < 0) return socket.state() != QAbstractSocket::ConnectedState;
      const QByteArray head = in.left(end);
      const qsizetype at = head.toLower().indexOf("content-length: ");
      const qint64 length = at < 0 ? 0 : head.mid(at + 16, head.indexOf('\r', at) - at - 16).toLongLong();
      // The 4 is the blank line's "\r\n\r\n": a head of 100 bytes with a length of 20 is complete
      // at 124 bytes.
      return in.size() >= end + 4 + length;
    });
    const qsizetype end = in.indexOf("\r\n\r\n");
    if (end < 0) {
      // No full head arrived: status stays 0 and the reply counts as closed.
      r.closed = true;
      return r;
    }
    r.head = in.left(end);
    r.body = in.mid(end + 4);
    // "HTTP/1.1 " takes nine characters, so the three status digits start at index 9.
    r.status = r.head.mid(9, 3).toInt();
    // The close can arrive after the body, so an announced one gets up to a second to show;
    // otherwise the state is taken without delay.
    wait([&] { return socket.state() != QAbstractSocket::ConnectedState; }, r.hasHeader("connection: close") ? 1000 : 0);
    r.closed = socket.state() != QAbstractSocket::ConnectedState;
    return r;
  }
  Reply exchange(const QByteArray &request) {
    auto socket = connectClient();
    // write only queues the bytes; they go out while read runs the event loop.
    socket->write(request);
    return read(*socket);
  }
};

}  // namespace tuvo::connector_testing
