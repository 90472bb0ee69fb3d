#pragma once

#include "app/wiring/app_context.h"
#include "account/hidden/system_authenticator.h"
#include "app/wiring/wiring_unit.h"

#include <memory>

namespace tuvo {

class HiddenNotesLock;
class LockSecureStore;
class WindowHomeLock;

// The Hidden Notes lock: its PIN in the keyring, no system authentication on this desktop,
// and its dialogs over the window.
class HiddenLockWiring final : public WiringUnit {
public:
  explicit HiddenLockWiring(AppContext &context);
  ~HiddenLockWiring() override;

  void addPorts(HomeBuild &home) override;

  // Null before the home is built.
  [[nodiscard]] HiddenNotesLock *lock() const { return m_lock.get(); }

private:
  AppContext &m_context;
  std::unique_ptr<LockSecureStore> m_store;
  SystemAuthentication m_noSystemAuthentication;  // none on this desktop: the PIN is the only way in
  std::unique_ptr<SystemAuthenticator> m_authenticator;
  std::unique_ptr<HiddenNotesLock> m_lock;
  std::unique_ptr<WindowHomeLock> m_homeLock;
};

}  // namespace tuvo
