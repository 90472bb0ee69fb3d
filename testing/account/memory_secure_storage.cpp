/*
 * Answers secure storage requests from an in-memory map, with failures a test can switch on. A
 * request is counted and logged when made, but its work runs on delivery: at once, or in release()
 * if hold was set. A held read therefore sees the entries and failure settings of the moment of
 * release.
 */
#include "testing/account/memory_secure_storage.h"

#include <QPromise>

#include <memory>

namespace tuvo {

QFuture<SecureStorageReply> MemorySecureStorage::answer(std::function<SecureStorageReply()> work) {
  auto promise = std::make_shared<QPromise<SecureStorageReply>>();
  promise->start();
  QFuture<SecureStorageReply> future = promise->future();
  auto deliver = [promise, work = std::move(work)] {
    promise->addResult(work());
    promise->finish();
  };
  if (hold) {
    m_held.append(std::move(deliver));
  } else {
    deliver();
  }
  return future;
}

void MemorySecureStorage::release() {
  // The list is emptied first, so a request held during delivery waits for the next release and
  // does not disturb this loop.
  const QList<std::function<void()>> held = std::exchange(m_held, {});
  for (const auto &deliver : held) deliver();
}

QFuture<SecureStorageReply> MemorySecureStorage::read(const QString &name) {
  ++reads;
  calls.append(QStringLiteral("read:") + name);
  return answer([this, name] {
    if (failAll || failReadsOf.contains(name)) return SecureStorageReply::failure(QStringLiteral("keyring gone"));
    const auto it = entries.constFind(name);
    return it == entries.cend() ? SecureStorageReply::absent() : SecureStorageReply::found(*it);
  });
}

QFuture<SecureStorageReply> MemorySecureStorage::write(const QString &name, const QString &value) {
  ++writes;
  calls.append(QStringLiteral("write:") + name);
  return answer([this, name, value] {
    if (failAll || failWritesOf.contains(name)) return SecureStorageReply::failure(QStringLiteral("keyring gone"));
    entries.insert(name, value);
    return SecureStorageReply::done();
  });
}

QFuture<SecureStorageReply> MemorySecureStorage::remove(const QString &name) {
  ++removes;
  calls.append(QStringLiteral("remove:") + name);
  return answer([this, name] {
    if (failAll) return SecureStorageReply::failure(QStringLiteral("keyring gone"));
    // Removing a name that is not there also succeeds.
    entries.remove(name);
    return SecureStorageReply::done();
  });
}

}  // namespace tuvo
