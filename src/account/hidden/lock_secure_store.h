#pragma once

#include <QFuture>
#include <QString>

namespace tuvo {

class KeyringWarning;
class SecureStorage;

// One answer of the lock's keyring handle. Unlike the account's store, failures reach the
// lock, which tells the person.
struct LockStoreResult {
  enum class Kind { ok, absent, unavailable, failed };
  Kind kind = Kind::ok;
  QString value;  // a read's text
  QString error;

  [[nodiscard]] bool succeeded() const { return kind == Kind::ok || kind == Kind::absent; }
};

// The Hidden Notes lock's own handle on the keyring. It refuses at once while the keyring
// is flagged missing and never flags it itself.
class LockSecureStore {
public:
  LockSecureStore(SecureStorage &storage, KeyringWarning &keyringState);

  [[nodiscard]] QFuture<LockStoreResult> read(const QString &name);
  [[nodiscard]] QFuture<LockStoreResult> write(const QString &name, const QString &value);
  [[nodiscard]] KeyringWarning &keyringState() const { return m_keyringState; }

private:
  SecureStorage &m_storage;
  KeyringWarning &m_keyringState;
};

}  // namespace tuvo
