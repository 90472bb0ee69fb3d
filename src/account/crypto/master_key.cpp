/*
 * Keeps the account's master key and builds on it: sealed data, wraps that let a passphrase or a
 * recovery key restore it, and repeatable record ids. Sealing and opening copy the key into a job
 * whose size decides where it runs, while passphrase work goes to the crypto worker, where
 * deriveNow makes a temporary wrapping key. The id methods share idIn, which fills a per-object
 * cache of namespace keys. Wiping clears the key and that cache together, since the cache is
 * derived from the key.
 */
#include "account/crypto/master_key.h"

#include "account/crypto/crypto_error.h"
#include "account/crypto/crypto_worker.h"
#include "account/crypto/name_based_id.h"
#include "account/crypto/primitives.h"

#include <QCoreApplication>
#include <QThread>

#include <sodium.h>

namespace tuvo::crypto {

namespace {

QByteArray deriveNow(const QString &passphrase, const KdfParams &params) {
  // Tens of milliseconds and 19 MiB: never on the UI thread.
  Q_ASSERT(!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread());
  // Checked before the passphrase is converted, so bad parameters surface as InvalidArgument and
  // leave no UTF-8 copy to clean up.
  if (!params.isWithinBounds())
    throw CryptoError(CryptoErrorKind::InvalidArgument, QStringLiteral("key derivation parameters out of range"),
                      QStringLiteral("kdf"));
  QByteArray password = passphrase.toUtf8();
  QByteArray key;
  try {
    // The braces fill Argon2Params in its order of memory, iterations, lanes: m 19456, t 2, p 1
    // means 19456 KiB (19 MiB), two passes and one lane.
    key = argon2id(password, params.salt(),
                   {quint32(params.m()), quint32(params.t()), quint32(params.p())});
  } catch (...) {
    wipe(password);
    throw;
  }
  wipe(password);
  return key;
}

// Consumes the key: it is zeroed whether sealing succeeds or throws. The wipe must come after
// sealBytes, or the box would be sealed under zeros.
SealedBox sealAndWipe(QByteArrayView plaintext, QByteArray &key) {
  try {
    SealedBox box = sealBytes(plaintext, key);
    wipe(key);
    return box;
  } catch (...) {
    wipe(key);
    throw;
  }
}

}  // namespace

MasterKey MasterKey::fromBytes(QByteArrayView bytes) {
  if (bytes.size() != kKeySize)
    throw CryptoError(CryptoErrorKind::InvalidArgument, QStringLiteral("expected 32 bytes"),
                      QStringLiteral("masterKey"), bytes.size());
  MasterKey key;
  std::copy_n(reinterpret_cast<const unsigned char *>(bytes.data()), kKeySize, key.m_key.begin());
  return key;
}

MasterKey MasterKey::generate() {
  QByteArray bytes = randomBytes(kKeySize);
  MasterKey key = fromBytes(bytes);
  crypto::wipe(bytes);
  return key;
}

// Declaring the copy operations suppresses implicit moves, so std::move on a MasterKey still
// copies, and the source keeps its bytes until its own destructor zeros them.
MasterKey::MasterKey(const MasterKey &other) = default;
MasterKey &MasterKey::operator=(const MasterKey &other) = default;

MasterKey::~MasterKey() {
  wipe();
}

// The view points into this object: it must not outlive it, and it shows zeros after wipe().
QByteArrayView MasterKey::bytes() const {
  return QByteArrayView(m_key.data(), qsizetype(m_key.size()));
}

void MasterKey::wipe() {
  sodium_memzero(m_key.data(), m_key.size());
  for (auto &cached : m_namespaceKeys) {
    if (cached)
      crypto::wipe(*cached);
    // Dropping the entry matters as much as zeroing it: idIn would take a zeroed but present entry
    // for a valid namespace key.
    cached.reset();
  }
}

QFuture<SealedBox> MasterKey::seal(QByteArray data, std::optional<QByteArray> key) const {
  // The job gets its own copy of the key, so this object may be wiped or destroyed while the
  // future is still pending.
  QByteArray sealKey = key ? *key : bytes().toByteArray();
  // Read before the lambda takes the data, because the order in which call arguments are evaluated
  // is not fixed and a moved-from array could report 0.
  const qsizetype size = data.size();
  return runBySize(size, [data = std::move(data), sealKey = std::move(sealKey)]() mutable {
    return sealAndWipe(data, sealKey);
  });
}

QFuture<std::optional<QByteArray>> MasterKey::open(SealedBox box, std::optional<QByteArray> key) const {
  QByteArray openKey = key ? *key : bytes().toByteArray();
  const qsizetype size = box.ct().size();
  return runBySize(size, [box = std::move(box), openKey = std::move(openKey)]() mutable {
    auto plain = openSealedBox(box, openKey);
    crypto::wipe(openKey);
    return plain;
  });
}

WrappedKey MasterKey::wrapKey(QByteArrayView key, QByteArrayView wrappingKey) {
  return crypto::wrapKey(key, wrappingKey);
}

QFuture<PassphraseWrap> MasterKey::wrapWithPassphrase(QString passphrase) const {
  KdfParams params = KdfParams::createDefault();
  QByteArray master = bytes().toByteArray();
  return runOnWorker([passphrase = std::move(passphrase), params = std::move(params),
                      master = std::move(master)]() mutable {
    QByteArray derived = deriveNow(passphrase, params);
    SealedBox box;
    // sealAndWipe clears only the derived key, so the copy of the master key is zeroed here on
    // both the normal and the throwing path.
    try {
      box = sealAndWipe(master, derived);
    } catch (...) {
      crypto::wipe(master);
      throw;
    }
    crypto::wipe(master);
    return PassphraseWrap{params, box};
  });
}

RecoveryWrap MasterKey::wrapForRecovery() const {
  QByteArray recoveryKey = randomBytes(kKeySize);
  SealedBox box = sealBytes(bytes(), recoveryKey);
  return RecoveryWrap{std::move(recoveryKey), std::move(box)};
}

QByteArray MasterKey::namespaceKey(QStringView namespaceText) const {
  return hmacSha256(bytes(), namespaceText.toUtf8());
}

// Computes a namespace key on first use and reuses it afterwards. This writes the mutable cache
// from a const method, so even const id calls on one object must not run concurrently. The texts
// in kTexts must stay in the order of the Namespace enum, which indexes both arrays.
QString MasterKey::idIn(Namespace space, const QString &name) const {
  static constexpr std::array<QStringView, std::size_t(Namespace::Count)> kTexts{
      kTaskNamespace, kNoteTagsNamespace, kNoteFolderNamespace, kNoteDayNamespace, kDayTabsNamespace, kChatNamespace};
  auto &cached = m_namespaceKeys[std::size_t(space)];
  if (!cached)
    cached = namespaceKey(kTexts[std::size_t(space)]);
  return nameBasedId(*cached, name);
}

QString MasterKey::deriveTaskId(const QString &noteId, const QString &anchor) const {
  return idIn(Namespace::Task, noteId + u'\n' + anchor);
}

QString MasterKey::noteTagsRecordId(const QString &noteId) const {
  return idIn(Namespace::NoteTags, noteId);
}

QString MasterKey::noteFolderRecordId(const QString &noteId) const {
  return idIn(Namespace::NoteFolder, noteId);
}

QString MasterKey::noteDayRecordId(const QString &key) const {
  return idIn(Namespace::NoteDay, key);
}

QString MasterKey::dayTabsRecordId(const QString &dayKey) const {
  return idIn(Namespace::DayTabs, dayKey);
}

QString MasterKey::chatRecordId(const QString &chatId) const {
  return idIn(Namespace::Chat, QStringLiteral("chat\n") + chatId);
}

QString MasterKey::recordId(const QString &chatId, const QString &messageId, qint64 part) const {
  // The leading word keeps message parts apart from chat heads in the shared namespace: chat
  // "abc", message "m1", part 0 is named "message\nabc\nm1\n0", and the head "chat\nabc".
  return idIn(Namespace::Chat, QStringLiteral("message\n") + chatId + u'\n' + messageId + u'\n' + QString::number(part));
}

QFuture<QByteArray> deriveKeyFromPassphrase(QString passphrase, KdfParams params) {
  return runOnWorker([passphrase = std::move(passphrase), params = std::move(params)] {
    return deriveNow(passphrase, params);
  });
}

QFuture<std::optional<MasterKey>> unlockWithPassphrase(KdfParams params, QString passphrase, SealedBox box) {
  return runOnWorker([params = std::move(params), passphrase = std::move(passphrase),
                      box = std::move(box)]() -> std::optional<MasterKey> {
    QByteArray derived = deriveNow(passphrase, params);
    auto opened = openSealedBox(box, derived);
    wipe(derived);
    if (!opened)
      return std::nullopt;
    // A box that opens to anything but a key is damaged data, not a master key.
    std::optional<MasterKey> key;
    // Testing the size first keeps fromBytes from throwing, so 31 opened bytes give an empty
    // result like a wrong passphrase does.
    if (opened->size() == kKeySize)
      key = MasterKey::fromBytes(*opened);
    wipe(*opened);
    return key;
  });
}

QFuture<NewKeyMaterial> createKeyMaterial(QString passphrase) {
  // The random parts are made on the calling thread; the slow derivation and both seals run on the
  // worker.
  MasterKey master = MasterKey::generate();
  QByteArray recoveryKey = randomBytes(kKeySize);
  KdfParams params = KdfParams::createDefault();
  return runOnWorker([passphrase = std::move(passphrase), master = std::move(master),
                      recoveryKey = std::move(recoveryKey), params = std::move(params)]() mutable {
    QByteArray derived = deriveNow(passphrase, params);
    SealedBox passphraseBox = sealAndWipe(master.bytes(), derived);
    // The recovery key is not wiped after sealing, because the caller receives it in the result.
    SealedBox recoveryBox = sealBytes(master.bytes(), recoveryKey);
    return NewKeyMaterial{master, params, std::move(passphraseBox), std::move(recoveryBox), recoveryKey};
  });
}

}  // namespace tuvo::crypto
