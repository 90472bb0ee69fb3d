#include "app/session_root.h"

#include "account/session/controller/session_controller.h"
#include "sync/engine/sync_engine.h"
#include "sync/store/sync_state.h"

namespace tuvo {

// Follows whichever engine the controller runs at the moment of each call.
class SessionRoot::Engine final : public RootSyncEngine {
public:
  Engine(session::SessionController &controller, SyncState &syncState)
      : m_controller(controller), m_syncState(syncState) {}

  void wake() override {
    if (sync::SyncEngine *engine = m_controller.engine()) engine->wake();
  }
  QFuture<void> start() override {
    if (sync::SyncEngine *engine = m_controller.engine()) return engine->start();
    return QtFuture::makeReadyFuture();
  }
  void stop() override {
    if (sync::SyncEngine *engine = m_controller.engine()) engine->pause();
  }
  QFuture<void> flushPending() override {
    if (sync::SyncEngine *engine = m_controller.engine()) return engine->flushPending();
    return QtFuture::makeReadyFuture();
  }
  [[nodiscard]] std::optional<Instant> lastSuccessfulSync() const override { return m_syncState.lastSyncedAt(); }

private:
  session::SessionController &m_controller;
  SyncState &m_syncState;
};

SessionRoot::SessionRoot(session::SessionController &controller, SyncState &syncState)
    : m_controller(controller), m_engine(std::make_unique<Engine>(controller, syncState)) {}

SessionRoot::~SessionRoot() = default;

RootSyncEngine *SessionRoot::syncEngine() { return m_controller.engine() ? m_engine.get() : nullptr; }

void SessionRoot::restore() { m_controller.restore(); }

}  // namespace tuvo
