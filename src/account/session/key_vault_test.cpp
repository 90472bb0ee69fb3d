/*
 * Checks the vault against an in-memory storage that records its calls, counts reads, and can hold
 * back or fail its answers. The read counter is the main evidence of caching: a value that arrives
 * without raising it came from memory. Each test builds its own fixture, so no cache or entry
 * carries over. Tests on timing hold the storage's answer, act in between, and then release it.
 */
#include "account/session/key_vault.h"
#include "account/session/keyring_warning.h"
#include "account/session/secure_store.h"
#include "testing/account/log_capture.h"
#include "testing/account/memory_secure_storage.h"
#include "testing/wait_for.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// The order of the members matters: the store is built over storage and state, and the vault over
// the store, so each has to exist before the next and go after it.
struct VaultFixture {
  MemorySecureStorage storage;
  KeyringWarning state;
  SecureStore store{storage, state};
  KeyVault vault{store};
};

// For 31, 32 and 33 bytes the text is 44 characters long each time, so only the decoded size tells
// a right key from a wrong one.
QString base64Of(int bytes) { return QString::fromLatin1(QByteArray(bytes, 'k').toBase64()); }

TEST(KeyVault, MasterKeyEntriesOfOtherLengthsOrNotBase64ReadAsNoneOnce) {
  // The flag says whether a log line is expected: wrong lengths are silent, text that isn't base64
  // is logged. The last case has five characters, a length that padded base64 can't have.
  const QList<std::pair<QString, bool>> cases{
      {base64Of(31), false}, {base64Of(33), false}, {u"not base64!"_s, true}, {u"QUJD"_s + u"="_s, true}};
  for (const auto &[text, logged] : cases) {
    SCOPED_TRACE(text.toStdString());
    VaultFixture f;
    f.storage.entries.insert(u"veverized.masterKey"_s, text);
    LogCapture log;
    EXPECT_EQ(resultOf(f.vault.readMasterKey()), std::nullopt);
    // The second read shows that a none result is cached too: the storage is not read again, and
    // the failure is logged at most once.
    EXPECT_EQ(resultOf(f.vault.readMasterKey()), std::nullopt);
    EXPECT_EQ(f.storage.reads, 1);  // cached as none
    EXPECT_EQ(log.count(u"VeveRized: unreadable master key entry: "_s), logged ? 1 : 0);
    EXPECT_FALSE(log.joined().contains(text));  // never the entry's text
    EXPECT_TRUE(f.storage.entries.contains(u"veverized.masterKey"_s));  // left for the session to repair
  }
}

TEST(KeyVault, SecretsRoundTripThroughTheKeyring) {
  VaultFixture f;
  const QByteArray key(32, '\x07');
  waitFor(f.vault.writeMasterKey(key));
  waitFor(f.vault.writeSessionToken(u"token-1"_s));
  waitFor(f.vault.writePendingMasterKey(QByteArray(32, '\x09')));
  // The missing image is written out as an explicit null, as the expected text below shows.
  SessionUser user{u"u1"_s, u"a@b.c"_s, true, u"Ann"_s, std::nullopt};
  waitFor(f.vault.writeSessionUser(user));
  EXPECT_EQ(f.storage.entries.value(u"veverized.sessionUser"_s),
            uR"({"id":"u1","email":"a@b.c","emailVerified":true,"name":"Ann","image":null})"_s);

  // A second vault over the same store starts with empty caches, so its values have to come from
  // the storage.
  KeyVault fresh(f.store);
  EXPECT_EQ(resultOf(fresh.readMasterKey()), key);
  EXPECT_EQ(resultOf(fresh.readSessionToken()), u"token-1"_s);
  EXPECT_EQ(resultOf(fresh.readSessionUser()), user);
  EXPECT_EQ(resultOf(fresh.readPendingMasterKey()), QByteArray(32, '\x09'));
  const int reads = f.storage.reads;
  (void)resultOf(fresh.readPendingMasterKey());
  EXPECT_EQ(f.storage.reads, reads + 1);  // the pending key is never cached
}

