#pragma once

#include "account/session/session_user.h"

#include <QByteArray>
#include <QFuture>
#include <QObject>
#include <QString>

#include <optional>

namespace tuvo {

class SecureStore;

// The four secrets of the account session, each cached after its first read, so that a
// session that began before the keyring went away keeps working from memory.
class KeyVault : public QObject {
  Q_OBJECT

public:
  explicit KeyVault(SecureStore &store, QObject *parent = nullptr);

  [[nodiscard]] QFuture<std::optional<QByteArray>> readMasterKey();
  QFuture<void> writeMasterKey(const QByteArray &key);
  QFuture<void> deleteMasterKey();

  // Never cached: a key reset's leftover is looked for afresh each time.
  [[nodiscard]] QFuture<std::optional<QByteArray>> readPendingMasterKey();
  QFuture<void> writePendingMasterKey(const QByteArray &key);
  QFuture<void> deletePendingMasterKey();

  [[nodiscard]] QFuture<std::optional<QString>> readSessionToken();
  QFuture<void> writeSessionToken(const QString &token);
  QFuture<void> deleteSessionToken();

  [[nodiscard]] QFuture<std::optional<SessionUser>> readSessionUser();
  QFuture<void> writeSessionUser(const SessionUser &user);

  // Forgets all four, deleting the entries one after another.
  QFuture<void> clearAll();

private:
  // One cached secret. Readers that come while the keyring has not answered yet share
  // that answer rather than taking the still-empty cache.
  template <typename T>
  struct Cached {
    std::optional<T> value;
    bool loaded = false;
    std::optional<QFuture<std::optional<T>>> pending;
    void set(std::optional<T> v) {
      value = std::move(v);
      loaded = true;
    }
  };

  template <typename T, typename Decode>
  QFuture<std::optional<T>> readCached(Cached<T> &cache, const QString &name, Decode decode);

  SecureStore &m_store;
  Cached<QByteArray> m_masterKey;
  Cached<QString> m_sessionToken;
  Cached<SessionUser> m_sessionUser;
};

}  // namespace tuvo
