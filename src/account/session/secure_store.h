#pragma once

#include <QFuture>
#include <QString>

#include <optional>

namespace tuvo {

class KeyringWarning;
class SecureStorage;

// The keyring as seen by the account: never fails outward. A failure is logged with the
// entry's name (never its text) and turns the keyring off for the rest of the run.
class SecureStore {
public:
  SecureStore(SecureStorage &storage, KeyringWarning &keyringState);

  // None when the entry is absent, unreadable or the keyring is off.
  [[nodiscard]] QFuture<std::optional<QString>> read(const QString &name);
  // Dropped while the keyring is off. False when the entry was not kept: a caller that must
  // not report success for it (a key the person typed) can tell.
  QFuture<bool> write(const QString &name, const QString &value);
  // Tried even while the keyring is off: a stale secret should not outlive a sign-out.
  QFuture<void> remove(const QString &name);

  [[nodiscard]] KeyringWarning &keyringState() const { return m_keyringState; }

private:
  SecureStorage &m_storage;
  KeyringWarning &m_keyringState;
};

}  // namespace tuvo
