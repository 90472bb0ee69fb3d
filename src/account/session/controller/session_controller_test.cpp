#include "account/crypto/recovery_key.h"
#include "account/session/controller/session_controller.h"
#include "sync/records/record_sync.h"
#include "testing/account/session_device.h"
#include "testing/fake_clock.h"
#include "testing/stand_in/stand_in_server.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tuvo;
using namespace tuvo::testing;
using session::AccountState;

namespace {

const QString kAnn = QStringLiteral("ann@example.org");
const QString kPass = QStringLiteral("correct horse battery staple");

class SessionTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(server.listen()); }

  struct Slot {
    QTemporaryDir dir;
    MemorySecureStorage keyring;
  };

  std::unique_ptr<SessionDevice> device(Slot &slot, Scheduler *scheduler = nullptr) {
    auto d = std::make_unique<SessionDevice>(slot.dir.path(), slot.keyring, server.baseUrl(), scheduler);
    d->restore();
    return d;
  }

  // Sign-in, name and keys on a fresh device; gives the recovery key text.
  QString readyFirstDevice(SessionDevice &d) {
    d.signIn(server.service(), kAnn);
    EXPECT_EQ(d.state(), AccountState::needsProfile);
    EXPECT_TRUE(awaitTask(d.controller->updateProfileName(std::nullopt, QStringLiteral("Ann Lee"), false)));
    EXPECT_EQ(d.state(), AccountState::needsPassphrase);
    const std::optional<QByteArray> recovery = awaitTask(d.controller->createKeys(kPass));
    EXPECT_TRUE(recovery.has_value());
    EXPECT_EQ(d.state(), AccountState::ready);
    return recovery ? crypto::formatRecoveryKey(*recovery) : QString();
  }

  standin::StandInServer server;
  Slot a, b, c;
};

TEST_F(SessionTest, FirstDeviceSetsUpKeysAndOthersUnlock) {
  auto devA = device(a);
  EXPECT_EQ(devA->state(), AccountState::signedOut);
  const QString recovery = readyFirstDevice(*devA);
  ASSERT_FALSE(recovery.isEmpty());
  ASSERT_NE(devA->controller->engine(), nullptr);
  ASSERT_NE(devA->controller->recordSync(), nullptr);
  // The recovery key waits to be confirmed saved.
  EXPECT_TRUE(devA->controller->recoveryUnsaved());
  devA->controller->firstRecoveryKeySaved();
  EXPECT_FALSE(devA->controller->recoveryUnsaved());

  auto devB = device(b);
  devB->signIn(server.service(), kAnn);
  EXPECT_EQ(devB->state(), AccountState::locked);
  EXPECT_FALSE(awaitTask(devB->controller->unlockWithPassphrase(QStringLiteral("wrong one"))));
  EXPECT_EQ(devB->state(), AccountState::locked);
  EXPECT_FALSE(devB->controller->matchedOldKey());
  EXPECT_TRUE(awaitTask(devB->controller->unlockWithPassphrase(kPass)));
  EXPECT_EQ(devB->state(), AccountState::ready);
  ASSERT_TRUE(b.keyring.entries.contains(QStringLiteral("veverized.masterKey")));

  // The key itself never reached the service.
  const QByteArray stored = b.keyring.entries.value(QStringLiteral("veverized.masterKey")).toUtf8();
  ASSERT_FALSE(stored.isEmpty());
  for (const auto &request : server.service().requestLog()) {
    EXPECT_FALSE(request.body.contains(stored)) << request.path.toStdString();
    EXPECT_FALSE(request.body.contains(kPass.toUtf8())) << request.path.toStdString();
  }

  // The recovery key shown on A unlocks a third device; a text that does not parse asks nothing.
  auto devC = device(c);
  devC->signIn(server.service(), kAnn);
  EXPECT_EQ(devC->state(), AccountState::locked);
  const qsizetype before = server.service().requestLog().size();
  EXPECT_FALSE(awaitTask(devC->controller->unlockWithRecoveryKey(QStringLiteral("not a key"))));
  EXPECT_EQ(server.service().requestLog().size(), before);
  EXPECT_TRUE(awaitTask(devC->controller->unlockWithRecoveryKey(recovery)));
  EXPECT_EQ(devC->state(), AccountState::ready);
}

TEST_F(SessionTest, RestartWithTheServiceDownRunsOfflineThenEndsOnTwoRejections) {
  {
    auto devA = device(a);
    readyFirstDevice(*devA);
  }
  const quint16 port = quint16(server.baseUrl().port());
  server.close();
  {
    auto devA = device(a);
    EXPECT_EQ(devA->state(), AccountState::ready);
    ASSERT_NE(devA->controller->engine(), nullptr);
    EXPECT_EQ(devA->controller->engine()->status(), sync::SyncStatus::offline);
  }
  ASSERT_TRUE(server.listen(port));
  auto devA = device(a);
  EXPECT_EQ(devA->state(), AccountState::ready);
  devA->notes->createNote(QStringLiteral("kept"));

  // The service forgets the session: two rejected checks end it, notes stay.
  standin::Failure rejected;
  rejected.path = QStringLiteral("api/auth/get-session");
  rejected.status = 401;
  rejected.body = json::Object{{u"code"_qs, u"UNAUTHORIZED"_qs}};
  rejected.count = 2;
  server.service().injectFailure(rejected);
  awaitTask(devA->controller->verifySession());
  EXPECT_EQ(devA->state(), AccountState::signedOut);
  EXPECT_EQ(devA->controller->signedOutMessage(), session::kSessionEndedMessage.toString());
  EXPECT_EQ(devA->controller->engine(), nullptr);
  EXPECT_EQ(devA->notes->notes().size(), 1);
  EXPECT_FALSE(a.keyring.entries.contains(QStringLiteral("veverized.masterKey")));
  EXPECT_TRUE(a.keyring.entries.contains(QStringLiteral("veverized.sessionUser")));
}

