/*
 * Keeps one websocket to the sync server alive and turns what happens on it into socketEvent
 * signals. start() leads to connectSocket(), which waits for a token and opens a socket held in
 * m_pending; onOpened() moves that socket to m_channel, where send() and onText() use it. A failed
 * handshake ends in onFailed() and a lost connection in onLost(), and both report the outage and
 * arm a retry through reconnectLater(). Signal handlers compare their socket with m_pending and
 * m_channel, so a late signal from a replaced socket changes nothing. close() ends the cycle for
 * good.
 */
#include "sync/client/sync_socket.h"

#include "core/json/json.h"
#include "core/log.h"

#include <QAbstractSocket>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QWebSocket>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tuvo::sync {

namespace {

// Two fixed bytes, up to eight of extended length and four of masking key.
constexpr qint64 kMaxFrameHeaderBytes = 14;
// Qt waits for the end of the answer's status line however long it grows; a real upgrade
// answer is a few hundred bytes.
constexpr qint64 kMaxAnswerHeadBytes = 64 * 1024;

}  // namespace

SyncSocket::SyncSocket(SyncSocketOptions options, QObject *parent)
    : QObject(parent),
      m_options(std::move(options)),
      m_scheduler(m_options.scheduler ? m_options.scheduler : &QtScheduler::instance()) {}

SyncSocket::~SyncSocket() {
  m_closed = true;
  for (QWebSocket *ws : {m_channel.data(), m_pending.data()}) {
    if (!ws) continue;
    // Signals are cut before abort(), so that ending the socket cannot call back into an object
    // being destroyed.
    ws->disconnect(this);
    ws->abort();
    ws->deleteLater();
  }
}

// Doubles the base for each attempt up to the cap. With 1000 and 60000 ms, n = 5 gives 32000, and
// n = 6 gives 64000, cut to 60000. The clamp on n keeps the shift small however long the retries
// go on.
std::chrono::milliseconds SyncSocket::baseDelayFor(int n, std::chrono::milliseconds base,
                                                   std::chrono::milliseconds max) {
  const int shift = std::clamp(n, 0, 6);
  return std::min(std::chrono::milliseconds(base.count() * (1LL << shift)), max);
}

void SyncSocket::start() {
  if (m_closed || m_started) return;
  m_started = true;
  connectSocket();
}

// m_connecting covers both the wait for the token and the handshake, so a second call during
// either returns at once.
QCoro::Task<void> SyncSocket::connectSocket() {
  if (!m_started || m_closed || m_channel || m_connecting) co_return;
  m_connecting = true;
  // The socket object may be destroyed while the token is awaited; self is checked before any
  // member is touched again.
  QPointer<SyncSocket> self(this);
  std::optional<QString> token;
  QString failure;
  try {
    if (m_options.tokenProvider) token = co_await m_options.tokenProvider();
  } catch (const std::exception &e) {
    failure = QString::fromUtf8(e.what());
  }
  if (!self) co_return;
  m_connecting = false;
  // close() may have run during the wait for the token.
  if (!m_started || m_closed) co_return;
  if (!failure.isEmpty()) {
    logFailure(u"socket connect failed: "_s, failure);
    reportDisconnected();
    reconnectLater();
    co_return;
  }
  // Having no token is not reported as a disconnection or logged; the next attempt simply asks
  // again after the wait.
  if (!token) {
    reconnectLater();
    co_return;
  }

  QNetworkRequest request(m_options.url);
  for (const auto &[name, value] : m_options.headers) request.setRawHeader(name, value);
  request.setRawHeader("authorization", "Bearer " + token->toUtf8());
  auto *ws = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
  ws->setMaxAllowedIncomingFrameSize(quint64(m_options.maxFrameBytes));
  ws->setMaxAllowedIncomingMessageSize(quint64(m_options.maxMessageBytes));
  // Until the upgrade is answered, the connection holds no more than an answer's head.
  ws->setReadBufferSize(kMaxAnswerHeadBytes);
  m_pending = ws;
  // Stays set until onOpened(), onFailed() or close() clears it.
  m_connecting = true;
  connect(ws, &QWebSocket::connected, this, [this, ws] { onOpened(ws); });
  // One ending can raise both error and disconnected. The first to arrive clears m_pending or
  // m_channel, so the ending is handled once.
  connect(ws, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [this, ws](QAbstractSocket::SocketError) {
    if (ws == m_pending) onFailed(ws, ws->errorString());
    else if (ws == m_channel) onLost(ws);
  });
  connect(ws, &QWebSocket::disconnected, this, [this, ws] {
    if (ws == m_pending) onFailed(ws, ws->errorString().isEmpty() ? u"connection closed"_s : ws->errorString());
    else if (ws == m_channel) onLost(ws);
  });
  connect(ws, &QWebSocket::textMessageReceived, this, [this, ws](const QString &text) {
    if (ws == m_channel) onText(text);
  });
  // Starts only now, so time spent waiting for the token does not count against the handshake.
  m_handshakeTimer = m_scheduler->schedule(m_options.connectTimeout, this, [this, ws] {
    if (ws == m_pending) onFailed(ws, u"handshake timed out"_s);
  });
  ws->open(request);
  watchAnswerHead(ws);
}

