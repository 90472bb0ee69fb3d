/*
 * Exercises the state behind the PIN dialogs without any widgets: the set-up rules, the text for
 * the time left, and PIN entry with its tries, lock-out and countdown. EntryFixture joins a real
 * attempts object on in-memory storage to a fake clock and scheduler, so a test moves time by
 * hand. It counts rebuilds and keeps the closing answer, which stand in for what a dialog would
 * do.
 */
#include "account/hidden/hidden_notes_attempts.h"
#include "account/hidden/hidden_pin_states.h"
#include "account/hidden/lock_secure_store.h"
#include "account/session/keyring_warning.h"
#include "testing/account/memory_secure_storage.h"
#include "testing/fake_clock.h"
#include "testing/wait_for.h"

#include <QPromise>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo {
namespace {

TEST(HiddenPinSetupState, AcceptsTwoEqualFourDigitEntriesOnly) {
  struct Case {
    QString pin, confirm;
    std::optional<QString> result;
    QString error;
  };
  // The first row has equal fields, so it shows that length is judged before equality. The second
  // swaps two digits, which keeps the length right.
  const QList<Case> cases{
      {u"123"_s, u"123"_s, std::nullopt, u"Enter four digits."_s},
      {u"1234"_s, u"1243"_s, std::nullopt, u"The PINs do not match."_s},
      {u"1234"_s, u"1234"_s, u"1234"_s, {}},
  };
  for (const Case &c : cases) {
    HiddenPinSetupState state(false);
    state.pin = c.pin;
    state.confirmPin = c.confirm;
    EXPECT_EQ(state.submit(), c.result);
    EXPECT_EQ(state.error().value_or(QString()), c.error);
  }
  EXPECT_EQ(acceptPinInput(u"1a2b3456"_s), u"1234"_s);  // no letters, no fifth digit
  EXPECT_EQ(HiddenPinSetupState(true).title(), u"Change Hidden Notes PIN"_s);
  EXPECT_EQ(HiddenPinSetupState(false).mainLabel(), u"Create PIN"_s);
}

TEST(HiddenPinUnlockState, ShowsTheTimeLeftInSecondsThenMinutes) {
  // The values sit on the edges: 60 s is the last shown in seconds and 61 s the first in minutes.
  // 14 min 30 s and 1 ms show the rounding up.
  const QList<std::pair<std::chrono::milliseconds, QString>> cases{
      {14min + 30s, u"15 min"_s}, {61s, u"2 min"_s}, {60s, u"60 s"_s}, {29'001ms, u"30 s"_s}, {1ms, u"1 s"_s}};
  for (const auto &[left, text] : cases) EXPECT_EQ(lockoutLeftText(left), text);
}

// The state is declared last and so destroyed first, while the counters and the check its
// callbacks use still exist.
struct EntryFixture {
  MemorySecureStorage storage;
  KeyringWarning keyring;
  testing::FakeClock clock;
  testing::FakeScheduler scheduler{clock};
  LockSecureStore store{storage, keyring};
  HiddenNotesAttempts attempts{store, clock};
  int rebuilds = 0;
  std::optional<bool> closedWith;
  std::function<QFuture<bool>(QString)> check = [](const QString &pin) {
    return QtFuture::makeReadyFuture(pin == u"1234");
  };
  // The check goes through a lambda that looks up the field at call time, so a test can replace it
  // after the state has been built.
  std::unique_ptr<HiddenPinUnlockState> state = std::make_unique<HiddenPinUnlockState>(
      attempts, [this](QString pin) { return check(pin); }, scheduler, [this] { ++rebuilds; },
      [this](bool right) { closedWith = right; });

  // A refused press never sets checking, so the wait ends at once. For a real check it ends after
  // the try has been recorded and the state updated.
  void enter(const QString &pin) {
    state->pin = pin;
    state->submit();
    waitUntil([this] { return !state->checking(); });
  }
};

TEST(HiddenPinUnlockState, ShortEntriesCountNoTry) {
  EntryFixture f;
  f.enter(u"123"_s);
  EXPECT_EQ(f.state->messageLine(), u"Enter your four-digit PIN."_s);
  // No write means that the short entry never reached the attempts, so it cannot bring a lock-out
  // nearer.
  EXPECT_EQ(f.storage.writes, 0);
  f.enter(u"1234"_s);
  EXPECT_EQ(f.closedWith, true);
}

TEST(HiddenPinUnlockState, TheFifthWrongPinLocksTheEntryAndCountsDown) {
  EntryFixture f;
  f.state->open();
  // Four wrong tries stay below the limit: the plain error shows and no countdown runs. The fifth
  // starts the lock-out of 30 s.
  for (int i = 0; i < 4; ++i) f.enter(u"0000"_s);
  EXPECT_EQ(f.state->messageLine(), u"That PIN is not correct."_s);
  EXPECT_FALSE(f.state->countdownRunning());
  f.enter(u"0000"_s);
  EXPECT_TRUE(f.state->pin.isEmpty());
  EXPECT_EQ(f.state->messageLine(), u"Too many tries. Try again in 30 s."_s);
  EXPECT_FALSE(f.state->fieldEnabled());
  EXPECT_FALSE(f.state->unlockEnabled());
  EXPECT_TRUE(f.state->countdownRunning());
  // The right PIN is used so that a check, had one run, would have closed the dialog.
  f.state->pin = u"1234"_s;
  f.state->submit();  // nothing is checked during a lock-out
  EXPECT_FALSE(f.state->checking());
  const int before = f.rebuilds;
  f.scheduler.advance(1s);
  EXPECT_EQ(f.rebuilds, before + 1);
  EXPECT_EQ(f.state->messageLine(), u"Too many tries. Try again in 29 s."_s);
  // One second and then 29 make up the full 30. With nothing left, that tick stops the timer,
  // clears the old error and opens the field.
  f.scheduler.advance(29s);
  EXPECT_EQ(f.state->messageLine(), QString());
  EXPECT_TRUE(f.state->fieldEnabled());
  EXPECT_FALSE(f.state->countdownRunning());
}

TEST(HiddenPinUnlockState, ALockoutRunningAtOpeningShowsAtOnceAndClosingStopsTheCountdown) {
  EntryFixture f;
  // Plants a lock-out that ends 20000 ms after the fake clock's present time, as if left by an
  // earlier run. load must finish before open, which looks at the attempts just once.
  f.storage.entries.insert(u"veverized.hiddenNotesAttempts"_s,
                           uR"({"wrong":0,"lockouts":1,"until":)"_s + QString::number(f.clock.now().toMillis() + 20000) +
                               u"}"_s);
  waitFor(f.attempts.load());
  f.state->open();
  EXPECT_EQ(f.state->messageLine(), u"Too many tries. Try again in 20 s."_s);
  EXPECT_TRUE(f.state->countdownRunning());
  f.state->closed();
  const int before = f.rebuilds;
  f.scheduler.advance(5s);
  EXPECT_EQ(f.rebuilds, before);  // no tick after closing
}

TEST(HiddenPinUnlockState, WhileACheckRunsTheButtonsWaitAndAClosedDialogStillRecordsIt) {
  EntryFixture f;
  QPromise<bool> slow;
  slow.start();
  // The check stays open until the test finishes the promise, so the busy state can be looked at
  // in between.
  f.check = [&slow](const QString &) { return slow.future(); };
  f.state->pin = u"0000"_s;
  f.state->submit();
  EXPECT_TRUE(f.state->checking());
  EXPECT_FALSE(f.state->cancelEnabled());
  EXPECT_FALSE(f.state->unlockEnabled());
  EXPECT_EQ(f.state->unlockLabel(), u"Checking…"_s);
  f.state.reset();  // the dialog goes away
  slow.addResult(false);
  slow.finish();
  // The try is recorded although the state that asked for it no longer exists, so closing the
  // dialog cannot save a person from a counted try.
  waitUntil([&f] { return f.attempts.wrong() == 1; });
  // Gives a late callback its chance to run, so that the missing closing answer below means
  // something.
  settleEvents();
  EXPECT_EQ(f.closedWith, std::nullopt);
  EXPECT_EQ(f.storage.entries.value(u"veverized.hiddenNotesAttempts"_s), uR"({"wrong":1,"lockouts":0})"_s);
}

}  // namespace
}  // namespace tuvo
