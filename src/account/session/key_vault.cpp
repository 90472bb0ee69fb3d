/*
 * Keeps the session's secrets in the secure store and answers repeated reads from memory. A write
 * or delete changes the cached value first and the store second, so a reader sees the new state
 * while the store is still busy. The cached reads share one path, which also settles what happens
 * when a write overtakes a read. The pending master key goes past the cache in both directions.
 */
#include "account/session/key_vault.h"

#include "account/crypto/record_json.h"
#include "account/session/secure_store.h"
#include "core/json/json.h"
#include "core/log.h"

#include <QPromise>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// These names are how existing entries are found again: under a changed name, what is already
// stored would read as absent.
const QString kMasterKeyEntry = u"veverized.masterKey"_s;
const QString kPendingMasterKeyEntry = u"veverized.pendingMasterKey"_s;
const QString kSessionTokenEntry = u"veverized.sessionToken"_s;
const QString kSessionUserEntry = u"veverized.sessionUser"_s;
// Both master key reads accept exactly this many decoded bytes and give none for any other length.
constexpr qsizetype kVaultKeyBytes = 32;

template <typename T>
QFuture<std::optional<T>> readyValue(std::optional<T> value) {
  return QtFuture::makeReadyFuture(std::move(value));
}

}  // namespace

KeyVault::KeyVault(SecureStore &store, QObject *parent) : QObject(parent), m_store(store) {}

// The loaded flag, not the value, says whether the store was asked: loaded with no value means
// known to be none, and isn't asked again.
template <typename T, typename Decode>
QFuture<std::optional<T>> KeyVault::readCached(Cached<T> &cache, const QString &name, Decode decode) {
  if (cache.loaded) return readyValue(cache.value);
  if (cache.pending) return *cache.pending;
  // The vault is the continuation's context: it runs in the vault's thread and is dropped if the
  // vault goes first, which is what makes capturing the cache by reference possible.
  QFuture<std::optional<T>> answer =
      m_store.read(name).then(this, [&cache, decode](const std::optional<QString> &text) {
        // A write or delete that came meanwhile is newer than what the keyring said.
        if (!cache.loaded) cache.set(text ? decode(*text) : std::nullopt);
        cache.pending.reset();
        return cache.value;
      });
  // A read that is answered at once has already cleared pending in its continuation; storing it
  // here would put a finished future back.
  if (!answer.isFinished()) cache.pending = answer;
  return answer;
}

QFuture<std::optional<QByteArray>> KeyVault::readMasterKey() {
  return readCached(m_masterKey, kMasterKeyEntry, [](const QString &text) -> std::optional<QByteArray> {
    const std::optional<QByteArray> bytes = crypto::recordjson::decodeBase64(json::Value(text));
    // The decoder's own message could quote the entry; the entry is a secret.
    if (!bytes) {
      logFailure(u"unreadable master key entry: "_s, u"not base64"_s);
      return std::nullopt;
    }
    // A wrong length, such as 31 bytes, gives none without a log line, unlike text that doesn't
    // decode. Neither case deletes the entry.
    if (bytes->size() != kVaultKeyBytes) return std::nullopt;
    return bytes;
  });
}

QFuture<void> KeyVault::writeMasterKey(const QByteArray &key) {
  m_masterKey.set(key);
  return QFuture<void>(m_store.write(kMasterKeyEntry, crypto::recordjson::encodeBase64(key)));
}

QFuture<void> KeyVault::deleteMasterKey() {
  // This marks the cache as loaded with none, so later reads don't go back to the store.
  m_masterKey.set(std::nullopt);
  return m_store.remove(kMasterKeyEntry);
}

QFuture<std::optional<QByteArray>> KeyVault::readPendingMasterKey() {
  // The continuation uses no member, so it needs no context object and may run in whichever thread
  // finishes the read.
  return m_store.read(kPendingMasterKeyEntry).then(QtFuture::Launch::Sync, [](const std::optional<QString> &text) {
    if (!text) return std::optional<QByteArray>();
    return crypto::recordjson::decodeBase64(json::Value(*text), kVaultKeyBytes);
  });
}

QFuture<void> KeyVault::writePendingMasterKey(const QByteArray &key) {
  return QFuture<void>(m_store.write(kPendingMasterKeyEntry, crypto::recordjson::encodeBase64(key)));
}

QFuture<void> KeyVault::deletePendingMasterKey() { return m_store.remove(kPendingMasterKeyEntry); }

QFuture<std::optional<QString>> KeyVault::readSessionToken() {
  return readCached(m_sessionToken, kSessionTokenEntry, [](const QString &text) { return std::optional(text); });
}

QFuture<void> KeyVault::writeSessionToken(const QString &token) {
  m_sessionToken.set(token);
  return QFuture<void>(m_store.write(kSessionTokenEntry, token));
}

QFuture<void> KeyVault::deleteSessionToken() {
  m_sessionToken.set(std::nullopt);
  return m_store.remove(kSessionTokenEntry);
}

QFuture<std::optional<SessionUser>> KeyVault::readSessionUser() {
  return readCached(m_sessionUser, kSessionUserEntry, [](const QString &text) -> std::optional<SessionUser> {
    // Caught here, a parse error becomes an ordinary none that is cached, rather than an exception
    // inside the caller's future.
    try {
      return SessionUser::fromJson(json::parse(text));
    } catch (const json::ParseError &error) {
      logFailure(u"unreadable session user entry: "_s, error.message());
      return std::nullopt;
    }
  });
}

QFuture<void> KeyVault::writeSessionUser(const SessionUser &user) {
  m_sessionUser.set(user);
  return QFuture<void>(m_store.write(kSessionUserEntry, json::encode(user.toJson())));
}

QFuture<void> KeyVault::clearAll() {
  // The caches are emptied before the first deletion starts. A read still waiting then finds its
  // cache loaded and gives none, whatever the store answers.
  m_masterKey.set(std::nullopt);
  m_sessionToken.set(std::nullopt);
  m_sessionUser.set(std::nullopt);
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QFuture<void> done = promise->future();
  // One deletion after the other, as a keyring may serialise them anyway.
  auto names = std::make_shared<QStringList>(
      QStringList{kMasterKeyEntry, kPendingMasterKeyEntry, kSessionTokenEntry, kSessionUserEntry});
  // Shared, because the function is called again from continuations after clearAll has returned.
  auto next = std::make_shared<std::function<void()>>();
  *next = [this, promise, names, next] {
    // Calls one to four each take a name off the list; the fifth finds it empty and finishes the
    // future.
    if (names->isEmpty()) {
      promise->finish();
      *next = nullptr;  // breaks the self-reference
      return;
    }
    m_store.remove(names->takeFirst()).then(this, [next] {
      if (*next) (*next)();
    });
  };
  (*next)();
  return done;
}

}  // namespace tuvo