void SyncSocket::watchAnswerHead(QWebSocket *ws) {
  // The websocket keeps its connection as a child. A full buffer with the handshake still
  // unanswered is an answer too large; without the child, the handshake time-out ends it.
  auto *connection = ws->findChild<QAbstractSocket *>(QString(), Qt::FindDirectChildrenOnly);
  if (!connection) return;
  connect(connection, &QIODevice::readyRead, this, [this, ws, connection] {
    if (ws == m_pending && connection->bytesAvailable() >= kMaxAnswerHeadBytes)
      onFailed(ws, u"upgrade answer was too large"_s);
  });
}

void SyncSocket::onOpened(QWebSocket *ws) {
  if (ws != m_pending) return;
  m_pending = nullptr;
  m_connecting = false;
  m_handshakeTimer.cancel();
  if (m_closed || !m_started) {
    ws->disconnect(this);
    ws->abort();
    ws->deleteLater();
    return;
  }
  m_channel = ws;
  // Bytes wait in the connection's buffer until a whole frame is there; past one frame and its
  // header the server is made to wait instead.
  ws->setReadBufferSize(m_options.maxFrameBytes + kMaxFrameHeaderBytes);
  m_pingTimer = m_scheduler->scheduleRepeating(m_options.pingInterval, this, [this] {
    if (QWebSocket *channel = m_channel.data()) channel->ping();
  });
  // The next loss starts again from the shortest wait and is reported again.
  m_attempt = 0;
  m_connected = true;
  m_disconnectReported = false;
  // Emitted last, when m_channel and m_connected are set, so a listener can call send() from its
  // handler.
  emit socketEvent(SyncSocketEvent{SocketEventKind::connected, {}});
}

void SyncSocket::onFailed(QWebSocket *ws, const QString &error) {
  if (ws != m_pending) return;
  m_pending = nullptr;
  m_connecting = false;
  m_handshakeTimer.cancel();
  ws->disconnect(this);
  ws->abort();
  // Deletion is deferred because this can run inside a signal of the same websocket or of its
  // connection.
  ws->deleteLater();
  if (m_closed) return;
  logFailure(u"socket connect failed: "_s, error);
  reportDisconnected();
  reconnectLater();
}

void SyncSocket::onLost(QWebSocket *ws) {
  if (ws != m_channel) return;
  // Closed from this side for a frame or message over the caps, or by the server with a reason.
  if (ws->closeCode() != QWebSocketProtocol::CloseCodeNormal || !ws->closeReason().isEmpty())
    logFailure(u"socket closed: "_s, ws->closeReason().isEmpty() ? QString::number(ws->closeCode()) : ws->closeReason());
  // The channel is dropped before the event goes out, so listeners already see isConnected() as
  // false. If one calls close() in its handler, reconnectLater() arms nothing.
  dropChannel();
  reportDisconnected();
  reconnectLater();
}

void SyncSocket::dropChannel() {
  m_pingTimer.cancel();
  if (QWebSocket *ws = m_channel.data()) {
    // Without this, abort() could lead back into onLost() through the disconnected signal.
    ws->disconnect(this);
    ws->abort();
    ws->deleteLater();
  }
  m_channel = nullptr;
  m_connected = false;
}

// Text that is not JSON, or is JSON but not an object, is dropped without an event, and the
// connection stays open.
void SyncSocket::onText(const QString &text) {
  json::Value value;
  try {
    value = json::parse(text);
  } catch (const json::ParseError &) {
    return;
  }
  if (!value.isObject()) return;
  emit socketEvent(SyncSocketEvent{SocketEventKind::message, value.toObject()});
}

