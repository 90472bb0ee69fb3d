// The sync banner, the sharing gate and the recovery nudge over a fake session.
#include "testing/home/home_fixture.h"

namespace tuvo::testing {
namespace {

// Tests write the fields directly and the workspace reads them through the overrides, so a change
// counts from the next question on. Requests to open something are only written to opened, in
// order.
class FakeSession final : public HomeSession {
public:
  AccountState state = AccountState::ready;
  SyncStatus status = SyncStatus::idle;
  bool ended = false;
  // The answer to sharingReady. It is separate from state, so a test can have a ready account
  // without sharing, or sharing without a ready account.
  bool spaces = false;
  bool recoveryKey = false;
  // Kept per account: switching account makes a nudge possible again, and switching back does not.
  QSet<QString> nudgedAccounts;
  QString account = "ann";
  QStringList opened;  // what the session was asked to open
  std::function<void()> notify;

  AccountState accountState() const override { return state; }
  bool sessionEnded() const override { return ended; }
  SyncStatus syncStatus() const override { return status; }
  bool sharingReady() const override { return spaces; }
  bool shouldNudgeRecovery() const override {
    return state == AccountState::ready && !recoveryKey && !nudgedAccounts.contains(account);
  }
  void setRecoveryNudged() override {
    // The account goes in before notify runs, because notify calls recoveryNudge again and
    // shouldNudgeRecovery must already be false by then.
    nudgedAccounts.insert(account);
    if (notify) notify();  // as the session does when a setting changes
  }
  void openRecoveryKeyFlow() override { opened.append("recovery"); }
  void openShareDialog(const QString &noteId) override { opened.append("share " + noteId); }
  void openAccountSettings(const QString &message) override { opened.append("account: " + message); }
};

class AccountNoticesTest : public HomeFixture {
protected:
  FakeSession session;
  bool typing = false;
  bool covered = false;

