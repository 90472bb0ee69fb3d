/*
 * Answers JSON-RPC 2.0 messages sent by HTTP POST to /mcp on this computer and passes tool calls
 * to the tools given in the options. onNewConnection wraps each socket in a ConnectorConnection,
 * which has checkHead judge the head before it reads a body, then gives the complete body to
 * handleBody and dispatch and writes their answer. The connections share the server's open list
 * and in-flight counts, so the ways a request or connection can end must pass through leave and
 * forget, or places stay taken. Timers limit how long a head, a body and an idle connection may
 * last.
 */
#include "ai/connector/connector_server.h"

#include "ai/connector/connector_catalogue.h"
#include "ai/connector/connector_peer.h"

#include "core/json/json.h"
#include "core/time/clock.h"
#include "core/time/scheduler.h"

#include <QHostAddress>
#include <QLoggingCategory>
#include <QTcpServer>
#include <QTcpSocket>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo {

namespace {

Q_LOGGING_CATEGORY(lcConnector, "tuvo.ai.connector")

const QString kBusyMessage = u"Too many requests. Tuvo Notes takes a short breath; try again in a minute."_s;
// Newest first: dispatch offers the first entry to a client that asks for a version not listed
// here.
constexpr std::array<QStringView, 3> kVersions{u"2025-11-25", u"2025-06-18", u"2025-03-26"};
bool supportedVersion(QStringView v) { return std::find(kVersions.begin(), kVersions.end(), v) != kVersions.end(); }

QByteArray reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 202: return "Accepted";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Content Too Large";
    case 415: return "Unsupported Media Type";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 503: return "Service Unavailable";
    default: return status >= 500 ? "Internal Server Error" : "Error";
  }
}

}  // namespace

// Both sentences name the tool as it was asked for. The empty result is what makes dispatch report
// this as a refusal.
ToolOutcome NoConnectorTools::call(const QString &name, const json::Object &, bool) {
  return {u"Couldn’t use "_s + name + u": there’s no tool called "_s + name,
          u"There’s no tool called "_s + name + u"."_s, std::nullopt, nullptr};
}

json::Object rpcResult(const json::Value &id, json::Value result) {
  return json::Object{{u"jsonrpc"_s, u"2.0"_s}, {u"id"_s, id}, {u"result"_s, std::move(result)}};
}

// The id is empty when the error comes before the request's own id could be read, as in
// handleBody.
json::Object rpcError(const json::Value &id, int code, const QString &message) {
  return json::Object{{u"jsonrpc"_s, u"2.0"_s},
                      {u"id"_s, id},
                      {u"error"_s, json::Object{{u"code"_s, code}, {u"message"_s, message}}}};
}

// One client connection: requests one after another, each head and body within its waits.
class ConnectorConnection final : public QObject {
public:
  // The socket is the QObject parent, so deleting the socket deletes the connection with it. That
  // is why the code here calls deleteLater on the socket and never on this object.
  ConnectorConnection(ConnectorServer &server, QTcpSocket *socket, QString peer)
      : QObject(socket), m_server(server), m_socket(socket), m_peer(std::move(peer)) {
    m_server.m_open.append(this);
    connect(socket, &QTcpSocket::readyRead, this, &ConnectorConnection::onReadyRead);
    connect(socket, &QTcpSocket::disconnected, this, &ConnectorConnection::onGone);
    armHeadWait(ConnectorServer::kHeadWait);
    // Bytes that came with the connection signal nothing more.
    if (socket->bytesAvailable() > 0)
      QMetaObject::invokeMethod(this, &ConnectorConnection::onReadyRead, Qt::QueuedConnection);
  }
  ~ConnectorConnection() override {
    // leave and forget may both have run already by way of onGone, close or drop. Each does
    // nothing the second time, so the counts stay right.
    leave();
    m_server.forget(this);
  }

