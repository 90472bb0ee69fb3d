// The "sync/ws" socket: subscriptions with catch-up, pushes with acks, live op frames,
// presence relay and the account's change notices.
#include "testing/stand_in/service.h"

#include <QWebSocket>

namespace tuvo::standin {

namespace {

// Runs the sync socket from handshake to close. An upgrade request is checked over HTTP first and
// its caller is kept under the peer port until the opened socket claims it. From then on each
// socket has an entry in a shared list with its user, device and subscribed spaces, and text
// frames are handled against that entry. Live items and presence reach only sockets subscribed to
// the space, while account notices go by user. Sending or closing can shrink the list, so several
// loops walk a copy.
constexpr qsizetype kMaxSubscriptions = 1000;
constexpr qsizetype kMaxFrameId = 128;

}  // namespace

// Returns true to let the upgrade go on; on false, *refusal holds the reply to send. Both outcomes
// are logged, success as status 101.
bool Service::checkUpgrade(const HttpRequest &request, quint16 peerPort, HttpResponse *refusal) {
  const auto refuse = [&](HttpResponse r) {
    *refusal = r;
    m_log.append({request.method, request.path, {}, r.status, request.header("x-veverized-device"), request.headerList, {}});
    return false;
  };
  if (request.path != u"sync/ws" || request.method != "GET") return refuse(errorReply(404, u"not found"_qs));
  // An injected failure with status 0 is not turned into a reply here, and the handshake goes on.
  if (std::optional<HttpResponse> failure = injected(request); failure && failure->status != 0) return refuse(*failure);
  if (m_oldServer == OldServer::NotFound) return refuse(HttpResponse{404, {}, {}, 0, false});
  if (m_oldServer == OldServer::UpgradeRequired) return refuse(errorReply(426, u"upgrade-required"_qs));
  Caller caller;
  if (auto r = syncCaller(request, &caller, true)) return refuse(*r);
  // The socket does not exist yet, so the peer port is the link between this request and
  // adoptSocket.
  m_pendingUpgrades.insert(peerPort, caller);
  m_log.append({request.method, request.path, {}, 101, request.header("x-veverized-device"), request.headerList, {}});
  return true;
}

// Takes over a socket whose upgrade was accepted. One without a pending caller is closed at once
// and never enters the list.
void Service::adoptSocket(QWebSocket *ws) {
  const auto it = m_pendingUpgrades.constFind(ws->peerPort());
  if (it == m_pendingUpgrades.constEnd() || !it->account) {
    ws->close(QWebSocketProtocol::CloseCodePolicyViolated);
    ws->deleteLater();
    return;
  }
  Socket s;
  s.ws = ws;
  s.userId = it->account->id;
  s.device = it->device;
  // Erased after the id and device are copied out. The entry serves one socket, so a later
  // connection that reuses the port needs its own check.
  m_pendingUpgrades.erase(it);
  ws->setParent(this);
  ws->setMaxAllowedIncomingMessageSize(m_limits.maxSocketFrameBytes);
  ws->setMaxAllowedIncomingFrameSize(m_limits.maxSocketFrameBytes);
  connect(ws, &QWebSocket::textMessageReceived, this, [this, ws](const QString &text) { onSocketText(ws, text); });
  connect(ws, &QWebSocket::disconnected, this, [this, ws] {
    // The entry goes first so that nothing sends to the closed socket. deleteLater is needed
    // because this runs inside the socket's own signal.
    m_sockets.removeIf([ws](const Socket &x) { return x.ws == ws; });
    ws->deleteLater();
  });
  m_sockets.append(s);
}

// The pointer leads into m_sockets and is good only until that list changes, so look it up again
// after any call that may add or drop a socket.
Service::Socket *Service::socketOf(QWebSocket *ws) {
  for (Socket &s : m_sockets)
    if (s.ws == ws) return &s;
  return nullptr;
}

void Service::sendFrame(QWebSocket *ws, const json::Object &frame) {
  ws->sendTextMessage(json::encode(frame));
}

void Service::onSocketText(QWebSocket *ws, const QString &text) {
  json::Value value;
  try {
    value = json::parse(text);
  } catch (const json::ParseError &) {
    return;  // like the client, a malformed frame is dropped and the connection stays
  }
  Socket *socket = socketOf(ws);
  if (!value.isObject() || !socket) return;
  // Looked up for each frame because the entry holds only the user id; frames from an account that
  // no longer exists are ignored.
  const Account *acc = account(socket->userId);
  if (!acc) return;
  const json::Object &frame = value.toObject();
  const QString t = frame.value(u"t").toString();
  if (t == u"ping") {
    sendFrame(ws, json::Object{{u"t"_qs, u"pong"_qs}});
  } else if (t == u"sub") {
    if (frame.value(u"spaces").isObject()) subscribe(*socket, frame.value(u"spaces").toObject());
  } else if (t == u"push") {
    const json::Value id = frame.value(u"id");
    // Without a usable id the ack could not be matched to its push, so the frame is dropped before
    // anything is stored. Usable means an integer or a string of up to 128 units.
    if (!(id.isString() && id.stringView().size() <= kMaxFrameId) && !id.isInt()) return;
    json::Object body = frame;
    body.remove(u"t");
    body.remove(u"id");
    const QString device = socket->device;  // the push may change the socket list
    const PushOutcome out = push(*acc, device, body);
    json::Object ack{{u"t"_qs, u"ack"_qs}, {u"id"_qs, id}};
    if (out.error.isEmpty()) {
      ack.insert(u"result"_qs, out.reply);
    } else {
      ack.insert(u"error"_qs, out.error);
      ack.insert(u"status"_qs, out.status);
    }
    // The push may have dropped this socket (an account change); look again.
    if (socketOf(ws)) sendFrame(ws, ack);
  } else if (t == u"presence") {
    const QString spaceId = frame.value(u"spaceId").toString();
    const Space *s = space(spaceId);
    // A subscription alone is not enough: someone removed from the space may still have it in
    // their list, so membership is checked again.
    if (!socket->spaces.contains(spaceId) || !s || !s->member(acc->id) || !frame.value(u"payload").isObject()) return;
    const json::Object relay{{u"t"_qs, u"presence"_qs},
                             {u"userId"_qs, acc->id},
                             {u"deviceId"_qs, socket->device},
                             {u"spaceId"_qs, spaceId},
                             {u"active"_qs, frame.value(u"active").toBool()},
                             {u"payload"_qs, frame.value(u"payload")}};
    const QList<Socket> sockets = m_sockets;
    // Compares sockets, not users, so the sender's other devices get the presence as well.
    for (const Socket &other : sockets)
      if (other.ws != ws && other.spaces.contains(spaceId)) sendFrame(other.ws, relay);
  }
}

void Service::subscribe(Socket &socket, const json::Object &spaces) {
  qsizetype n = 0;
  for (const auto &[spaceId, cursorValue] : spaces) {
    // Counts refused spaces too; from the 1001st on, entries are skipped without a reply.
    if (++n > kMaxSubscriptions) break;
    const Space *s = space(spaceId);
    if (!s || !s->member(socket.userId)) {
      sendFrame(socket.ws,
                json::Object{
                    {u"t"_qs, u"error"_qs}, {u"error"_qs, u"not a member of this space"_qs}, {u"spaceId"_qs, spaceId}});
      continue;
    }
    qint64 cursor = std::max<qint64>(0, cursorValue.toInt());
    // Sends one ops frame per page until hasMore is false: three pages give three frames and then
    // one synced. An empty page ends the loop before anything is sent for it.
    for (;;) {
      json::Object p = page(s->id, s->items, cursor, m_limits.pageSize);
      const bool more = p.value(u"hasMore").toBool();
      if (p.value(u"ops").toArray().isEmpty() && p.value(u"snapshots").toArray().isEmpty()) break;
      cursor = p.value(u"cursor").toInt();
      json::Object f{{u"t"_qs, u"ops"_qs}};
      for (const auto &[k, v] : p) f.insert(k, v);
      sendFrame(socket.ws, f);
      if (!more) break;
    }
    // Sent even after an empty catch-up: pushes into the space wait for it.
    sendFrame(socket.ws, json::Object{{u"t"_qs, u"synced"_qs}, {u"spaceId"_qs, s->id}});
    // Added after the catch-up, so live frames for this space start only once the client has the
    // backlog.
    socket.spaces.insert(s->id);
  }
}

// Sends new items to the space's subscribers, with held notes left out. Items must come in seq
// order, since the cursor is taken from the last one.
void Service::broadcastItems(const QString &spaceId, const QList<json::Object> &items, const QString &fromDevice) {
  if (items.isEmpty()) return;
  const Space *s = space(spaceId);
  if (!s) return;
  json::Array ops;
  json::Array snapshots;
  for (const json::Object &item : items)
    if (!m_heldNotes.contains(item.value(u"noteId").toString()))
      (item.contains(u"covers") ? snapshots : ops).append(item);
  if (ops.isEmpty() && snapshots.isEmpty()) return;
  qint64 cursor = items.last().value(u"seq").toInt();
  // Keeps the cursor below the first held item so that a later catch-up still fetches it. With
  // items up to 9 and 8 held, the cursor is 7; item 9 is sent now and may come again. A result of
  // 0 means nothing is held.
  if (const qint64 held = firstHeldSeq(s->items)) cursor = std::min(cursor, held - 1);
  const json::Object frame{
      {u"t"_qs, u"ops"_qs}, {u"spaceId"_qs, spaceId},     {u"cursor"_qs, cursor},
      {u"ops"_qs, ops},     {u"snapshots"_qs, snapshots}, {u"hasMore"_qs, false}};
  const QList<Socket> sockets = m_sockets;  // a failed send may drop a socket on the way
  for (const Socket &socket : sockets) {
    if (!socket.spaces.contains(spaceId) || !s->member(socket.userId)) continue;
    // The pushing device already has these items and learns the result from its ack, so it is left
    // out unless echo is on.
    if (socket.device == fromDevice && !m_echo) continue;
    sendFrame(socket.ws, frame);
  }
}

// An empty frame name closes all of the account's sockets, and exceptDevice does not apply then.
// Otherwise the name is sent as a bare notice to the other devices.
void Service::notifyAccount(const QString &userId, const QString &frame, const QString &exceptDevice) {
  const QList<Socket> sockets = m_sockets;
  for (const Socket &socket : sockets) {
    if (socket.userId != userId) continue;
    if (frame.isEmpty()) {
      socket.ws->close(QWebSocketProtocol::CloseCodeNormal);
    } else if (socket.device != exceptDevice) {
      sendFrame(socket.ws, json::Object{{u"t"_qs, frame}});
    }
  }
}

// Goes out exactly as given, without encoding, to every socket whatever its subscriptions, so the
// text need not be valid JSON.
void Service::sendRawToSockets(const QString &text) {
  for (const Socket &socket : std::as_const(m_sockets)) socket.ws->sendTextMessage(text);
}

void Service::sendBinaryToSockets(const QByteArray &bytes) {
  for (const Socket &socket : std::as_const(m_sockets)) socket.ws->sendBinaryMessage(bytes);
}

void Service::dropSockets() {
  const QList<Socket> sockets = m_sockets;
  // abort ends the connection without a closing handshake, so clients see a lost connection. The
  // disconnected handler then removes the entry from m_sockets, hence the copy.
  for (const Socket &socket : sockets) socket.ws->abort();
}

}  // namespace tuvo::standin