// Sends one event per outage: further failed attempts stay silent until onOpened() clears the
// flag. A first attempt that fails is reported too, though no connection came before it.
void SyncSocket::reportDisconnected() {
  if (m_disconnectReported || m_closed) return;
  m_disconnectReported = true;
  emit socketEvent(SyncSocketEvent{SocketEventKind::disconnected, {}});
}

void SyncSocket::reconnectNow() {
  // An attempt already under way is left to finish, with its attempt count unchanged.
  if (!m_started || m_closed || m_channel || m_connecting) return;
  m_retryTimer.cancel();
  m_attempt = 0;
  connectSocket();
}

void SyncSocket::reconnectLater() {
  // A retry already waiting is kept, and the attempt count does not grow a second time.
  if (!m_started || m_closed || m_retryTimer.isActive()) return;
  const int n = m_attempt++;
  const std::chrono::milliseconds base = baseDelayFor(n, m_options.baseDelay, m_options.maxDelay);
  const double r = m_options.random ? m_options.random() : QRandomGenerator::global()->generateDouble();
  // The factor runs from 0.85 up to 1.15, so a base of 1000 ms waits 850 to 1150 ms. It is applied
  // after the cap: 60000 ms becomes 51000 to 69000 ms.
  const auto delay = std::chrono::milliseconds(std::llround(static_cast<double>(base.count()) * (0.85 + 0.3 * r)));
  m_retryTimer = m_scheduler->schedule(delay, this, [this] {
    // Cleared first, because connectSocket() can reach reconnectLater() before it returns, and an
    // active handle there would stop the next retry.
    m_retryTimer = TimerHandle();
    connectSocket();
  });
}

bool SyncSocket::send(const json::Object &frame) {
  QWebSocket *ws = m_channel.data();
  if (!ws || !m_connected) return false;
  const qint64 sent = ws->sendTextMessage(json::encode(frame));
  // A failed write is treated as a lost connection. The error text is read before onLost() drops
  // the socket.
  if (sent < 0 || !ws->isValid()) {
    logFailure(u"socket send failed: "_s, ws->errorString());
    onLost(ws);
    return false;
  }
  return true;
}

bool SyncSocket::sendPresence(const QString &spaceId, bool active, const crypto::SealedBox &payload) {
  return send(json::Object{
      {u"t"_s, u"presence"_s}, {u"spaceId"_s, spaceId}, {u"active"_s, active}, {u"payload"_s, payload.toJson()}});
}

// Emits no disconnected event, since the websocket's signals are cut first. A pending handshake is
// aborted, while an open connection gets a normal websocket close. A later start() does nothing.
void SyncSocket::close() {
  m_closed = true;
  m_started = false;
  m_retryTimer.cancel();
  m_handshakeTimer.cancel();
  if (QWebSocket *pending = m_pending.data()) {
    m_pending = nullptr;
    pending->disconnect(this);
    pending->abort();
    pending->deleteLater();
  }
  m_connecting = false;
  m_pingTimer.cancel();
  if (QWebSocket *ws = m_channel.data()) {
    m_channel = nullptr;
    ws->disconnect(this);
    ws->close();
    ws->deleteLater();
  }
  m_connected = false;
}

// The socket is returned unstarted, so the caller can connect its listeners before calling
// start().
std::unique_ptr<SyncSocket> SyncApiClient::openSocket() {
  SyncSocketOptions options;
  QUrl url = address(u"sync/ws"_s);
  url.setScheme(m_config.baseAddress.scheme() == u"https" ? u"wss"_s : u"ws"_s);
  options.url = url;
  options.tokenProvider = m_config.tokenSource;
  // These values are read once, here, and repeated on every reconnection, whereas the token is
  // asked for anew at each attempt.
  options.headers = {
      {"x-veverized-device", (m_config.deviceId ? m_config.deviceId() : QString()).toUtf8()},
      {"x-veverized-protocol", "7"},
      {"x-veverized-key-generation",
       QByteArray::number(m_config.keyGenerationSource ? m_config.keyGenerationSource() : 1)}};
  // The upgrade answer is a reply like any other: its headers get the reply time-out.
  options.connectTimeout = std::min(options.connectTimeout, m_config.timeout);
  options.scheduler = m_config.scheduler;
  return std::make_unique<SyncSocket>(std::move(options));
}

}  // namespace tuvo::sync