  [[nodiscard]] const QString &peer() const { return m_peer; }
  // Between requests: no request is being read or answered.
  [[nodiscard]] bool waiting() const { return !m_counted && !m_closed; }
  // Makes room for a newcomer: gone at once, without an answer.
  void drop() {
    // The place is given up and the timers stopped before abort, because abort can emit
    // disconnected at once and so run onGone inside this call.
    m_server.forget(this);
    m_wait.cancel();
    m_idle.cancel();
    leave();
    m_closed = true;
    m_socket->abort();
    m_socket->deleteLater();
  }

private:
  void armHeadWait(std::chrono::milliseconds wait) {
    m_wait = m_server.m_scheduler.schedule(wait, this, [this] { close(); });
  }
  // Gives back the places this request holds. The flags are cleared as the counts go down, so each
  // place is returned once however many paths lead here. A client's entry is removed at zero,
  // which keeps the hash from growing with every client seen.
  void leave() {
    if (!m_counted) return;
    m_counted = false;
    --m_server.m_inFlight;
    if (!m_clientCounted) return;
    m_clientCounted = false;
    if (--m_server.m_clientInFlight[m_client] <= 0) m_server.m_clientInFlight.remove(m_client);
  }
  void onGone() {
    // Its place is free at once, not when the socket is deleted.
    m_server.forget(this);
    leave();
    m_wait.cancel();
    m_idle.cancel();
    m_socket->deleteLater();
  }
  void close() {
    m_wait.cancel();
    m_idle.cancel();
    leave();
    m_closed = true;
    // disconnectFromHost sends what is still in the write buffer first, so an answer written just
    // before isn't lost, as it would be with abort.
    m_socket->disconnectFromHost();
  }

  void send(int status, const std::optional<json::Object> &body, const QList<std::pair<QByteArray, QByteArray>> &extra = {}) {
    if (m_closed) return;
    // After an error the connection closes, since the rest of the body may be unread and its bytes
    // would be taken for the next head. This has to be worked out before m_head is reset below.
    const bool keep = status < 400 && m_head.keepAlive();
    const QByteArray text = body ? json::encodeUtf8(*body) : QByteArray();
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
    out += "cache-control: no-store\r\nX-Content-Type-Options: nosniff\r\n";
    for (const auto &[name, value] : extra) out += name + ": " + value + "\r\n";
    if (body) out += "content-type: application/json; charset=utf-8\r\n";
    out += "content-length: " + QByteArray::number(text.size()) + "\r\n";
    out += keep ? "connection: keep-alive\r\n\r\n" : "connection: close\r\n\r\n";
    out += text;
    m_socket->write(out);
    // The place is free as soon as the answer is in the socket's buffer, so a client that is slow
    // to read doesn't hold it.
    leave();
    m_wait.cancel();
    if (!keep) {
      close();
      return;
    }
    m_parser.nextMessage();
    m_head = HttpHead();
    m_inBody = false;
    m_body.clear();
    // A kept connection idles 5 s at most, and its next head is in within those 5 s.
    m_idle = m_server.m_scheduler.schedule(ConnectorServer::kIdle, this, [this] {
      // A request that arrived but was not read yet is served, not cut off.
      if (m_socket->bytesAvailable() > 0) return onReadyRead();
      // Buffered bytes mean the next head has begun. It is left to the head wait armed below,
      // which closes the connection if the head doesn't complete.
      if (!m_parser.hasBufferedBytes()) close();
    });
    armHeadWait(ConnectorServer::kIdle);
    // Queued instead of called directly, so a client that sends many requests in a row doesn't
    // nest process and send ever deeper on the stack.
    if (m_parser.hasBufferedBytes()) QMetaObject::invokeMethod(this, &ConnectorConnection::process, Qt::QueuedConnection);
  }

  void onReadyRead() {
    if (m_closed) {
      m_socket->readAll();
      return;
    }
    m_parser.feed(m_socket->readAll());
    process();
  }

