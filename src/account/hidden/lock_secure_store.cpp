/*
 * Gives the Hidden Notes lock its access to the keyring and turns the storage's replies into the
 * lock's own kinds of result. Both read and write first look at the shared keyring flag and answer
 * "unavailable" at once when it is down; otherwise they pass the call on and translate its reply.
 */
#include "account/hidden/lock_secure_store.h"

#include "account/session/keyring_warning.h"
#include "account/session/secure_storage.h"

namespace tuvo {

namespace {

// An entry that was not found is a normal answer without a value. A failure leaves the switch for
// the last return, the one result that carries the error text.
LockStoreResult lockResultOf(const SecureStorageReply &reply) {
  switch (reply.kind) {
  case SecureStorageReply::Kind::ok:
    return {LockStoreResult::Kind::ok, reply.value, {}};
  case SecureStorageReply::Kind::notFound:
    return {LockStoreResult::Kind::absent, {}, {}};
  case SecureStorageReply::Kind::failed:
    break;
  }
  return {LockStoreResult::Kind::failed, {}, reply.error};
}

QFuture<LockStoreResult> keyringUnavailable() {
  return QtFuture::makeReadyFuture(LockStoreResult{LockStoreResult::Kind::unavailable, {}, {}});
}

}  // namespace

LockSecureStore::LockSecureStore(SecureStorage &storage, KeyringWarning &keyringState)
    : m_storage(storage), m_keyringState(keyringState) {}

QFuture<LockStoreResult> LockSecureStore::read(const QString &name) {
  if (!m_keyringState.available()) return keyringUnavailable();
  // The translation uses nothing but the reply, so it can run wherever the storage finishes, with
  // no extra trip through the event loop.
  return m_storage.read(name).then(QtFuture::Launch::Sync, lockResultOf);
}

QFuture<LockStoreResult> LockSecureStore::write(const QString &name, const QString &value) {
  if (!m_keyringState.available()) return keyringUnavailable();
  return m_storage.write(name, value).then(QtFuture::Launch::Sync, lockResultOf);
}

}  // namespace tuvo
