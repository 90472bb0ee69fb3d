/*
 * Builds the Hidden Notes lock and gives it to the workspace as its lock port. A request from the
 * workspace goes to the one lock together with the dialog view, and the future it returns is
 * turned into a callback.
 */
#include "app/wiring/hidden_lock_wiring.h"

#include "account/hidden/hidden_notes_lock.h"
#include "account/hidden/lock_secure_store.h"
#include "account/hidden/views/hidden_pin_dialogs.h"
#include "account/session/keyring_warning.h"
#include "core/time/clock.h"

#include <QPointer>

namespace tuvo {

// The workspace's lock over the one Hidden Notes lock, asking over the window.
class WindowHomeLock final : public HomeLock {
public:
  WindowHomeLock(HiddenNotesLock &lock, HiddenLockView *view) : m_lock(lock), m_view(view) {}

  void unlock(std::function<void(bool)> done) override { answer(m_lock.unlock(m_view), std::move(done)); }
  void setUp(std::function<void(bool)> done) override { answer(m_lock.setUp(m_view), std::move(done)); }

private:
  // The lock outlives every screen, so the answer always arrives.
  void answer(QFuture<bool> asked, std::function<void(bool)> done) {
    // With the lock as context, the callback runs in the lock's thread.
    asked.then(&m_lock, [done = std::move(done)](bool unlocked) { done(unlocked); });
  }

  HiddenNotesLock &m_lock;
  // Not owned here: it turns null if the view is destroyed, and the lock is then asked with null.
  QPointer<HiddenLockView> m_view;
};

HiddenLockWiring::HiddenLockWiring(AppContext &context) : m_context(context) {}

HiddenLockWiring::~HiddenLockWiring() = default;

void HiddenLockWiring::addPorts(HomeBuild &home) {
  AppContext &c = m_context;
  // Each object refers to those made before it. The members are declared in the same order, so
  // they are destroyed in reverse.
  m_store = std::make_unique<LockSecureStore>(c.keyring, KeyringWarning::instance());
  m_authenticator = std::make_unique<SystemAuthenticator>(m_noSystemAuthentication);
  m_lock = std::make_unique<HiddenNotesLock>(*m_store, *m_authenticator, c.scheduler.clock());
  m_homeLock = std::make_unique<WindowHomeLock>(*m_lock, new WindowHiddenLockView(&c.window, c.scheduler));
  home.ports.lock = m_homeLock.get();
}

}  // namespace tuvo