  // Takes one request as far as the buffered bytes allow. On needMore it returns and the next
  // readyRead goes on from there, with m_inBody recording that the head has been dealt with and
  // must not be counted twice.
  void process() {
    if (m_closed) return;
    if (!m_inBody) {
      const HttpRequestParser::Status status = m_parser.readHead();
      if (status == HttpRequestParser::Status::needMore) return;
      m_idle.cancel();
      if (status == HttpRequestParser::Status::headTooLarge) return send(431, std::nullopt);
      if (status == HttpRequestParser::Status::malformed) return send(400, std::nullopt);
      m_head = m_parser.head();
      // Checked before counting, so the 503 takes no place and the leave inside send has nothing
      // to give back.
      if (m_server.m_inFlight >= ConnectorServer::kMaxInFlight) return send(503, std::nullopt);
      ++m_server.m_inFlight;
      m_counted = true;
      // checkHead also fills in m_client, which is why the limit per client can only come after
      // it. A refusal here returns just the shared place, as m_clientCounted is still false.
      if (const auto refusal = m_server.checkHead(m_head, *m_socket, &m_client))
        return send(refusal->status, refusal->body, refusal->headers);
      // One client's slow bodies leave room for the others.
      if (m_server.m_clientInFlight.value(m_client) >= ConnectorServer::kMaxInFlightPerClient)
        return send(503, std::nullopt);
      ++m_server.m_clientInFlight[m_client];
      m_clientCounted = true;
      m_inBody = true;
      m_wait.cancel();
      // The whole body has its time however it trickles in, which bounds every pause too.
      m_wait = m_server.m_scheduler.schedule(ConnectorServer::kBodyWait, this, [this] { send(500, std::nullopt); });
    }
    QByteArray piece;
    for (;;) {
      const HttpRequestParser::Status status = m_parser.readBodyPiece(piece);
      if (status == HttpRequestParser::Status::needMore) return;
      if (status != HttpRequestParser::Status::ready) return send(400, std::nullopt);
      if (!piece.isEmpty()) {
        // checkHead can only refuse a length that was declared. This check covers a body sent
        // without one and runs before the piece is added, so m_body never grows past kMaxBody.
        if (m_body.size() + piece.size() > ConnectorServer::kMaxBody) return send(413, std::nullopt);
        m_body += piece;
      }
      if (m_parser.bodyDone()) break;
    }
    m_wait.cancel();
    ConnectorServer::Answer answer;
    // An exception must not travel on into Qt's event loop, so it ends here as a 500, which also
    // closes the connection.
    try {
      answer = m_server.handleBody(m_client, m_body);
    } catch (const std::exception &error) {
      qCWarning(lcConnector) << "VeveRized: connector request failed:" << error.what();
      answer = ConnectorServer::Answer{500, std::nullopt, {}};
    }
    send(answer.status, answer.body, answer.headers);
  }

  ConnectorServer &m_server;
  QTcpSocket *m_socket;
  QString m_peer;
  HttpRequestParser m_parser;
  HttpHead m_head;
  QString m_client;
  QByteArray m_body;
  bool m_inBody = false;
  bool m_counted = false;
  bool m_clientCounted = false;
  bool m_closed = false;
  TimerHandle m_wait;
  TimerHandle m_idle;
};

ConnectorServer::ConnectorServer(ConnectorServerOptions options, QObject *parent)
    : QObject(parent), m_o(std::move(options)),
      m_scheduler(m_o.scheduler ? *m_o.scheduler : QtScheduler::instance()) {}

// Stopping here destroys the sockets while the server's lists and counts still exist; the
// destructors of the connections reach back into them.
ConnectorServer::~ConnectorServer() { stop(); }

