#pragma once

// The account session as the root drives it: the session controller's engine while one
// runs, and the start-up restore.
#include "app/root_ports.h"

#include <memory>

namespace tuvo {

class SyncState;

namespace session {
class SessionController;
}

class SessionRoot final : public RootSession {
public:
  SessionRoot(session::SessionController &controller, SyncState &syncState);
  ~SessionRoot() override;

  // Null while the account is not ready.
  [[nodiscard]] RootSyncEngine *syncEngine() override;
  // Sharing holds no removals until it exists.
  void flushHeldRemovals() override {}
  [[nodiscard]] RootAttachmentTransfer *attachmentTransfer() override { return nullptr; }
  void restore() override;

private:
  class Engine;
  session::SessionController &m_controller;
  std::unique_ptr<Engine> m_engine;
};

}  // namespace tuvo
