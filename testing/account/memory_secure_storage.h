#pragma once

#include "account/session/secure_storage.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace tuvo {

// An in-memory keyring with failure injection. Answers are held back while `hold` is set,
// so that tests can overlap requests; `release` delivers them in order.
class MemorySecureStorage final : public SecureStorage {
public:
  QHash<QString, QString> entries;
  bool failAll = false;            // every call fails, as a keyring that stopped
  QSet<QString> failReadsOf;       // reads of these names fail
  QSet<QString> failWritesOf;      // writes of these names fail
  bool hold = false;
  int reads = 0, writes = 0, removes = 0;
  QStringList calls;  // "read:name", "write:name", "remove:name" in order

  [[nodiscard]] QFuture<SecureStorageReply> read(const QString &name) override;
  [[nodiscard]] QFuture<SecureStorageReply> write(const QString &name, const QString &value) override;
  [[nodiscard]] QFuture<SecureStorageReply> remove(const QString &name) override;
  // Answers every held request.
  void release();

private:
  QFuture<SecureStorageReply> answer(std::function<SecureStorageReply()> work);
  QList<std::function<void()>> m_held;
};

}  // namespace tuvo