// Any earlier listening ends first, so when binding fails the server is left stopped, not on its
// old port. With port 0 the system picks one, and m_port takes the real number, which checkHead
// needs for the Host header.
bool ConnectorServer::listen(quint16 port) {
  stop();
  auto server = std::make_unique<QTcpServer>();
  server->setMaxPendingConnections(kMaxConnections);
  const bool bound = m_o.listen ? m_o.listen(*server, port) : server->listen(QHostAddress::LocalHost, port);
  if (!bound) return false;
  connect(server.get(), &QTcpServer::newConnection, this, &ConnectorServer::onNewConnection);
  m_port = port != 0 ? port : server->serverPort();
  m_server = std::move(server);
  return true;
}

void ConnectorServer::stop() {
  m_port.reset();
  if (!m_server) return;
  // Moved out before anything is closed, so code that runs during the aborts already finds no
  // server. The sockets are children of old and are deleted with it when this function returns.
  std::unique_ptr<QTcpServer> old = std::move(m_server);
  old->close();
  for (QTcpSocket *socket : old->findChildren<QTcpSocket *>()) socket->abort();
}

void ConnectorServer::onNewConnection() {
  // One signal can stand for several waiting connections, so the queue is emptied each time.
  while (m_server && m_server->hasPendingConnections()) {
    QTcpSocket *socket = m_server->nextPendingConnection();
    QString peer = connectorPeerKey(*socket);
    const qsizetype fromPeer = std::count_if(m_open.cbegin(), m_open.cend(),
                                             [&peer](const ConnectorConnection *c) { return c->peer() == peer; });
    if (fromPeer >= kMaxConnectionsPerPeer || m_open.size() >= kMaxConnections) {
      // Connections that hold a place without asking anything give it up to a newcomer, so
      // that idling, however many try it, locks no client out.
      ConnectorConnection *room = connectionToDrop(peer);
      if (!room) {
        socket->abort();
        socket->deleteLater();
        continue;
      }
      // drop takes the connection off m_open at once, so the newcomer is within the limits again
      // when it is added.
      room->drop();
    }
    new ConnectorConnection(*this, socket, std::move(peer));
  }
}

// Picks the waiting connection to give up, or none when all are busy. A newcomer whose peer is at
// its own limit can only displace one of that peer's. Otherwise the peer holding the most pays:
// with three waiting for one peer and one for another, the first loses its oldest, since m_open is
// in order of arrival and a tie keeps the earlier find.
ConnectorConnection *ConnectorServer::connectionToDrop(const QString &peer) const {
  QHash<QString, int> held;
  for (const ConnectorConnection *c : m_open) ++held[c->peer()];
  const bool ownCap = held.value(peer) >= kMaxConnectionsPerPeer;
  ConnectorConnection *chosen = nullptr;
  for (ConnectorConnection *c : m_open) {
    if (!c->waiting() || (ownCap && c->peer() != peer)) continue;
    if (!chosen || held.value(c->peer()) > held.value(chosen->peer())) chosen = c;
  }
  return chosen;
}

void ConnectorServer::forget(ConnectorConnection *connection) { m_open.removeOne(connection); }

