/*
 * Puts the storage behind a gate: reads and writes check the shared keyring state first and answer
 * at once when it is off, while removals skip that check. Each reply then passes through a
 * continuation that turns a failure into a log line, a plain result and a switched-off state.
 * Stores built on the same state object therefore stop reading and writing together after one
 * failure.
 */
#include "account/session/secure_store.h"

#include "account/session/keyring_warning.h"
#include "account/session/secure_storage.h"
#include "core/log.h"

namespace tuvo {

namespace {

// Continuations run where the answer arrives, which is the asking thread.
template <typename F>
auto whenAnswered(QFuture<SecureStorageReply> reply, F fn) {
  return reply.then(QtFuture::Launch::Sync, std::move(fn));
}

}  // namespace

SecureStore::SecureStore(SecureStorage &storage, KeyringWarning &keyringState)
    : m_storage(storage), m_keyringState(keyringState) {}

QFuture<std::optional<QString>> SecureStore::read(const QString &name) {
  if (!m_keyringState.available()) return QtFuture::makeReadyFuture(std::optional<QString>());
  // The continuation captures the state's address and a copy of the name, not `this`: the store
  // may be gone when the reply arrives, but the KeyringWarning must outlive it.
  KeyringWarning *state = &m_keyringState;
  return whenAnswered(m_storage.read(name), [state, name](const SecureStorageReply &reply) -> std::optional<QString> {
    if (reply.kind == SecureStorageReply::Kind::ok) return reply.value;
    if (reply.kind == SecureStorageReply::Kind::failed) {
      logFailure(QStringLiteral("keystore unreadable (") + name + QStringLiteral("): "), reply.error);
      state->warnKeyringMissing();
    }
    return std::nullopt;
  });
}

QFuture<bool> SecureStore::write(const QString &name, const QString &value) {
  if (!m_keyringState.available()) return QtFuture::makeReadyFuture(false);
  KeyringWarning *state = &m_keyringState;
  return whenAnswered(m_storage.write(name, value), [state, name](const SecureStorageReply &reply) {
    if (reply.kind != SecureStorageReply::Kind::failed) return true;
    logFailure(QStringLiteral("keystore not writable (") + name + QStringLiteral("): "), reply.error);
    state->warnKeyringMissing();
    return false;
  });
}

QFuture<void> SecureStore::remove(const QString &name) {
  KeyringWarning *state = &m_keyringState;
  return whenAnswered(m_storage.remove(name), [state, name](const SecureStorageReply &reply) {
    // A notFound reply ends here too, so removing an entry that is already gone logs nothing and
    // leaves the keyring on.
    if (reply.kind != SecureStorageReply::Kind::failed) return;
    logFailure(QStringLiteral("keystore not clearable (") + name + QStringLiteral("): "), reply.error);
    state->warnKeyringMissing();
  });
}

}  // namespace tuvo
