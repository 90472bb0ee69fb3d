#pragma once

#include "account/crypto/kdf_params.h"
#include "account/crypto/sealed_box.h"
#include "account/crypto/wrapped_key.h"

#include <QFuture>
#include <QString>

#include <array>
#include <optional>

namespace tuvo::crypto {

class MasterKey;

struct PassphraseWrap {
  KdfParams kdf;
  SealedBox box;
};

struct RecoveryWrap {
  QByteArray recoveryKey;  // 32 bytes; shown once, never stored here
  SealedBox box;
};

// The account's 32-byte symmetric key. Each copy owns its own buffer, zeroed on wipe()
// and on destruction. The namespace keys of name-based ids are cached per object; the
// object is meant for one thread at a time (the UI thread).
class MasterKey {
public:
  // Throws CryptoError (InvalidArgument, "masterKey", "expected 32 bytes", the length).
  [[nodiscard]] static MasterKey fromBytes(QByteArrayView bytes);
  [[nodiscard]] static MasterKey generate();

  MasterKey(const MasterKey &other);
  MasterKey &operator=(const MasterKey &other);
  ~MasterKey();

  [[nodiscard]] QByteArrayView bytes() const;
  // Zeros the key and its caches in place; the object is unusable afterwards.
  void wipe();

  // Seals under `key`, or the master key itself when none is given; 32768 bytes and more
  // are sealed on the crypto worker.
  [[nodiscard]] QFuture<SealedBox> seal(QByteArray data, std::optional<QByteArray> key = std::nullopt) const;
  [[nodiscard]] QFuture<std::optional<QByteArray>> open(SealedBox box,
                                                        std::optional<QByteArray> key = std::nullopt) const;
  [[nodiscard]] static WrappedKey wrapKey(QByteArrayView key, QByteArrayView wrappingKey);

  [[nodiscard]] QFuture<PassphraseWrap> wrapWithPassphrase(QString passphrase) const;
  [[nodiscard]] RecoveryWrap wrapForRecovery() const;

  // HMAC-SHA256(master key, UTF-8 of the namespace text); not cached by itself.
  [[nodiscard]] QByteArray namespaceKey(QStringView namespaceText) const;
  [[nodiscard]] QString deriveTaskId(const QString &noteId, const QString &anchor) const;
  [[nodiscard]] QString noteTagsRecordId(const QString &noteId) const;
  [[nodiscard]] QString noteFolderRecordId(const QString &noteId) const;
  [[nodiscard]] QString noteDayRecordId(const QString &key) const;
  [[nodiscard]] QString dayTabsRecordId(const QString &dayKey) const;
  [[nodiscard]] QString chatRecordId(const QString &chatId) const;
  [[nodiscard]] QString recordId(const QString &chatId, const QString &messageId, qint64 part) const;

private:
  enum class Namespace { Task, NoteTags, NoteFolder, NoteDay, DayTabs, Chat, Count };

  MasterKey() = default;
  [[nodiscard]] QString idIn(Namespace space, const QString &name) const;

  std::array<unsigned char, 32> m_key{};
  mutable std::array<std::optional<QByteArray>, std::size_t(Namespace::Count)> m_namespaceKeys;
};

// Argon2id of the UTF-8 passphrase (no trimming or normalisation), always on the crypto
// worker. Throws CryptoError for parameters outside KdfParams' bounds.
[[nodiscard]] QFuture<QByteArray> deriveKeyFromPassphrase(QString passphrase, KdfParams params);

// The master key, or nothing for a wrong passphrase, other parameters or a damaged box.
[[nodiscard]] QFuture<std::optional<MasterKey>> unlockWithPassphrase(KdfParams params, QString passphrase,
                                                                     SealedBox box);

struct NewKeyMaterial {
  MasterKey masterKey;
  KdfParams kdf;
  SealedBox passphraseBox;
  SealedBox recoveryBox;
  QByteArray recoveryKey;
};
[[nodiscard]] QFuture<NewKeyMaterial> createKeyMaterial(QString passphrase);

}  // namespace tuvo::crypto