// Returns the refusal for the first check that fails, or nothing when the body may be read. client
// is written only once a token has been accepted, so a refusal before that leaves it alone.
std::optional<ConnectorServer::Answer> ConnectorServer::checkHead(const HttpHead &head, QTcpSocket &socket,
                                                                  QString *client) const {
  // 1: only this computer, only at our address.
  if (!m_port || !socket.peerAddress().isLoopback()) return Answer{403, {}, {}};
  const QByteArray port = QByteArray::number(*m_port);
  const QByteArray host = head.header("host").value_or(QByteArray());
  if (host != "127.0.0.1:" + port && host != "localhost:" + port) return Answer{403, {}, {}};
  // Browsers add Origin to such requests and other programs usually don't, so a missing header
  // passes and a foreign one is refused.
  if (const auto origin = head.header("origin");
      origin && *origin != "http://127.0.0.1:" + port && *origin != "http://localhost:" + port)
    return Answer{403, {}, {}};
  // 2, 3
  if (head.path() != "/mcp") return Answer{404, {}, {}};
  if (head.method == "OPTIONS") return Answer{403, {}, {}};
  if (head.method != "POST") return Answer{405, {}, {{"allow", "POST"}}};
  // 4
  const QByteArray authorization = head.header("authorization").value_or(QByteArray());
  if (!authorization.startsWith("Bearer ")) return Answer{401, {}, {}};
  const QString token = QString::fromUtf8(authorization.mid(7)).trimmed();
  // Without a clientForToken callback no token is accepted.
  const std::optional<QString> who = token.isEmpty() || !m_o.clientForToken ? std::nullopt : m_o.clientForToken(token);
  if (!who) return Answer{401, {}, {}};
  *client = *who;
  // 5, 6, 7
  if (const auto version = head.header("mcp-protocol-version"); version && !supportedVersion(QString::fromUtf8(*version)))
    return Answer{400, {}, {}};
  QByteArray media = head.header("content-type").value_or(QByteArray());
  // Drops parameters, so "application/json; charset=utf-8" is compared as "application/json".
  if (const qsizetype semi = media.indexOf(';'); semi >= 0) media.truncate(semi);
  if (media.trimmed().toLower() != "application/json") return Answer{415, {}, {}};
  if (head.contentLength && *head.contentLength > kMaxBody) return Answer{413, {}, {}};
  return std::nullopt;
}