TEST_F(SessionTest, UnlockingTwiceLeavesOneSetOfServices) {
  {
    auto devA = device(a);
    readyFirstDevice(*devA);
  }
  auto devB = device(b);
  devB->signIn(server.service(), kAnn);
  ASSERT_TRUE(awaitTask(devB->controller->unlockWithPassphrase(kPass)));
  const int listenersOnce = devB->controller->recordSync()->storeListeners();
  ASSERT_TRUE(awaitTask(devB->controller->unlockWithPassphrase(kPass)));
  EXPECT_EQ(devB->controller->servicesBuilt(), 2);
  EXPECT_EQ(devB->controller->recordSync()->storeListeners(), listenersOnce);
  EXPECT_TRUE(devB->tasks->hasSyncHook());
  awaitTask(devB->controller->signOut());
  EXPECT_EQ(devB->state(), AccountState::signedOut);
  EXPECT_FALSE(devB->tasks->hasSyncHook());
  EXPECT_TRUE(b.keyring.entries.isEmpty());
  EXPECT_TRUE(devB->file->get(u"spaces.v1").isNull());
}

TEST_F(SessionTest, AccountSettingsBelongToTheirAccount) {
  auto devA = device(a);
  readyFirstDevice(*devA);
  devA->controller->writeAccountSetting(QStringLiteral("keys.recoveryNudged.v1"), json::Value(true));
  EXPECT_TRUE(devA->controller->readAccountSetting(QStringLiteral("keys.recoveryNudged.v1")).has_value());
  awaitTask(devA->controller->signOut());
  EXPECT_FALSE(devA->controller->readAccountSetting(QStringLiteral("keys.recoveryNudged.v1")).has_value());
}

TEST_F(SessionTest, SignInAnswersThatDoNotSignInStaySignedOut) {
  auto devA = device(a);
  awaitTask(devA->controller->signInWithCode(QStringLiteral("000000"), kAnn));
  EXPECT_EQ(devA->state(), AccountState::signedOut);
  EXPECT_TRUE(devA->controller->errorMessage().has_value());
}

TEST_F(SessionTest, NotesKeptForAnotherAccountReachIt) {
  {
    auto devA = device(a);
    readyFirstDevice(*devA);
    devA->notes->createNote(QStringLiteral("from the first account"));
    awaitTask(devA->controller->signOut());
    // The sign-out forgot the progress; a device that kept another account's state is made
    // by naming that account again.
    devA->syncState->switchAccount(QStringLiteral("someone-else"));
    devA->syncState->save();
  }
  auto devA = device(a);
  devA->signIn(server.service(), QStringLiteral("bo@example.org"));
  EXPECT_EQ(devA->state(), AccountState::needsProfile);
  awaitTask(devA->controller->updateProfileName(std::nullopt, QStringLiteral("Bo"), false));
  EXPECT_EQ(devA->state(), AccountState::needsAccountDecision);
  awaitTask(devA->controller->decideLocalNotes(true));
  EXPECT_EQ(devA->state(), AccountState::needsPassphrase);
  ASSERT_TRUE(awaitTask(devA->controller->createKeys(kPass)).has_value());
  EXPECT_EQ(devA->state(), AccountState::ready);
  // Reaches the server as a note of the new account's personal space.
  waitFor(devA->controller->engine()->start());
  bool pushed = false;
  for (const auto &request : server.service().requestLog())
    pushed = pushed || (request.path == u"sync/ops" && request.method == "POST");
  EXPECT_TRUE(pushed);
}

TEST(SessionRules, ProfileNames) {
  const QString fifty = QString(49, u'a') + QString::fromUcs4(U"\U0001F600");
  const QString fiftyOne = QString(50, u'a') + QString::fromUcs4(U"\U0001F600");
  struct Case {
    QString name;
    bool valid;
  } cases[] = {
      {fifty, true},  {fiftyOne, false}, {QStringLiteral("  Ann  "), true}, {QStringLiteral("Ann\tLee"), false},
      {QStringLiteral("   "), false}, {QStringLiteral("a\u007f"), false},
  };
  EXPECT_GT(fifty.size(), 50);
  for (const Case &c : cases) EXPECT_EQ(session::validProfileName(c.name).has_value(), c.valid) << c.name.toStdString();
}

TEST(SessionRules, KeyRetryDelays) {
  const int expected[] = {5, 10, 20, 40, 80, 160, 320, 320, 320};
  for (int n = 0; n < 9; ++n) EXPECT_EQ(session::keyRetryDelay(n).count(), expected[n]) << n;
}

}  // namespace
