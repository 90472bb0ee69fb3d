/*
 * Checks the wrong-PIN counter against an in-memory keyring and a clock moved by hand. The tests
 * work on fresh AttemptsFixture objects, set up the stored text, the time or the failures they
 * need, drive the counter, and compare the lock-out left and often the exact JSON in storage. They
 * cover growing lock-outs, odd records, failing writes and PINs counted before a read succeeds.
 */
#include "account/hidden/hidden_notes_attempts.h"
#include "account/hidden/lock_secure_store.h"
#include "account/session/keyring_warning.h"
#include "core/json/json.h"
#include "testing/account/memory_secure_storage.h"
#include "testing/fake_clock.h"
#include "testing/wait_for.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo {
namespace {

const QString kAttemptsName = u"veverized.hiddenNotesAttempts"_s;

// Members are built in the order they are declared, and the later ones refer to the earlier ones:
// store needs storage and state, attempts needs store and clock. Keep that order.
struct AttemptsFixture {
  MemorySecureStorage storage;
  KeyringWarning state;
  testing::FakeClock clock;
  LockSecureStore store{storage, state};
  HiddenNotesAttempts attempts{store, clock};

  void wrongTimes(int n) {
    // Each result is waited for before the next, so the record in storage is up to date when this
    // returns.
    for (int i = 0; i < n; ++i) waitFor(attempts.recordResult(false));
  }
  [[nodiscard]] QString stored() const { return storage.entries.value(kAttemptsName); }
  [[nodiscard]] QString expected(int wrong, int lockouts, std::optional<Instant> until) const {
    json::Object obj{{u"wrong"_s, wrong}, {u"lockouts"_s, lockouts}};
    if (until) obj.insert(u"until"_s, until->toMillis());
    return json::encode(obj);
  }
};

TEST(HiddenNotesAttempts, EveryFifthWrongPinLocksLongerUntilARightOne) {
  AttemptsFixture f;
  f.clock.set(Instant::fromMicros(1'700'000'000'123'456));  // until keeps whole milliseconds
  // The last step is listed twice to show that a fifth lock-out stays at 15 minutes.
  const QList<std::chrono::milliseconds> steps{30s, 60s, 5min, 15min, 15min};
  for (int i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    f.wrongTimes(4);
    EXPECT_EQ(f.attempts.remainingLockout(), 0ms);
    f.wrongTimes(1);
    const Instant until = f.clock.now() + steps[i];
    EXPECT_EQ(f.stored(), f.expected(0, i + 1, until));
    // Only the stored text loses the microseconds; the end in memory keeps them, so the full step
    // is left.
    EXPECT_EQ(f.attempts.remainingLockout(), steps[i]);
    // Moves the clock exactly to the end, where nothing is left and the lock-out is over.
    f.clock.advance(steps[i]);
    EXPECT_EQ(f.attempts.remainingLockout(), 0ms);
  }
  waitFor(f.attempts.recordResult(true));
  EXPECT_EQ(f.stored(), uR"({"wrong":0,"lockouts":0})"_s);
  f.wrongTimes(5);
  EXPECT_EQ(f.attempts.remainingLockout(), 30s);
}

TEST(HiddenNotesAttempts, ReadsStoredRecordsTolerantly) {
  const qint64 nowMs = 1'700'000'000'000;
  struct Case {
    QString text;
    bool loaded;
    int wrong;
    int lockouts;
    std::chrono::milliseconds remaining;
  };
  // A count of 7 is reduced to 2, and an end without lock-outs is ignored. The end a day ahead is
  // pulled in to the 30 s of a first lock-out, while 20 s is within the 60 s of a second and
  // stays. A value of the wrong type counts as zero. Broken text and an end out of range leave the
  // record unread.
  const QList<Case> cases{
      {uR"({"wrong":7,"lockouts":0})"_s, true, 2, 0, 0ms},
      {uR"({"wrong":3,"lockouts":-1,"until":1700000010000})"_s, true, 3, 0, 0ms},
      {uR"({"wrong":0,"lockouts":1,"until":1700086400000})"_s, true, 0, 1, 30s},  // a day ahead
      {uR"({"wrong":0,"lockouts":2,"until":1700000020000})"_s, true, 0, 2, 20s},
      {uR"({"wrong":1.5,"lockouts":"2"})"_s, true, 0, 0, 0ms},
      {uR"([1,2])"_s, true, 0, 0, 0ms},
      {u"{broken"_s, false, 0, 0, 0ms},
      {uR"({"wrong":0,"lockouts":1,"until":9000000000000000000})"_s, false, 0, 0, 0ms},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    AttemptsFixture f;
    f.clock.set(Instant::fromMillis(nowMs));
    f.storage.entries.insert(kAttemptsName, c.text);
    waitFor(f.attempts.load());
    EXPECT_EQ(f.attempts.loaded(), c.loaded);
    EXPECT_EQ(f.attempts.wrong(), c.wrong);
    EXPECT_EQ(f.attempts.lockouts(), c.lockouts);
    EXPECT_EQ(f.attempts.remainingLockout(), c.remaining);
  }
}

TEST(HiddenNotesAttempts, AFailingWriteKeepsTheLockoutForTheRun) {
  AttemptsFixture f;
  f.storage.failWritesOf.insert(kAttemptsName);
  f.wrongTimes(5);
  // The lock-out comes from memory, since the write that should have stored it failed.
  EXPECT_EQ(f.attempts.remainingLockout(), 30s);
  EXPECT_FALSE(f.storage.entries.contains(kAttemptsName));
  EXPECT_TRUE(f.state.available());  // the lock's store never turns the keyring off
}

// A keyring hiccup at the first check must not let a wrong PIN erase a stored lock-out.
TEST(HiddenNotesAttempts, CountsInMemoryUntilTheStoredRecordIsRead) {
  AttemptsFixture f;
  // 50 s is below the 60 s that two lock-outs allow, so remainingLockout() doesn't shorten it.
  const Instant until = f.clock.now() + 50s;
  const QString lockedOut = f.expected(1, 2, until);
  f.storage.entries.insert(kAttemptsName, lockedOut);
  f.storage.failReadsOf.insert(kAttemptsName);
  f.wrongTimes(1);
  EXPECT_FALSE(f.attempts.loaded());
  EXPECT_EQ(f.stored(), lockedOut);  // not overwritten
  EXPECT_EQ(f.attempts.wrong(), 1);

  f.storage.failReadsOf.clear();
  // The merge takes the larger of 1 and 1 wrong and of 0 and 2 lock-outs; this PIN then makes it 2
  // wrong.
  f.wrongTimes(1);  // reads first, keeps the larger record, then counts
  EXPECT_TRUE(f.attempts.loaded());
  EXPECT_EQ(f.attempts.lockouts(), 2);
  EXPECT_EQ(f.stored(), f.expected(2, 2, until));
  EXPECT_EQ(f.attempts.remainingLockout(), 50s);
}

TEST(HiddenNotesAttempts, ARightPinWhileUnreadWinsOverTheStoredRecord) {
  AttemptsFixture f;
  f.storage.entries.insert(kAttemptsName, f.expected(3, 1, std::nullopt));
  f.storage.failReadsOf.insert(kAttemptsName);
  waitFor(f.attempts.recordResult(true));
  f.storage.failReadsOf.clear();
  // No further PIN is needed: load() itself writes the zeros from memory over the stored 3 wrong
  // and 1 lock-out.
  waitFor(f.attempts.load());
  EXPECT_EQ(f.attempts.wrong(), 0);
  EXPECT_EQ(f.stored(), uR"({"wrong":0,"lockouts":0})"_s);
}

TEST(HiddenNotesAttempts, WithoutAKeyringCountsInMemoryOnly) {
  AttemptsFixture f;
  f.state.warnKeyringMissing();
  f.wrongTimes(5);
  EXPECT_EQ(f.attempts.remainingLockout(), 30s);
  // With the keyring marked missing, neither the load nor the five results reach the storage.
  EXPECT_EQ(f.storage.reads + f.storage.writes, 0);
}

}  // namespace
}  // namespace tuvo