// Counts a client's calls over the last 60 seconds. A refused call isn't added, so trying again
// doesn't prolong the wait. With a limit of 2 and calls at 0 s and 10 s, one at 59 s is refused
// and one at 60 s passes, because the entry at 0 s has just dropped out.
bool ConnectorServer::allow(QHash<QString, QList<qint64>> &windows, const QString &client, int limit) {
  const qint64 now = m_scheduler.clock().now().toMillis();
  QList<qint64> &list = windows[client];
  list.removeIf([now](qint64 at) { return at <= now - 60'000; });
  if (list.size() >= limit) return false;
  list.append(now);
  return true;
}

ConnectorServer::Answer ConnectorServer::handleBody(const QString &client, const QByteArray &body) {
  // Counted before parsing, so requests that turn out to be broken use up the allowance as well.
  if (!allow(m_generalWindows, client, kGeneralLimit)) return Answer{429, rpcError({}, -32000, kBusyMessage), {}};
  json::Value message;
  try {
    message = json::parseUtf8(body);
  } catch (const std::exception &) {
    return Answer{400, rpcError({}, -32700, u"That isn’t JSON."_s), {}};
  }
  // An array is refused here too, so several messages can't be batched into one request.
  if (!message.isObject() || message[u"jsonrpc"] != json::Value(u"2.0"_s) || !message[u"method"].isString())
    return Answer{400, rpcError({}, -32600, u"Send one JSON-RPC 2.0 message per request."_s), {}};
  return dispatch(client, message.toObject());
}

ConnectorServer::Answer ConnectorServer::dispatch(const QString &client, const json::Object &message) {
  const QString method = message.value(u"method").toString();
  const json::Value *idMember = message.find(u"id");
  const json::Value paramsValue = message.value(u"params");
  const json::Object params = paramsValue.isObject() ? paramsValue.toObject() : json::Object();
  // Reports use to the owner of the server. Without a text it only marks that the client was
  // there. Pings, unknown methods and calls stopped before reaching a tool aren't reported.
  auto record = [&](const std::optional<QString> &text = std::nullopt, bool refused = false,
                    std::shared_ptr<ToolUndo> undo = {}) {
    if (m_o.recordUse) m_o.recordUse(client, text, refused, std::move(undo));
  };
  // A message without an id is a notification and gets no reply beyond the 202. This comes before
  // the methods are told apart, so a tools/call without an id runs nothing.
  if (!idMember) {
    record();
    return Answer{202, std::nullopt, {}};
  }
  const json::Value id = *idMember;
  if (method == u"initialize") {
    record();
    const json::Value asked = params.value(u"protocolVersion");
    const QString version = asked.isString() && supportedVersion(asked.stringView()) ? asked.toString() : kVersions[0].toString();
    return Answer{200,
                  rpcResult(id, json::Object{{u"protocolVersion"_s, version},
                                             {u"capabilities"_s, json::Object{{u"tools"_s, json::Object{{u"listChanged"_s, false}}}}},
                                             {u"serverInfo"_s, json::Object{{u"name"_s, u"tuvo-notes"_s},
                                                                            {u"title"_s, u"Tuvo Notes"_s},
                                                                            {u"version"_s, kVersion.toString()}}},
                                             {u"instructions"_s, kConnectorInstructions.toString()}}),
                  {}};
  }
  if (method == u"ping") return Answer{200, rpcResult(id, json::Object()), {}};
  // Asked again for each request, so switching changes on or off takes effect with the next call.
  // A missing callback means off.
  const bool writes = m_o.writesAllowed && m_o.writesAllowed();
  if (method == u"tools/list") {
    record();
    return Answer{200, rpcResult(id, json::Object{{u"tools"_s, m_o.tools ? m_o.tools->listedTools(writes) : json::Array()}}), {}};
  }
  if (method == u"tools/call") {
    const json::Value name = params.value(u"name");
    json::Value arguments = params.value(u"arguments");
    // Arguments left out are the same as an empty object; any other type that isn't an object is
    // refused below.
    if (arguments.isNull()) arguments = json::Object();
    if (!name.isString() || !arguments.isObject())
      return Answer{200, rpcError(id, -32602, u"tools/call needs a name and an arguments object."_s), {}};
    // This limit comes on top of the general one. The order of the test matters: allow records the
    // call, so it may only run for write tools.
    if (isWriteTool(name.stringView()) && !allow(m_writeWindows, client, kWriteLimit))
      return Answer{429, rpcError(id, -32000, kBusyMessage), {}};
    ToolOutcome outcome;
    try {
      outcome = m_o.tools ? m_o.tools->call(name.toString(), arguments.toObject(), writes)
                          : ToolOutcome{name.toString(), u"Tuvo Notes has no such tool."_s, std::nullopt, nullptr};
    } catch (const std::exception &e) {
      // A fault in a tool, not a refusal: the request fails and nothing is recorded.
      qWarning("VeveRized: connector tool %s failed: %s", qPrintable(name.toString()), e.what());
      return Answer{500, rpcError(id, -32603, u"Tuvo Notes couldn’t finish that call."_s), {}};
    }
    // Recorded before the answer is built, for refusals as well as successes; the undo goes along
    // with the text it belongs to.
    record(outcome.text, outcome.error.has_value(), outcome.undo);
    // A refusal by a tool is a normal result marked isError, not an RPC error, so that the model
    // on the other side gets to read the sentence.
    if (!outcome.result)
      return Answer{200,
                    rpcResult(id, json::Object{{u"content"_s, json::Array{json::Object{{u"type"_s, u"text"_s},
                                                                                       {u"text"_s, outcome.error.value_or(QString())}}}},
                                               {u"isError"_s, true}}),
                    {}};
    // The result goes out twice, as JSON text for clients that read only content and as
    // structuredContent for those that take objects.
    json::Array content{json::Object{{u"type"_s, u"text"_s}, {u"text"_s, json::encode(*outcome.result)}}};
    if (outcome.notice) content.append(json::Object{{u"type"_s, u"text"_s}, {u"text"_s, *outcome.notice}});
    return Answer{200,
                  rpcResult(id, json::Object{{u"content"_s, std::move(content)},
                                             {u"structuredContent"_s, *outcome.result}}),
                  {}};
  }
  return Answer{200, rpcError(id, -32601, u"Tuvo Notes has no "_s + method + u"."_s), {}};
}

}  // namespace tuvo
