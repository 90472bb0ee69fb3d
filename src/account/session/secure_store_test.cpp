/*
 * Runs SecureStore over an in-memory storage whose failures can be switched on for one name or for
 * all calls. The cases cover a plain round trip, a single refused write and the shut-off after a
 * first failure. They build their own KeyringWarning instead of using the process-wide instance,
 * because a state once turned off has no way back and would carry over into the next case.
 */
#include "account/session/keyring_warning.h"
#include "account/session/secure_store.h"
#include "testing/account/log_capture.h"
#include "testing/account/memory_secure_storage.h"
#include "testing/wait_for.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

TEST(SecureStore, ReadsWritesAndDeletesEntries) {
  MemorySecureStorage storage;
  KeyringWarning state;
  SecureStore store(storage, state);
  EXPECT_EQ(resultOf(store.read(u"a"_s)), std::nullopt);  // absent is no failure
  EXPECT_TRUE(resultOf(store.write(u"a"_s, u"one"_s)));
  // A second store over the same storage finds the entry, as a store holds no copy of its own.
  SecureStore other(storage, state);
  EXPECT_EQ(resultOf(other.read(u"a"_s)), u"one"_s);
  waitFor(other.remove(u"a"_s));
  EXPECT_EQ(resultOf(store.read(u"a"_s)), std::nullopt);
  EXPECT_TRUE(state.available());
  EXPECT_FALSE(state.warned());
}

TEST(SecureStore, AWriteTheKeyringRefusesReportsItWasNotKept) {
  MemorySecureStorage storage;
  storage.failWritesOf.insert(u"k"_s);
  KeyringWarning state;
  SecureStore store(storage, state);
  EXPECT_FALSE(resultOf(store.write(u"k"_s, u"secret-value"_s)));
  EXPECT_FALSE(storage.entries.contains(u"k"_s));
}

// Each first failure turns the keyring off for every store of the process and warns once.
TEST(SecureStore, FirstFailureTurnsTheKeyringOff) {
  struct Case {
    const char *name;
    // Every operation is brought to QFuture<void> so that one loop can wait for a read, a write or
    // a removal; the loop checks only what the failure leaves behind.
    std::function<QFuture<void>(SecureStore &)> fail;
    QString line;
  };
  const QList<Case> cases{
      {"read", [](SecureStore &s) { return s.read(u"k"_s).then([](std::optional<QString>) {}); },
       u"VeveRized: keystore unreadable (k): keyring gone"_s},
      {"write", [](SecureStore &s) { return QFuture<void>(s.write(u"k"_s, u"secret-value"_s)); },
       u"VeveRized: keystore not writable (k): keyring gone"_s},
      {"delete", [](SecureStore &s) { return s.remove(u"k"_s); },
       u"VeveRized: keystore not clearable (k): keyring gone"_s},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    MemorySecureStorage storage;
    // Put in past the store, so that the later empty read can only come from the switched-off
    // state and not from a missing entry.
    storage.entries.insert(u"other"_s, u"kept"_s);
    storage.failAll = true;
    KeyringWarning state;
    SecureStore store(storage, state);
    SecureStore second(storage, state);
    LogCapture log;
    waitFor(c.fail(store));
    EXPECT_FALSE(state.available());
    EXPECT_EQ(log.count(c.line), 1);
    EXPECT_EQ(log.count(u"keyring is not running"_s), 1);
    EXPECT_FALSE(log.joined().contains(u"secret-value"_s));

    // The storage works again from here, yet the state stays off: the refusals below come from the
    // store's own check.
    storage.failAll = false;
    const int before = storage.reads + storage.writes;
    EXPECT_EQ(resultOf(second.read(u"other"_s)), std::nullopt);
    EXPECT_FALSE(resultOf(second.write(u"other"_s, u"new"_s)));  // not kept, and it says so
    EXPECT_EQ(storage.reads + storage.writes, before);  // neither reached the keyring
    EXPECT_EQ(storage.entries.value(u"other"_s), u"kept"_s);
    const int removes = storage.removes;
    waitFor(second.remove(u"other"_s));
    EXPECT_EQ(storage.removes, removes + 1);  // deletions are still tried
    // This removal reaches the storage and fails a second time, but the warning count stays at 1.
    storage.failAll = true;
    waitFor(second.remove(u"other"_s));
    EXPECT_EQ(log.count(u"keyring is not running"_s), 1);
  }
}

}  // namespace
}  // namespace tuvo
