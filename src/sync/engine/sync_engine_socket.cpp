// The engine's websocket: its life (connect, lose, close), the frames the server sends and
// the subscription to the spaces this device syncs.
#include "model/note_store.h"
#include "sync/client/service_error.h"
#include "sync/client/sync_socket.h"
#include "sync/engine/sync_engine.h"
#include "sync/store/doc_store.h"
#include "sync/store/sync_state.h"

#include <QLoggingCategory>

using namespace Qt::StringLiterals;

namespace tuvo::sync {

// Runs the engine's websocket, from opening it to handing its frames to the rest of the engine.
// connectSocket wraps a new socket in a port whose events come back as connect, disconnect and
// message calls, and closeSocket takes it down again. subscribe names each usable space with its
// cursor, and a `synced` frame leads to catchUpDone, which opens that space for pushing.
// m_subscribedSpaces records what was asked for on the present connection, so it is emptied when
// the socket is closed.
Q_LOGGING_CATEGORY(lcSyncSocketFrames, "tuvo.sync.frames")

namespace {

// The real socket behind the engine's port; events reach the engine through `onEvent`.
class SyncSocketPort final : public EngineSocket {
public:
  SyncSocketPort(std::unique_ptr<SyncSocket> socket, std::function<void(const SyncSocketEvent &)> onEvent)
      : m_socket(std::move(socket)) {
    // The socket is also the context object, so the handler goes away with it.
    QObject::connect(m_socket.get(), &SyncSocket::socketEvent, m_socket.get(), std::move(onEvent));
  }
  // A port taken down by closeSocket has been closed before, so close must bear a second call.
  ~SyncSocketPort() override { close(); }
  bool send(const json::Object &frame) override { return m_socket->send(frame); }
  void close() override {
    // Cuts the handler off first, so that closing raises no further event in the engine.
    m_socket->disconnect();
    m_socket->close();
  }
  void start() { m_socket->start(); }
  void reconnectNow() override { m_socket->reconnectNow(); }

private:
  std::unique_ptr<SyncSocket> m_socket;
};

}  // namespace

void SyncEngine::connectSocket() {
  if (m_disposed || !m_active || m_status == SyncStatus::outdated || m_status == SyncStatus::keysChanged ||
      m_socket || !m_options.openSocket)
    return;
  std::unique_ptr<SyncSocket> opened = m_options.openSocket();
  // Without a socket the engine still pushes, by client request.
  if (!opened) return;
  auto port = std::make_unique<SyncSocketPort>(std::move(opened), [this](const SyncSocketEvent &event) {
    if (m_disposed) return;
    switch (event.kind) {
      case SocketEventKind::connected:
        onSocketConnected();
        break;
      case SocketEventKind::disconnected:
        onSocketDisconnected();
        break;
      case SocketEventKind::message:
        onSocketMessage(event.frame);
        break;
    }
  });
  SyncSocketPort *raw = port.get();
  m_ownedSocket = std::move(port);
  // A plain pointer beside the owning one. Both are set before start, so an event raised during
  // start already finds m_socket.
  m_socket = raw;
  raw->start();
}

void SyncEngine::networkReturned() {
  if (m_disposed || !m_active || m_status == SyncStatus::outdated || m_status == SyncStatus::keysChanged) return;
  if (m_socket && !m_socketConnected) m_socket->reconnectNow();
  // A run waiting out its back-off after the network failed goes now.
  if (m_runTimer.isActive()) start();
}

void SyncEngine::closeSocket() {
  // Both members are emptied before anything else runs, so code called from socketLost sees no
  // socket and a nested call finds nothing left to close.
  EngineSocket *taken = std::exchange(m_socket, nullptr);
  std::unique_ptr<EngineSocket> owned = std::move(m_ownedSocket);
  m_subscribedSpaces.clear();
  socketLost();
  if (taken) taken->close();
  // The port may be inside its own event handler; it goes once the event has returned.
  if (owned) QMetaObject::invokeMethod(
      this, [gone = std::shared_ptr<EngineSocket>(std::move(owned))] { (void)gone; }, Qt::QueuedConnection);
}

void SyncEngine::catchUpDone(const QString &spaceId) {
  if (m_disposed) return;
  // Must come before schedulePush, because buildPushes skips spaces missing from this set. Local
  // changes are staged before that call too, so the push can include them.
  m_pulledSpaces.insert(spaceId);
  repairSpace(spaceId);
  if (m_sentPresence && m_sentPresence->spaceId == spaceId) sendPresenceFrame(*m_sentPresence, true);
  stageLocalChanges();
  schedulePush();
}

void SyncEngine::subscribe() {
  if (!m_socket || !m_socketConnected) return;
  json::Object spaces;
  QStringList ids;
  for (const EngineSpace &space : m_options.spaces->all()) {
    // A team space without its key is left out and not marked, so a later call picks it up once
    // the key is there.
    if (space.team && !m_options.spaces->hasSpaceKey(space.id)) continue;
    if (m_subscribedSpaces.contains(space.id)) continue;
    // With cursor 10 for P, the frame carries P: 10 under `spaces`.
    spaces.insert(space.id, m_options.state->cursorFor(space.id));
    ids.append(space.id);
  }
  if (ids.isEmpty()) return;
  // Spaces count as subscribed only after the send succeeded; otherwise the next call names them
  // again.
  if (!m_socket->send(json::Object{{u"t"_s, u"sub"_s}, {u"spaces"_s, std::move(spaces)}})) return;
  for (const QString &id : std::as_const(ids)) m_subscribedSpaces.insert(id);
}

// Takes the frame by value, since a reference could dangle once the coroutine suspends. Frames
// without a string `t`, or of an unknown kind, are ignored.
QCoro::Task<void> SyncEngine::onSocketMessage(json::Object frame) {
  if (m_disposed) co_return;
  const json::Value *kindValue = frame.find(u"t");
  if (!kindValue || !kindValue->isString()) co_return;
  const QString kind = kindValue->toString();
  const json::Value *spaceValue = frame.find(u"spaceId");
  const std::optional<QString> spaceId =
      spaceValue && spaceValue->isString() ? std::optional<QString>(spaceValue->toString()) : std::nullopt;
  if (kind == u"ops") {
    // A page that doesn't parse is dropped without touching any state.
    if (std::optional<PullPage> page = PullPage::fromJson(json::Value(frame))) co_await serializePage(std::move(*page));
  } else if (kind == u"ack") {
    co_await onAck(std::move(frame));
  } else if (kind == u"synced") {
    if (!spaceId) co_return;
    const QString id = *spaceId;
    // A named job: GCC 12 destroys a capturing lambda twice when it is a temporary of a
    // co_await expression.
    std::function<QCoro::Task<void>()> job = [this, id]() -> QCoro::Task<void> {
      catchUpDone(id);
      co_return;
    };
    co_await serialize(job);
  } else if (kind == u"spaces") {
    start();
  } else if (kind == u"error") {
    // Forgetting the space lets the next subscribe ask for it again.
    if (spaceId) m_subscribedSpaces.remove(*spaceId);
    const json::Value *error = frame.find(u"error");
    qCWarning(lcSyncSocketFrames).noquote()
        << "VeveRized: socket error: " + (error && error->isString() ? error->toString() : QString());
    if (spaceId) {
      start();
    } else {
      // An error that names no space puts all subscriptions in doubt, so all are forgotten, and
      // the run is scheduled where a space's own error starts one directly.
      m_subscribedSpaces.clear();
      scheduleRun();
    }
  } else if (kind == u"presence") {
    receivePresence(frame);
  } else if (kind == u"tasks") {
    if (m_options.recordsWaiting) m_options.recordsWaiting();
  }
}

}  // namespace tuvo::sync
