#pragma once

// The account session as the root drives it: the session controller's engine and attachment
// transfer while they run, and the start-up restore.
#include "app/root_ports.h"

#include <QFuture>

#include <functional>
#include <memory>

namespace tuvo {

class SyncState;

namespace session {
class SessionController;
}

class SessionRoot final : public RootSession {
public:
  // `hasSessionToRestore` tells whether the last run left a session; without one the
  // restore leaves the keyring alone and the account is signed out. Empty: always restore.
  // It is asked once `loaded` (when given) has finished: the answer reads stored state.
  SessionRoot(session::SessionController &controller, SyncState &syncState,
              std::function<bool()> hasSessionToRestore = {}, std::function<QFuture<void>()> loaded = {});
  ~SessionRoot() override;

  // Null while the account is not ready.
  [[nodiscard]] RootSyncEngine *syncEngine() override;
  // Nothing is held while no sharing controller runs.
  void flushHeldRemovals() override;
  // The session's transfer; null while the account is not ready. The same object across
  // restarts of the services: each call reaches the transfer of the moment.
  [[nodiscard]] RootAttachmentTransfer *attachmentTransfer() override;
  void restore() override;

private:
  class Engine;
  class Transfer;
  session::SessionController &m_controller;
  std::function<bool()> m_hasSessionToRestore;
  std::function<QFuture<void>()> m_loaded;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
  std::unique_ptr<Engine> m_engine;
  std::unique_ptr<Transfer> m_transfer;
};

}  // namespace tuvo
