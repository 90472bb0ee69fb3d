/*
 * Adapts the session controller to the ports the root drives. The two adapters hold no engine or
 * transfer of their own: they ask the controller on each call, so a restart of its services needs
 * no rewiring here. Calls that find nothing running do nothing or return a finished future. The
 * restore first waits for stored state, when told how, and then either signs out or hands over to
 * the controller.
 */
#include "app/session_root.h"

#include "account/session/controller/session_controller.h"
#include "core/log.h"
#include "sharing/sharing_controller.h"
#include "sync/engine/attachment_transfer.h"
#include "sync/engine/sync_engine.h"
#include "sync/store/sync_state.h"

#include <QPromise>

#include <qcoro/qcorotask.h>

namespace tuvo {

namespace {

// The transfer guards its own end: bytes asked for while the session stops come back as none.
QCoro::Task<void> sessionRootFetch(sync::AttachmentTransfer *transfer, QString hash,
                                   std::shared_ptr<QPromise<std::optional<QByteArray>>> promise) {
  // The hash and the promise are by-value parameters, so they live in the coroutine's frame across
  // the wait. A std::exception is logged and leaves this empty, and the promise is still finished,
  // so the caller's future ends either way.
  std::optional<QByteArray> bytes;
  try {
    QCoro::Task<std::optional<QByteArray>> fetching = transfer->cachedBytes(std::move(hash));
    bytes = co_await std::move(fetching);
  } catch (const std::exception &e) {
    logFailure(QStringLiteral("could not download an attachment: "), e);
  }
  promise->addResult(std::move(bytes));
  promise->finish();
}

}  // namespace

class SessionRoot::Transfer final : public RootAttachmentTransfer {
public:
  explicit Transfer(session::SessionController &controller) : m_controller(controller) {}

  QFuture<std::optional<QByteArray>> cachedBytes(const QString &hash) override {
    sync::AttachmentTransfer *transfer = m_controller.attachmentTransfer();
    if (!transfer) return QtFuture::makeReadyFuture(std::optional<QByteArray>());
    auto promise = std::make_shared<QPromise<std::optional<QByteArray>>>();
    promise->start();
    QFuture<std::optional<QByteArray>> result = promise->future();
    // The returned task is dropped on purpose of the design here: a QCoro task starts at once and
    // runs on without its handle, and the result travels through the promise.
    sessionRootFetch(transfer, hash, promise);
    return result;
  }
  // Goes with the transfer when the services stop; readers hear its end.
  [[nodiscard]] sync::TransferProgress *uploadProgress(const QString &hash) override {
    sync::AttachmentTransfer *transfer = m_controller.attachmentTransfer();
    return transfer ? &transfer->progressOf(hash) : nullptr;
  }

private:
  session::SessionController &m_controller;
};

// Follows whichever engine the controller runs at the moment of each call.
class SessionRoot::Engine final : public RootSyncEngine {
public:
  Engine(session::SessionController &controller, SyncState &syncState)
      : m_controller(controller), m_syncState(syncState) {}

  void wake() override {
    if (sync::SyncEngine *engine = m_controller.engine()) engine->wake();
  }
  // With no engine there is no pass to wait for, so the future is already finished and a caller
  // waiting on it goes on at once.
  QFuture<void> start() override {
    if (sync::SyncEngine *engine = m_controller.engine()) return engine->start();
    return QtFuture::makeReadyFuture();
  }
  // Stopping only pauses the engine, which stays with the controller.
  void stop() override {
    if (sync::SyncEngine *engine = m_controller.engine()) engine->pause();
  }
  QFuture<void> flushPending() override {
    if (sync::SyncEngine *engine = m_controller.engine()) return engine->flushPending();
    return QtFuture::makeReadyFuture();
  }
  // Read from the sync state and not from the engine, so it also answers while no engine runs.
  [[nodiscard]] std::optional<Instant> lastSuccessfulSync() const override { return m_syncState.lastSyncedAt(); }

private:
  session::SessionController &m_controller;
  SyncState &m_syncState;
};

SessionRoot::SessionRoot(session::SessionController &controller, SyncState &syncState,
                         std::function<bool()> hasSessionToRestore, std::function<QFuture<void>()> loaded)
    : m_controller(controller),
      m_hasSessionToRestore(std::move(hasSessionToRestore)),
      m_loaded(std::move(loaded)),
      m_engine(std::make_unique<Engine>(controller, syncState)),
      m_transfer(std::make_unique<Transfer>(controller)) {}

SessionRoot::~SessionRoot() { *m_alive = false; }

// The adapter lives as long as this object, so a pointer kept after the engine has gone stays
// valid and its calls fall through to the empty cases.
RootSyncEngine *SessionRoot::syncEngine() { return m_controller.engine() ? m_engine.get() : nullptr; }

RootAttachmentTransfer *SessionRoot::attachmentTransfer() {
  return m_controller.attachmentTransfer() ? m_transfer.get() : nullptr;
}

void SessionRoot::restore() {
  const auto decide = [this] {
    if (m_hasSessionToRestore && !m_hasSessionToRestore()) {
      m_controller.changeState(session::AccountState::signedOut);
      return;
    }
    m_controller.restore();
  };
  // Without a loader the decision is made before restore() returns; with one it comes later, in
  // the controller's context.
  if (!m_loaded) return decide();
  // Asked before the sync state is read, the last run's account would look absent and a
  // signed-in person would come up signed out.
  m_loaded().then(&m_controller, [alive = std::weak_ptr<bool>(m_alive), decide] {
    // The controller as context covers its own end, but decide also uses this object, which may go
    // first. The weak pointer expires with m_alive, and the decision is then dropped.
    if (!alive.expired()) decide();
  });
}

void SessionRoot::flushHeldRemovals() {
  if (sharing::SharingController *sharing = m_controller.sharing()) sharing->flushHeldRemovals();
}

}  // namespace tuvo
