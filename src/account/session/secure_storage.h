#pragma once

#include <QFuture>
#include <QString>

namespace tuvo {

// One answer of the platform's secure-storage interface. An absent entry is its own kind:
// it is no failure.
struct SecureStorageReply {
  enum class Kind { ok, notFound, failed };
  Kind kind = Kind::ok;
  QString value;  // the entry's text, for a read that found it
  QString error;  // what failed; never holds an entry's text

  [[nodiscard]] static SecureStorageReply found(QString text) { return {Kind::ok, std::move(text), {}}; }
  [[nodiscard]] static SecureStorageReply done() { return {}; }
  [[nodiscard]] static SecureStorageReply absent() { return {Kind::notFound, {}, {}}; }
  [[nodiscard]] static SecureStorageReply failure(QString why) { return {Kind::failed, {}, std::move(why)}; }
};

// The system keyring as text entries by name; the real one and the tests' in-memory one.
// Answers arrive on the thread that asked.
class SecureStorage {
public:
  virtual ~SecureStorage() = default;
  [[nodiscard]] virtual QFuture<SecureStorageReply> read(const QString &name) = 0;
  [[nodiscard]] virtual QFuture<SecureStorageReply> write(const QString &name, const QString &value) = 0;
  [[nodiscard]] virtual QFuture<SecureStorageReply> remove(const QString &name) = 0;
};

// The Secret Service keyring through QtKeychain, under one fixed service name, so that every
// handle in the application sees the same entries.
class KeychainSecureStorage final : public SecureStorage {
public:
  explicit KeychainSecureStorage(QString service = defaultService());
  [[nodiscard]] static QString defaultService();

  [[nodiscard]] QFuture<SecureStorageReply> read(const QString &name) override;
  [[nodiscard]] QFuture<SecureStorageReply> write(const QString &name, const QString &value) override;
  [[nodiscard]] QFuture<SecureStorageReply> remove(const QString &name) override;

private:
  QString m_service;
};

}  // namespace tuvo