TEST(KeyVault, SessionUserEntriesWithoutTextIdAndEmailReadAsNone) {
  // The first three are valid JSON of the wrong shape: a number as id, no email, and an array
  // instead of an object. They give none silently; only the last fails to parse and is logged.
  const QList<std::pair<QString, bool>> cases{
      {uR"({"id":7,"email":"a@b.c"})"_s, false},
      {uR"({"id":"u1"})"_s, false},
      {uR"(["u1"])"_s, false},
      {u"{not json"_s, true},
  };
  for (const auto &[text, logged] : cases) {
    SCOPED_TRACE(text.toStdString());
    VaultFixture f;
    f.storage.entries.insert(u"veverized.sessionUser"_s, text);
    LogCapture log;
    EXPECT_EQ(resultOf(f.vault.readSessionUser()), std::nullopt);
    EXPECT_EQ(log.count(u"VeveRized: unreadable session user entry: "_s), logged ? 1 : 0);
  }
}

TEST(KeyVault, ClearAllForgetsEverySecretWithoutAskingAgain) {
  VaultFixture f;
  f.storage.entries.insert(u"veverized.masterKey"_s, base64Of(32));
  f.storage.entries.insert(u"veverized.sessionToken"_s, u"t"_s);
  waitFor(f.vault.clearAll());
  // Two of the four entries were never stored, yet each is removed, in this fixed order.
  EXPECT_EQ(f.storage.calls, (QStringList{u"remove:veverized.masterKey"_s, u"remove:veverized.pendingMasterKey"_s,
                                          u"remove:veverized.sessionToken"_s, u"remove:veverized.sessionUser"_s}));
  // Another program puts them back: the vault still knows they are gone.
  f.storage.entries.insert(u"veverized.masterKey"_s, base64Of(32));
  f.storage.entries.insert(u"veverized.sessionToken"_s, u"t"_s);
  f.storage.entries.insert(u"veverized.sessionUser"_s, uR"({"id":"u","email":"e"})"_s);
  EXPECT_EQ(resultOf(f.vault.readMasterKey()), std::nullopt);
  EXPECT_EQ(resultOf(f.vault.readSessionToken()), std::nullopt);
  EXPECT_EQ(resultOf(f.vault.readSessionUser()), std::nullopt);
  // No read at all: clearing marked the three caches as loaded, so the entries put back above go
  // unnoticed.
  EXPECT_EQ(f.storage.reads, 0);
}

// Readers that overlap the first keyring read share its answer instead of taking the
// empty cache.
TEST(KeyVault, OverlappingReadsShareThePendingAnswer) {
  VaultFixture f;
  f.storage.entries.insert(u"veverized.sessionToken"_s, u"tok"_s);
  f.storage.hold = true;
  QFuture<std::optional<QString>> first = f.vault.readSessionToken();
  QFuture<std::optional<QString>> second = f.vault.readSessionToken();
  settleEvents();
  // Had the second reader taken the still-empty cache, it would be finished by now with none.
  EXPECT_FALSE(second.isFinished());
  f.storage.release();
  EXPECT_EQ(resultOf(first), u"tok"_s);
  EXPECT_EQ(resultOf(second), u"tok"_s);
  EXPECT_EQ(f.storage.reads, 1);
}

TEST(KeyVault, WriteDuringAPendingReadWins) {
  VaultFixture f;
  f.storage.entries.insert(u"veverized.sessionToken"_s, u"old"_s);
  f.storage.hold = true;
  QFuture<std::optional<QString>> reading = f.vault.readSessionToken();
  (void)f.vault.writeSessionToken(u"new"_s);
  f.storage.release();
  f.storage.hold = false;
  f.storage.release();
  // Even the future obtained before the write gives the new token: when the held answer arrives,
  // the cache is already loaded and its value is returned instead.
  EXPECT_EQ(resultOf(reading), u"new"_s);
  EXPECT_EQ(resultOf(f.vault.readSessionToken()), u"new"_s);
}

TEST(KeyVault, KeepsSecretsInMemoryOnceTheKeyringFails) {
  VaultFixture f;
  waitFor(f.vault.writeSessionToken(u"tok"_s));
  // The master key isn't cached yet, so this read reaches the failing storage and makes the state
  // unavailable.
  f.storage.failAll = true;
  (void)resultOf(f.vault.readMasterKey());
  EXPECT_FALSE(f.state.available());
  // The earlier write filled the token's cache, so the failure doesn't touch it.
  EXPECT_EQ(resultOf(f.vault.readSessionToken()), u"tok"_s);
}

}  // namespace
}  // namespace tuvo