  // Notes a test needs at start must be in the library before this call. The typing and covered
  // flags are read through functions, so a test can flip them later.
  void startWithSession() {
    HomePorts ports{&library, &settings, &recorder, &editors, &toasts, &dialogs, &lock, &calendar, &scheduler, &days};
    ports.session = &session;
    ports.typingInTextInput = [this] { return typing; };
    ports.pageCovered = [this] { return covered; };
    home = std::make_unique<HomeWorkspace>(ports, storage, QString(), LaunchIntent{});
    // Set only once home exists, since the function calls into it, and before start, so a change
    // during start is passed on too.
    session.notify = [this] { home->recoveryNudge(); };
    home->start();
    frame();
  }
  // Matches the exact wording, so other toasts do not count; if the app's text changes, this one
  // must change with it.
  [[nodiscard]] int nudges() const {
    int n = 0;
    for (const HomeToast &t : toasts.shown) {
      if (t.text == "Add a recovery key, so a forgotten passphrase never locks you out.") ++n;
    }
    return n;
  }
};

// The ended flag matters only for signedOut: syncing stays silent with it set, and failed keeps
// its own text.
TEST(SyncBannerTest, OneBannerPerStatus) {
  struct Case {
    SyncStatus status;
    bool ended;
    const char *title;  // empty: no banner
    const char *text;
  };
  const Case cases[] = {
      {SyncStatus::idle, false, "", ""},
      {SyncStatus::syncing, true, "", ""},
      {SyncStatus::signedOut, false, "", ""},  // signed out by choice
      {SyncStatus::signedOut, true, "Signed out", "Saved on this device. Sign in again to keep syncing."},
      {SyncStatus::offline, false, "Offline", "Saved on this device. It syncs once you are back online."},
      {SyncStatus::keysChanged, false, "Not syncing",
       "Saved on this device. It syncs once you enter your new passphrase."},
      {SyncStatus::locked, false, "Not syncing",
       "Saved on this device. It syncs once you unlock your notes in Account & sync."},
      {SyncStatus::outdated, false, "Not syncing", "Saved on this device. It syncs once you update Tuvo Notes."},
      {SyncStatus::failed, true, "Sync failed", "Saved on this device. Open Account & sync to see what went wrong."},
  };
  for (const Case &c : cases) {
    // All rows share the same checks, so the trace tells which status failed.
    SCOPED_TRACE(int(c.status));
    const std::optional<SyncBanner> banner = syncBannerText(c.status, c.ended);
    if (QString(c.title).isEmpty()) {
      EXPECT_FALSE(banner.has_value());
      continue;
    }
    // Stops the test here if there is no banner, as the lines below read its value.
    ASSERT_TRUE(banner.has_value());
    EXPECT_EQ(banner->title, c.title);
    EXPECT_EQ(banner->text, c.text);
    EXPECT_EQ(banner->icon, "cloudOff");
  }
}

// A ready account has a reason too, because sharing can be unavailable while the account itself is
// ready.
TEST(ShareBlockerTest, OneReasonPerAccountState) {
  const std::pair<AccountState, const char *> cases[] = {
      {AccountState::needsProfile, "Choose your name first to share this note"},
      {AccountState::needsPassphrase, "Choose a passphrase first to share this note"},
      {AccountState::locked, "Unlock first to share this note"},
      {AccountState::keysChanged, "Unlock first to share this note"},
      {AccountState::needsAccountDecision, "Finish signing in first to share this note"},
      {AccountState::restoring, "Sign in first to share this note"},
      {AccountState::signedOut, "Sign in first to share this note"},
      {AccountState::ready, "Sign in first to share this note"},
  };
  for (const auto &[state, text] : cases) EXPECT_EQ(shareBlocker(state), text) << int(state);
}

// Nothing is notified between the steps, so the banner must be worked out from the session at each
// call.
TEST_F(AccountNoticesTest, TheWorkspaceBannerFollowsTheSession) {
  startWithSession();
  EXPECT_FALSE(home->syncBanner().has_value());
  session.status = SyncStatus::offline;
  ASSERT_TRUE(home->syncBanner().has_value());
  EXPECT_EQ(home->syncBanner()->title, "Offline");
  session.state = AccountState::signedOut;
  session.status = SyncStatus::signedOut;
  EXPECT_FALSE(home->syncBanner().has_value());  // signed out by choice
  session.ended = true;
  session.status = SyncStatus::failed;
  ASSERT_TRUE(home->syncBanner().has_value());
  // The status alone would give "Sync failed", as the table above shows; the signed-out account
  // state wins over it.
  EXPECT_EQ(home->syncBanner()->title, "Signed out");
}

// The state stays needsProfile throughout, so the second call for "a" shows that sharingReady
// alone opens the dialog. The exact list also proves that the archived, hidden and unknown notes
// opened nothing, not even the settings.
TEST_F(AccountNoticesTest, SharingOpensTheDialogOrSettingsWithTheReason) {
  library.notes["b"].archived = true;
  library.notes["c"].hidden = true;
  startWithSession();
  session.state = AccountState::needsProfile;
  home->shareNote("a");
  home->shareNote("b");  // archived: nothing
  home->shareNote("c");  // hidden: nothing
  home->shareNote("gone");
  session.spaces = true;
  home->shareNote("a");
  EXPECT_EQ(session.opened, (QStringList{"account: Choose your name first to share this note", "share a"}));
}

TEST_F(AccountNoticesTest, TheRecoveryNudgeComesOnceAMinuteAfterStartAndNeverOverADialogOrTyping) {
  startWithSession();
  home->recoveryNudge();
  EXPECT_EQ(nudges(), 0);  // too early
  clock.advance(std::chrono::seconds(59));
  home->recoveryNudge();
  EXPECT_EQ(nudges(), 0);
  // Exactly 60 seconds is enough, but time alone shows nothing: neither flag is set here, and the
  // next count is still 0. The nudge needs a call to recoveryNudge.
  clock.advance(std::chrono::seconds(1));

  covered = true;
  home->recoveryNudge();
  // Cleared before typing is set, so each obstacle is tried by itself.
  covered = false;
  typing = true;
  home->recoveryNudge();
  EXPECT_EQ(nudges(), 0);
  EXPECT_TRUE(session.nudgedAccounts.isEmpty());  // waits for a later change
  typing = false;

  home->recoveryNudge();
  ASSERT_EQ(nudges(), 1);
  // The account is marked when the toast is shown, before its action has run, so ignoring the
  // toast also uses up the nudge.
  EXPECT_EQ(session.nudgedAccounts, QSet<QString>{"ann"});
  EXPECT_EQ(toasts.shown.last().actionLabel, "Set up");
  toasts.shown.last().action();
  EXPECT_EQ(session.opened, QStringList{"recovery"});
  home->recoveryNudge();
  EXPECT_EQ(nudges(), 1);  // once per account

  // Another account on this device is nudged once too; a key bundle with a recovery key never.
  session.account = "bob";
  home->recoveryNudge();
  // One toast for "ann" and one for "bob"; the second account does not wait another minute.
  EXPECT_EQ(nudges(), 2);
  session.account = "cy";
  // This account is ready and not yet nudged, so the recovery key is the only thing that holds the
  // toast back.
  session.recoveryKey = true;
  home->recoveryNudge();
  EXPECT_EQ(nudges(), 2);
}

}  // namespace
}  // namespace tuvo::testing
