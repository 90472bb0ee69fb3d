#include "account/crypto/recovery_key.h"
#include "account/session/auth_client.h"
#include "account/session/controller/session_controller.h"
#include "account/session/key_vault.h"
#include "account/session/keyring_warning.h"
#include "account/session/secure_storage.h"
#include "account/session/secure_store.h"
#include "model/note_store.h"
#include "sharing/join_request_poller.h"
#include "sharing/sharing_controller.h"
#include "sharing/space_store.h"
#include "model/records/day_tabs_store.h"
#include "model/records/folder_store.h"
#include "model/records/note_day_store.h"
#include "model/records/tag_store.h"
#include "store/json_file_store.h"
#include "sync/client/cloud_service_client.h"
#include "sync/client/sync_api_client.h"
#include "sync/client/sync_socket.h"
#include "sync/records/record_sync.h"
#include "sync/store/doc_record.h"
#include "sync/store/doc_store.h"
#include "sync/store/sync_state.h"
#include "tasks/task_tracker.h"
#include "testing/account/memory_secure_storage.h"
#include "testing/account/private_keyring.h"
#include "testing/session/session_device.h"
#include "testing/fake_clock.h"
#include "testing/stand_in/stand_in_server.h"
#include "testing/voice/await_task.h"
#include "testing/wait_for.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace tuvo;
using namespace tuvo::testing;
using session::AccountState;


namespace {

// Devices that sign in with this address share one account, so the first to do so creates the keys
// with kPass and later ones find themselves locked.
const QString kAnn = QStringLiteral("ann@example.org");
const QString kPass = QStringLiteral("correct horse battery staple");

// Gives each test its own server and three empty slots. Devices are made inside the tests, so a
// test decides when one starts, ends or starts again on the same slot.
class SessionTest : public ::testing::Test {
protected:
  // A fatal failure here keeps the test body from running, so no device is pointed at a server
  // that is not listening.
  void SetUp() override { ASSERT_TRUE(server.listen()); }

  // What survives a device: its folder and its keyring. Making a second device on the same slot is
  // a restart of the app, while another slot is another machine. The device writes into this
  // keyring, so the slot has to outlive it, and tests can look into the entries directly.
  struct Slot {
    QTemporaryDir dir;
    MemorySecureStorage keyring;
  };

  // Makes a device on the slot and restores it before handing it over, so callers can check the
  // state at once: signed out on an empty slot, ready or locked on a used one. The optional hook
  // changes the sync engine's options, for example its socket opener.
  std::unique_ptr<SessionDevice> device(Slot &slot, Scheduler *scheduler = nullptr,
                                        std::function<void(sync::SyncEngineOptions &)> tuneEngine = {}) {
    auto d = std::make_unique<SessionDevice>(slot.dir.path(), slot.keyring, server.baseUrl(), scheduler,
                                             std::move(tuneEngine));
    d->restore();
    return d;
  }

  // Sign-in, name and keys on a fresh device; gives the recovery key text.
  QString readyFirstDevice(SessionDevice &d) {
    // Works for an account that has no name and no keys yet; one that already has keys would end
    // up locked instead of asking for a passphrase. The states have to come in this order:
    // profile, passphrase, ready. The checks are EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    d.signIn(server.service(), kAnn);
    EXPECT_EQ(d.state(), AccountState::needsProfile);
    EXPECT_TRUE(awaitTask(d.controller->updateProfileName(std::nullopt, QStringLiteral("Ann Lee"), false)));
    EXPECT_EQ(d.state(), AccountState::needsPassphrase);
    const std::optional<QByteArray> recovery = awaitTask(d.controller->createKeys(kPass));
    EXPECT_TRUE(recovery.has_value());
    EXPECT_EQ(d.state(), AccountState::ready);
    // An empty text stands for failed key creation, so a caller that needs the recovery key has to
    // check for it.
    return recovery ? crypto::formatRecoveryKey(*recovery) : QString();
  }

  // Declared before the slots, and a base member for the derived fixtures, so it is destroyed
  // after them.
  standin::StandInServer server;
  Slot a, b, c;
};

// Follows one account over three slots: A creates the keys, B unlocks with the passphrase and C
// with the recovery key text that A was given.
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
  // The account has a name and keys by now, so B skips the profile and passphrase steps and waits
  // for a secret.
  EXPECT_EQ(devB->state(), AccountState::locked);
  EXPECT_FALSE(awaitTask(devB->controller->unlockWithPassphrase(QStringLiteral("wrong one"))));
  EXPECT_EQ(devB->state(), AccountState::locked);
  // A wrong passphrase is told apart from an outdated one. No key of this account has been
  // replaced, so there is no old key to match here.
  EXPECT_FALSE(devB->controller->matchedOldKey());
  EXPECT_TRUE(awaitTask(devB->controller->unlockWithPassphrase(kPass)));
  EXPECT_EQ(devB->state(), AccountState::ready);
  ASSERT_TRUE(b.keyring.entries.contains(QStringLiteral("veverized.masterKey")));

  // The key itself never reached the service.
  const QByteArray stored = b.keyring.entries.value(QStringLiteral("veverized.masterKey")).toUtf8();
  // The keyring keeps the key as base64 text, and it is this text that the loop looks for in the
  // request bodies, along with the passphrase.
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

// Sharing lives as long as the ready session: the controller offers it once the keys exist and
// gives null for it, and for the join requests, after sign-out.
TEST_F(SessionTest, AReadySessionSharesThroughItsEngineAndEndsSharingWithIt) {
  auto devA = device(a);
  readyFirstDevice(*devA);
  sharing::SharingController *sharing = devA->controller->sharing();
  ASSERT_NE(sharing, nullptr);
  ASSERT_NE(devA->controller->joinRequests(), nullptr);
  const QString noteId = devA->notes->createNote(QStringLiteral("Shared list\nmilk")).data().id;
  const sharing::Space space =
      awaitTask(sharing->shareNoteWithPerson(noteId, QStringLiteral("bo@example.org"), sharing::SpaceRole::member));
  // By the time the share call has finished, the local note already carries the id of the new
  // space, and its owner may still edit it.
  EXPECT_EQ(devA->notes->findNote(noteId)->data().spaceId, space.id);
  EXPECT_TRUE(mayEditNote(*devA->notes->findNote(noteId), sharing));

  // Stopping brings the note home through the engine, and it has reached the server as a
  // personal note by the time the space goes.
  server.service().clearRequestLog();
  awaitTask(sharing->stopSharingSpace(space.id));
  const Note home = *devA->notes->findNote(noteId);
  EXPECT_FALSE(home->spaceId.has_value());
  // A note with nothing left to sync is the sign that its push was finished before the call
  // returned, not merely queued.
  EXPECT_FALSE(home.needsSync());
  EXPECT_TRUE(devA->controller->spaces()->teamSpaces().isEmpty());
  // The log was cleared just before the stop, so a DELETE found in it belongs to this call and not
  // to the setup.
  ASSERT_FALSE(server.service().requestLog().isEmpty());
  EXPECT_TRUE(std::any_of(server.service().requestLog().begin(), server.service().requestLog().end(),
                          [&](const auto &r) { return r.method == "DELETE" && r.path.startsWith(u"spaces/"_qs + space.id); }));

  awaitTask(devA->controller->signOut());
  EXPECT_EQ(devA->controller->sharing(), nullptr);
  EXPECT_EQ(devA->controller->joinRequests(), nullptr);
}

// Goes through three starts on one slot: the first creates the account, the second has no server
// to talk to, and the third finds the server back but its session refused.
TEST_F(SessionTest, RestartWithTheServiceDownRunsOfflineThenEndsOnTwoRejections) {
  {
    auto devA = device(a);
    readyFirstDevice(*devA);
  }
  // Kept from before the close, so that the server can listen on the same port again later.
  const quint16 port = quint16(server.baseUrl().port());
  server.close();
  {
    auto devA = device(a);
    // The master key is in the keyring, so the session is ready without asking the service. Being
    // offline shows in the engine's status and not in the account state.
    EXPECT_EQ(devA->state(), AccountState::ready);
    ASSERT_NE(devA->controller->engine(), nullptr);
    // The socket's failed attempt asks for one more run, which ends offline too.
    waitUntil([&] { return devA->controller->engine()->status() == sync::SyncStatus::offline; });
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
  // Enough for both rejected checks. Once the count is used up the path is answered normally
  // again.
  rejected.count = 2;
  server.service().injectFailure(rejected);
  awaitTask(devA->controller->verifySession());
  EXPECT_EQ(devA->state(), AccountState::signedOut);
  EXPECT_EQ(devA->controller->signedOutMessage(), session::kSessionEndedMessage.toString());
  EXPECT_EQ(devA->controller->engine(), nullptr);
  EXPECT_EQ(devA->notes->notes().size(), 1);
  EXPECT_FALSE(a.keyring.entries.contains(QStringLiteral("veverized.masterKey")));
  // A session ended by the service loses the master key but keeps the record of its user, and the
  // note stays too. A sign-out by the user goes further and leaves the keyring empty, as
  // UnlockingTwiceLeavesOneSetOfServices checks.
  EXPECT_TRUE(a.keyring.entries.contains(QStringLiteral("veverized.sessionUser")));
}

// A second unlock of a ready session builds the services anew, so the first set has to let go of
// the stores it listens to.
TEST_F(SessionTest, UnlockingTwiceLeavesOneSetOfServices) {
  {
    auto devA = device(a);
    readyFirstDevice(*devA);
  }
  auto devB = device(b);
  devB->signIn(server.service(), kAnn);
  ASSERT_TRUE(awaitTask(devB->controller->unlockWithPassphrase(kPass)));
  // Measured after the first unlock as the yardstick. If the old record sync stayed connected, the
  // count after the second unlock would be higher, and a local change would be handled twice.
  const int listenersOnce = devB->controller->recordSync()->storeListeners();
  ASSERT_TRUE(awaitTask(devB->controller->unlockWithPassphrase(kPass)));
  EXPECT_EQ(devB->controller->servicesBuilt(), 2);
  EXPECT_EQ(devB->controller->recordSync()->storeListeners(), listenersOnce);
  EXPECT_TRUE(devB->tasks->hasSyncHook());
  awaitTask(devB->controller->signOut());
  EXPECT_EQ(devB->state(), AccountState::signedOut);
  // The task tracker outlives the session's services, so sign-out has to take its sync hook away
  // as well.
  EXPECT_FALSE(devB->tasks->hasSyncHook());
  EXPECT_TRUE(b.keyring.entries.isEmpty());
  // Sign-out also empties the stored list of spaces, so the next account on this folder does not
  // start with the spaces of the last one.
  EXPECT_TRUE(devB->file->get(u"spaces.v1").isNull());
}

// Settings are read and written in the name of the signed-in account. Once nobody is signed in, a
// read gives nothing instead of the last account's value.
TEST_F(SessionTest, AccountSettingsBelongToTheirAccount) {
  auto devA = device(a);
  readyFirstDevice(*devA);
  devA->controller->writeAccountSetting(QStringLiteral("keys.recoveryNudged.v1"), json::Value(true));
  EXPECT_TRUE(devA->controller->readAccountSetting(QStringLiteral("keys.recoveryNudged.v1")).has_value());
  awaitTask(devA->controller->signOut());
  EXPECT_FALSE(devA->controller->readAccountSetting(QStringLiteral("keys.recoveryNudged.v1")).has_value());
}

// The nudge needs a signed-in account, a recovery key not confirmed as saved, and no earlier
// nudge. Each condition is turned in its own step.
TEST_F(SessionTest, TheRecoveryNudgeIsDueOnceWhileNoRecoveryKeyWasKept) {
  auto devA = device(a);
  EXPECT_FALSE(devA->controller->shouldNudgeRecovery()) << "signed out";
  readyFirstDevice(*devA);
  // A recovery key made but never confirmed saved counts as none.
  EXPECT_TRUE(devA->controller->shouldNudgeRecovery());
  devA->controller->firstRecoveryKeySaved();
  EXPECT_FALSE(devA->controller->shouldNudgeRecovery());

  // Sets the flag by hand to bring back the unconfirmed state, since the confirmation above has
  // just ended it.
  devA->controller->writeAccountSetting(QStringLiteral("keys.recoveryUnsaved.v1"), json::Value(true));
  ASSERT_TRUE(devA->controller->shouldNudgeRecovery());
  int told = 0;
  // Counts the change signals from here on. Marking the nudge as shown must tell listeners exactly
  // once, so that a view showing it can take it down.
  QObject::connect(devA->controller.get(), &Observable::changed, devA->controller.get(), [&] { ++told; });
  devA->controller->setRecoveryNudged();
  EXPECT_EQ(told, 1);
  EXPECT_FALSE(devA->controller->shouldNudgeRecovery());
  // Nudged for this account only: the setting belongs to it.
  awaitTask(devA->controller->signOut());
  EXPECT_FALSE(devA->controller->readAccountSetting(QStringLiteral("keys.recoveryNudged.v1")).has_value());
  EXPECT_FALSE(devA->controller->shouldNudgeRecovery());
}

// No code was asked for beforehand, so the service cannot accept this one. The failure is kept as
// an error message and the state does not move.
TEST_F(SessionTest, SignInAnswersThatDoNotSignInStaySignedOut) {
  auto devA = device(a);
  awaitTask(devA->controller->signInWithCode(QStringLiteral("000000"), kAnn));
  EXPECT_EQ(devA->state(), AccountState::signedOut);
  EXPECT_TRUE(devA->controller->errorMessage().has_value());
}

// A folder with notes from one account is taken over by another. The new user decides about the
// notes first, and they are uploaded once the new account has its own keys.
TEST_F(SessionTest, NotesKeptForAnotherAccountReachIt) {
  {
    auto devA = device(a);
    readyFirstDevice(*devA);
    devA->notes->createNote(QStringLiteral("from the first account"));
    // Over the socket the push waits for the space's catch-up: the run's end says nothing.
    waitUntil([&] { return devA->notes->notes().front()->syncedAt.has_value(); });
    awaitTask(devA->controller->signOut());
    // The sign-out forgot the progress; a device that kept another account's state is made
    // by naming that account again.
    devA->syncState->switchAccount(QStringLiteral("someone-else"));
    // Has to be saved before the scope ends, because the next device reads its sync state from the
    // folder.
    devA->syncState->save();
  }
  auto devA = device(a);
  devA->signIn(server.service(), QStringLiteral("bo@example.org"));
  EXPECT_EQ(devA->state(), AccountState::needsProfile);
  awaitTask(devA->controller->updateProfileName(std::nullopt, QStringLiteral("Bo"), false));
  // The decision is asked for since the folder holds a note and its sync state names a different
  // account. It comes after the profile name and before the passphrase.
  EXPECT_EQ(devA->state(), AccountState::needsAccountDecision);
  // True keeps the local notes and hands them to the signed-in account.
  awaitTask(devA->controller->decideLocalNotes(true));
  EXPECT_EQ(devA->state(), AccountState::needsPassphrase);
  ASSERT_TRUE(awaitTask(devA->controller->createKeys(kPass)).has_value());
  EXPECT_EQ(devA->state(), AccountState::ready);
  // Reaches the server as a note of the new account's personal space: staged again once its
  // sync mark was cleared, and pushed over the socket or over HTTP, whichever is up.
  waitUntil([&] {
    const QList<Note> notes = devA->notes->notes();
    return !notes.isEmpty() && notes.front()->syncedAt.has_value();
  });
  // Looked up by the new user's id, so finding the note in this space shows that it changed hands
  // and was not merely pushed again to the first account.
  const QString space = server.service().personalSpaceId(devA->controller->user()->id);
  ASSERT_FALSE(space.isEmpty());
  const QString noteId = devA->notes->notes().front()->id;
  // The local sync mark is not proof enough, so the items the server holds are searched as well.
  // The space can be null, which counts as not there yet.
  waitUntil([&] {
    const standin::Space *held = server.service().space(space);
    return held && std::any_of(held->items.begin(), held->items.end(), [&](const json::Object &item) {
             return item.value(u"noteId").toString() == noteId;
           });
  });
}

TEST(SessionRules, ProfileNames) {
  // The limit is 50 characters counted as code points, not as UTF-16 units. The emoji takes two
  // units, so this name has 49 + 2 = 51 units but 50 characters and is valid; the next has 50 + 1
  // = 51 characters and is not.
  const QString fifty = QString(49, u'a') + QString::fromUcs4(U"\U0001F600");
  const QString fiftyOne = QString(50, u'a') + QString::fromUcs4(U"\U0001F600");
  struct Case {
    // Besides the length, spaces around a name are fine but a name of nothing but spaces is not,
    // and control characters such as tab and U+007F are refused.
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
  // The wait starts at 5 seconds and doubles per failed attempt up to 320. For n = 6 it is 5 * 64
  // = 320, and n = 7 and 8 stay there instead of reaching 640 and 1280.
  const int expected[] = {5, 10, 20, 40, 80, 160, 320, 320, 320};
  for (int n = 0; n < 9; ++n) EXPECT_EQ(session::keyRetryDelay(n).count(), expected[n]) << n;
}

}  // namespace

namespace {

// Record sync between two ready devices of one account.
class RecordSyncTest : public SessionTest {
protected:
  // The order matters: A has to create the keys first, so that B comes up locked and can take over
  // the same master key with the passphrase.
  void SetUp() override {
    SessionTest::SetUp();
    devA = device(a);
    readyFirstDevice(*devA);
    devB = device(b);
    devB->signIn(server.service(), kAnn);
    ASSERT_TRUE(awaitTask(devB->controller->unlockWithPassphrase(kPass)));
  }
  // Runs record sync once and waits for its end. A plain run sends what is dirty on this device;
  // with pull set it fetches what others have sent. A null record sync ends this helper alone, not
  // the test that called it.
  static void runRecords(SessionDevice &d, bool pull = false) {
    sync::RecordSync *records = d.controller->recordSync();
    ASSERT_NE(records, nullptr);
    waitFor(pull ? records->requestPull() : records->requestRun());
  }
  // The number of records in each POST tasks, in order.
  QList<qsizetype> recordPushes() {
    // Reads the sizes from the bodies in the server's log. The log also holds requests from the
    // setup, so callers compare against the count from before their own run.
    QList<qsizetype> sizes;
    for (const auto &request : server.service().requestLog()) {
      if (request.path != u"tasks" || request.method != "POST") continue;
      sizes.append(json::parseUtf8(request.body).toObject().value(u"records").toArray().size());
    }
    return sizes;
  }
  // Members of the derived class are destroyed first, so both devices go while the server and the
  // slots they use still exist.
  std::unique_ptr<SessionDevice> devA, devB;
};

// Sends one record of each kind from A to B, then clears the day on B and lets that deletion
// travel back.
TEST_F(RecordSyncTest, RecordsMadeOnOneDeviceReachTheOtherAndDeletionsComeBack) {
  // No note with this id is created. The folder, day and tab stores work with the bare id, so
  // records alone are enough here.
  const QString noteId = QStringLiteral("note-1");
  const QDate day(2026, 12, 18);
  const std::optional<Tag> tag = devA->tags->createTag(u"errands");
  ASSERT_TRUE(tag.has_value());
  const std::optional<FolderNode> folder = devA->folders->createFolder(QStringLiteral("Work"), std::nullopt);
  ASSERT_TRUE(folder.has_value());
  // The returned value is a problem, so an empty result means that the note was filed.
  ASSERT_FALSE(devA->folders->fileNotes({noteId}, folder->id).has_value());
  ASSERT_TRUE(devA->noteDays->setDay(noteId, day));
  ASSERT_TRUE(devA->dayTabs->setTabs(day, {noteId}, {noteId}, 1));
  runRecords(*devA);

  // Every record went out under its own id or the id derived for it.
  const crypto::MasterKey key = crypto::MasterKey::fromBytes(
      QByteArray::fromBase64(a.keyring.entries.value(QStringLiteral("veverized.masterKey")).toUtf8()));
  // Gathers the ids over all pushes in the log, so it does not matter how the records were split
  // into requests.
  QSet<QString> ids;
  for (const auto &request : server.service().requestLog())
    if (request.path == u"tasks" && request.method == "POST") {
      const json::Value body = json::parseUtf8(request.body);
      const json::Array records = body.toObject().value(u"records").toArray();
      for (const json::Value &r : records) ids.insert(r.toObject().value(u"id").toString());
    }
  EXPECT_TRUE(ids.contains(tag->id));
  EXPECT_TRUE(ids.contains(folder->id));
  // A tag and a folder go out under their own ids. A note's filing, a note's day and a day's tabs
  // have no id of their own, so theirs is derived from the master key and the note id or the ISO
  // date, here 2026-12-18. Devices with the same key thus arrive at the same record.
  EXPECT_TRUE(ids.contains(key.noteFolderRecordId(noteId)));
  EXPECT_TRUE(ids.contains(key.noteDayRecordId(noteId)));
  EXPECT_TRUE(ids.contains(key.dayTabsRecordId(day.toString(Qt::ISODate))));

  runRecords(*devB, true);
  EXPECT_TRUE(devB->tags->findByName(u"errands").has_value());
  EXPECT_NE(devB->folders->tree().node(folder->id), nullptr);
  EXPECT_EQ(devB->noteDays->dayFor(noteId), day);
  EXPECT_TRUE(devB->dayTabs->tabsFor(day).has_value());
  ASSERT_NE(devB->folders->entries().entry(noteId), nullptr);

  ASSERT_TRUE(devB->noteDays->clearDay(noteId));
  // B has to push before A pulls; the other way round A would find nothing new and keep the day.
  runRecords(*devB);
  runRecords(*devA, true);
  EXPECT_FALSE(devA->noteDays->dayFor(noteId).has_value());
  // A may have dropped the entry or may keep it as a deletion. What it must not do is hold it as
  // dirty, because it would then send back a change it has just received.
  EXPECT_FALSE(devA->noteDays->collection().entry(noteId) && devA->noteDays->collection().entry(noteId)->dirty);
}

TEST_F(RecordSyncTest, RecordsPushedByOneDeviceArePulledByTheOtherWhenTheSocketSaysSo) {
  // Handles events until the condition holds or the time is up, and returns the condition's final
  // value. A timeout thus shows as a failed check instead of a test that hangs.
  const auto within = [](int ms, const std::function<bool()> &done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
  };
  // B again, its engine on the service's socket; connected and idle, it asks for no run itself.
  devB.reset();
  // Made on the same slot, so it finds the master key and becomes ready again without an unlock.
  // The hook gives its engine an opener for the service's socket.
  devB = device(b, nullptr, [](sync::SyncEngineOptions &engine) {
    // The client lives with the engine it serves.
    sync::SyncApiClient *api = &static_cast<sync::ApiNoteSyncClient *>(engine.client)->api();
    engine.openSocket = [api] { return api->openSocket(); };
  });
  // The engine is tested first because it is null until the session is ready.
  ASSERT_TRUE(within(10000, [&] { return devB->controller->engine() && devB->controller->engine()->socketConnected(); }));
  const std::optional<Tag> tag = devA->tags->createTag(u"from-a");
  ASSERT_TRUE(tag.has_value());
  // Record sync is run by hand for A alone. B is given no run or pull, so the tag can reach it
  // only through what its socket tells it.
  runRecords(*devA);
  EXPECT_TRUE(within(5000, [&] { return devB->tags->findByName(u"from-a").has_value(); }));
}

TEST_F(RecordSyncTest, DirtyRecordsGoOutInChunksOfTwoHundred) {
  for (int i = 0; i < 450; ++i) ASSERT_TRUE(devA->tags->createTag(u"tag "_qs + QString::number(i)).has_value());
  // Pushes from the setup are counted first and cut off below, leaving those of this run.
  const qsizetype before = recordPushes().size();
  runRecords(*devA);
  const QList<qsizetype> pushes = recordPushes().mid(before);
  // 450 records make two full chunks of 200 and a last one of 50, all sent within a single run.
  EXPECT_EQ(pushes, (QList<qsizetype>{200, 200, 50}));
  for (const auto &e : devA->tags->tagRecords().entries()) EXPECT_FALSE(e.dirty);
  runRecords(*devB, true);
  EXPECT_EQ(devB->tags->tags().size(), 450);
}

// Three runs with the same dirty tag: one refused with a text, one answered with 404, and one that
// works.
TEST_F(RecordSyncTest, RefusalsSetTheErrorTextAndA404EndsQuietly) {
  ASSERT_TRUE(devA->tags->createTag(u"one").has_value());
  standin::Failure tooMany;
  tooMany.path = QStringLiteral("tasks");
  tooMany.method = "POST";
  tooMany.status = 400;
  tooMany.body = json::Object{{u"error"_qs, u"too many tasks"_qs}};
  // Without a count a failure is used up by one request, so each run meets just the answer
  // injected before it.
  server.service().injectFailure(tooMany);
  runRecords(*devA);
  EXPECT_EQ(devA->controller->recordSync()->lastError(),
            u"Too many tasks to sync. Delete some to sync again."_qs);
  // A refused record stays dirty. Were the mark cleared here, the tag would never be sent again.
  EXPECT_TRUE(devA->tags->tagRecords().entries().front().dirty);

  // Copied so that path and method stay the same; only status and body differ.
  standin::Failure missing = tooMany;
  missing.status = 404;
  missing.body = json::Object{{u"error"_qs, u"not found"_qs}};
  server.service().injectFailure(missing);
  runRecords(*devA);
  // The text still comes from the first refusal: a 404 neither sets an error of its own nor clears
  // the one that is there.
  EXPECT_EQ(devA->controller->recordSync()->lastError(),
            u"Too many tasks to sync. Delete some to sync again."_qs);

  runRecords(*devA);
  // A run that succeeds clears the error and the dirty mark together.
  EXPECT_FALSE(devA->controller->recordSync()->lastError().has_value());
  EXPECT_FALSE(devA->tags->tagRecords().entries().front().dirty);
}

// Key changes between two devices.
class KeyChangeTest : public RecordSyncTest {
protected:
  QString proofFor(SessionDevice &d, sync::KeyProofAction action) {
    EXPECT_FALSE(awaitTask(d.controller->requestProof(action)).has_value());
    const std::optional<QString> proof =
        awaitTask(d.controller->verifyProof(action, server.service().latestCode(kAnn)));
    EXPECT_TRUE(proof.has_value());
    return proof.value_or(QString());
  }
};

TEST_F(KeyChangeTest, ResetOnOneDeviceMakesTheOtherUnlockWithTheNewPassphrase) {
  const QString fresh = QStringLiteral("a brand new passphrase");
  session::KeyChangePlan plan = awaitTask(devA->controller->prepareReset(fresh));
  // Without a proof the service refuses, and the plan stays usable: the same one is applied again
  // below once the proof is there.
  EXPECT_EQ(awaitTask(devA->controller->applyReset(plan, std::nullopt)).kind,
            session::KeyChangeResult::Kind::proofRequired);
  const QString proof = proofFor(*devA, sync::KeyProofAction::reset);
  EXPECT_EQ(awaitTask(devA->controller->applyReset(plan, proof)).kind, session::KeyChangeResult::Kind::done);
  EXPECT_EQ(devA->state(), AccountState::ready);
  // One reset takes the key generation to 2. B arrives at the same number after it unlocks with
  // the new passphrase.
  EXPECT_EQ(devA->syncState->keyGeneration(), 2);
  // This entry holds the new key while a reset is under way. It has to be gone once the reset is
  // done and the key has taken its regular place.
  EXPECT_FALSE(a.keyring.entries.contains(QStringLiteral("veverized.pendingMasterKey")));
  EXPECT_TRUE(devA->controller->recoveryUnsaved());
  devA->controller->recoveryKeySaved(plan);
  EXPECT_FALSE(devA->controller->recoveryUnsaved());

  // B learns of it from its engine, whose socket stayed up, unasked, and can no longer
  // follow with its key.
  waitUntil([&] { return devB->state() == AccountState::keysChanged; });
  // The old key no longer fits the account's data, so the engine is taken down until the device is
  // unlocked again.
  EXPECT_EQ(devB->controller->engine(), nullptr);
  EXPECT_FALSE(awaitTask(devB->controller->unlockWithPassphrase(kPass)));
  // The passphrase fails but is recognised as the one from before the reset, so the user can be
  // told that it is outdated and not mistyped.
  EXPECT_TRUE(devB->controller->matchedOldKey());
  EXPECT_TRUE(awaitTask(devB->controller->unlockWithPassphrase(fresh)));
  EXPECT_EQ(devB->state(), AccountState::ready);
  EXPECT_EQ(devB->syncState->keyGeneration(), 2);
}

// Covers the gap in which the service has taken the new keys but the device does not know it yet.
TEST_F(KeyChangeTest, AResetInterruptedBeforeItsReplyFinishesAtTheNextStart) {
  session::KeyChangePlan plan = awaitTask(devA->controller->prepareReset(QStringLiteral("after the crash")));
  const QString proof = proofFor(*devA, sync::KeyProofAction::reset);
  // The stalled request is still carried out, as its logged status of 200 below shows. Just the
  // reply is held back, which leaves the device in doubt.
  standin::Failure held;
  held.path = QStringLiteral("keys/reset");
  held.method = "POST";
  held.status = 0;
  held.stall = true;
  server.service().injectFailure(held);
  // The task starts running at the call and stops at its first wait. It is kept here unawaited so
  // that the test can look at the device while the reset hangs.
  QCoro::Task<session::KeyChangeResult> pending = devA->controller->applyReset(plan, proof);
  QElapsedTimer t;
  t.start();
  auto resetArrived = [this] {
    for (const auto &r : server.service().requestLog())
      if (r.path == u"keys/reset" && r.status == 200) return true;
    return false;
  };
  while (!resetArrived() && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  ASSERT_TRUE(resetArrived());
  // The new key is written to the keyring before the reply is in. If it were stored afterwards, a
  // crash at this point would leave the account with a key that no device has.
  ASSERT_TRUE(a.keyring.entries.contains(QStringLiteral("veverized.pendingMasterKey")));

  // The next start on the same folder and keyring, while the first run never heard back.
  auto restarted = std::make_unique<SessionDevice>(a.dir.path(), a.keyring, server.baseUrl());
  restarted->restore();
  // The restart finds the reset carried out, makes the pending key the current one and removes its
  // entry, without asking for the new passphrase.
  EXPECT_EQ(restarted->state(), AccountState::ready);
  EXPECT_EQ(restarted->syncState->keyGeneration(), 2);
  EXPECT_FALSE(a.keyring.entries.contains(QStringLiteral("veverized.pendingMasterKey")));
  restarted.reset();
  // The first run hears nothing more: its request ends unanswered, and the flow as offline.
  server.close();
  EXPECT_EQ(awaitTask(std::move(pending)).kind, session::KeyChangeResult::Kind::offline);
}

// Unlike a reset, a change of passphrase leaves other devices with a key that still works.
TEST_F(KeyChangeTest, PassphraseChangeKeepsTheOtherDeviceSyncing) {
  const QString fresh = QStringLiteral("the second passphrase");
  std::optional<session::KeyChangePlan> plan = awaitTask(devA->controller->preparePassphraseChange(fresh));
  ASSERT_TRUE(plan.has_value());
  const QString proof = proofFor(*devA, sync::KeyProofAction::passphrase);
  EXPECT_EQ(awaitTask(devA->controller->applyKeyChange(*plan, proof)).kind, session::KeyChangeResult::Kind::done);
  // Sent again, the plan is found already applied without a request.
  EXPECT_EQ(awaitTask(devA->controller->applyKeyChange(*plan, proof)).kind, session::KeyChangeResult::Kind::done);

  // Another sync run gives B the chance to notice the change. It stays ready and is not asked for
  // the new passphrase.
  waitFor(devB->controller->engine()->start());
  EXPECT_EQ(devB->state(), AccountState::ready);

  auto devD = device(c);
  devD->signIn(server.service(), kAnn);
  EXPECT_FALSE(awaitTask(devD->controller->unlockWithPassphrase(kPass)));
  ASSERT_TRUE(devD->controller->keyBundle().has_value());
  // Tells a device whose passphrase was refused that it has been changed, so the failure can be
  // explained.
  EXPECT_TRUE(devD->controller->keyBundle()->changes.passphrase.has_value());
  EXPECT_TRUE(awaitTask(devD->controller->unlockWithPassphrase(fresh)));
}

}  // namespace

namespace {

// The real keyring over a private bus, one for the whole program.
PrivateKeyring &sessionKeyring() {
  // Built at the first call and kept until the program ends, so tests that use it share one
  // keyring.
  static PrivateKeyring keyring;
  return keyring;
}

TEST_F(SessionTest, TheSystemKeyringHoldsTheSessionAcrossARestart) {
  // This call also brings the keyring up, so it stands before the first storage object that talks
  // to it.
  ASSERT_TRUE(sessionKeyring().running());
  {
    auto devA = device(a);
    readyFirstDevice(*devA);
  }
  KeychainSecureStorage keychain(QStringLiteral("tuvo-notes-session-test"));
  {
    // Made without the helper, which would use the slot's in-memory keyring instead of the real
    // one.
    SessionDevice devB(b.dir.path(), keychain, server.baseUrl());
    devB.restore();
    devB.signIn(server.service(), kAnn);
    ASSERT_EQ(devB.state(), AccountState::locked);
    ASSERT_TRUE(awaitTask(devB.controller->unlockWithPassphrase(kPass)));
  }
  KeychainSecureStorage reader(QStringLiteral("tuvo-notes-session-test"));
  // Read through a second storage object of the same name, which shows that the entry is in the
  // keyring itself and not just remembered by the object that wrote it.
  const SecureStorageReply stored = resultOf(reader.read(QStringLiteral("veverized.masterKey")));
  ASSERT_EQ(stored.kind, SecureStorageReply::Kind::ok);
  // The entry is base64 text that decodes to a key of 32 bytes.
  EXPECT_EQ(QByteArray::fromBase64(stored.value.toUtf8()).size(), 32);

  SessionDevice again(b.dir.path(), keychain, server.baseUrl());
  again.restore();
  // Ready without an unlock, so the key came out of the keyring.
  EXPECT_EQ(again.state(), AccountState::ready);
  awaitTask(again.controller->signOut());
  EXPECT_EQ(resultOf(reader.read(QStringLiteral("veverized.masterKey"))).kind, SecureStorageReply::Kind::notFound);
}

TEST_F(KeyChangeTest, NotesFromBeforeAResetOpenWithTheOldPassphrase) {
  std::optional<QByteArray> handed;
  // Stands in for the real restore work, so that the test sees which key is handed over. It asks
  // for the first page, from cursor 0, and reports one restored note if that page arrives and none
  // merged.
  devA->controller->setArchiveRestorer(
      [&handed](crypto::MasterKey oldKey, session::ArchivePageSource pages)
          -> QCoro::Task<std::optional<std::pair<int, int>>> {
        handed = QByteArray(oldKey.bytes().data(), oldKey.bytes().size());
        const std::optional<sync::PullPage> first = co_await pages(0);
        co_return std::make_pair(first ? 1 : 0, 0);
      });
  // Nothing has been reset yet, so there is no archive to open, even though the passphrase is
  // right.
  EXPECT_EQ(awaitTask(devA->controller->restoreFromBeforeReset(kPass)).kind, session::RestoreResult::Kind::gone);
  // Has to be read now, because the reset replaces this keyring entry with the new key.
  const QByteArray before =
      QByteArray::fromBase64(a.keyring.entries.value(QStringLiteral("veverized.masterKey")).toUtf8());

  session::KeyChangePlan plan = awaitTask(devA->controller->prepareReset(QStringLiteral("newer")));
  ASSERT_EQ(awaitTask(devA->controller->applyReset(plan, proofFor(*devA, sync::KeyProofAction::reset))).kind,
            session::KeyChangeResult::Kind::done);
  EXPECT_EQ(awaitTask(devA->controller->restoreFromBeforeReset(QStringLiteral("not it"))).kind,
            session::RestoreResult::Kind::wrongSecret);
  // A wrong passphrase is found out before the restorer is called, so no key was handed over.
  EXPECT_FALSE(handed.has_value());
  const session::RestoreResult restored = awaitTask(devA->controller->restoreFromBeforeReset(kPass));
  EXPECT_EQ(restored.kind, session::RestoreResult::Kind::restored);
  EXPECT_EQ(restored.restored, 1);
  // The key opened with the old passphrase is byte for byte the one in use before the reset.
  EXPECT_EQ(handed, before);
}

// The archive read by the engine: what only the archive holds comes back as personal notes,
// deletions stay deleted, and a second restore adds nothing.
TEST_F(KeyChangeTest, NotesOnlyInTheArchiveComeBackAsPersonalNotes) {
  // What the service holds of a note in the personal space: an item of that engine.
  const QString space = server.service().personalSpaceId(devA->controller->user()->id);
  // A note and its deletion are both items under the same note id and differ in their engine
  // value, so the value has to be checked along with the id.
  const auto serviceHolds = [&](const QString &noteId, const QString &engine) {
    const standin::Space *held = server.service().space(space);
    return held && std::any_of(held->items.begin(), held->items.end(), [&](const json::Object &item) {
             return item.value(u"noteId").toString() == noteId && item.value(u"engine").toString() == engine;
           });
  };
  const Note kept = devA->notes->createNote(QStringLiteral("kept from before the reset"));
  const Note gone = devA->notes->createNote(QStringLiteral("deleted before the reset"));
  // Both notes have to be on the server before the deletion, and the deletion before the reset.
  // Otherwise the archive might lack the note that should come back or the mark that keeps the
  // other one away.
  waitUntil([&] { return serviceHolds(kept->id, u"fugue1"_qs) && serviceHolds(gone->id, u"fugue1"_qs); });
  devA->notes->deleteNotes({gone->id});
  waitUntil([&] { return serviceHolds(gone->id, u"tomb"_qs); });
  const QString fresh = QStringLiteral("after the reset");
  session::KeyChangePlan plan = awaitTask(devA->controller->prepareReset(fresh));
  ASSERT_EQ(awaitTask(devA->controller->applyReset(plan, proofFor(*devA, sync::KeyProofAction::reset))).kind,
            session::KeyChangeResult::Kind::done);

  // A new device that cannot pull the new log: only the archive brings the note here.
  standin::Failure noPull;
  noPull.path = QStringLiteral("sync/ops");
  noPull.method = "GET";
  noPull.status = 503;
  // A negative count keeps the failure in place until it is cleared at the end, so no later pull
  // gets through.
  noPull.count = -1;
  server.service().injectFailure(noPull);
  // Without a socket opener the ops cannot come in that way either. With the failing pull this
  // closes both routes for the new log.
  auto devC = device(c, nullptr, [](sync::SyncEngineOptions &engine) { engine.openSocket = {}; });
  devC->signIn(server.service(), kAnn);
  ASSERT_TRUE(awaitTask(devC->controller->unlockWithPassphrase(fresh)));
  ASSERT_FALSE(devC->notes->findNote(kept->id).has_value());

  EXPECT_EQ(awaitTask(devC->controller->restoreFromBeforeReset(QStringLiteral("not it"))).kind,
            session::RestoreResult::Kind::wrongSecret);
  // This device was set up after the reset and never held the old key, so the old passphrase is
  // all it needs to open the archive.
  session::RestoreResult restored = awaitTask(devC->controller->restoreFromBeforeReset(kPass));
  EXPECT_EQ(restored.kind, session::RestoreResult::Kind::restored);
  EXPECT_EQ(restored.restored, 1);
  EXPECT_EQ(restored.merged, 0);
  const std::optional<Note> back = devC->notes->findNote(kept->id);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ((*back)->body, kept->body);
  EXPECT_FALSE((*back)->spaceId.has_value());
  // A personal note has neither a space nor a content key of its own.
  EXPECT_FALSE((*back)->contentKey.has_value());
  EXPECT_FALSE(devC->notes->findNote(gone->id).has_value()) << "deleted in the archive";
  const DocRecord *record = devC->tasks->docs()->cached(kept->id);
  ASSERT_NE(record, nullptr);
  // The restored note is queued as a seed, so it is uploaded to the new log and other devices get
  // it as well.
  EXPECT_TRUE(std::any_of(record->outbox.begin(), record->outbox.end(), [](const OutboxEntry &e) { return e.seed; }))
      << "seeded under the current key";

  restored = awaitTask(devC->controller->restoreFromBeforeReset(kPass));
  EXPECT_EQ(restored.kind, session::RestoreResult::Kind::restored);
  // The note is already here with the same content, so it is counted neither as restored nor as
  // merged.
  EXPECT_EQ(restored.restored, 0);
  EXPECT_EQ(restored.merged, 0);

  // A page source whose cursor stops moving is read no further.
  int asked = 0;
  // Claims on each call that there is more but gives the same cursor. The first call moves it from
  // 0 to 5, the second leaves it at 5, and there the reading has to stop, hence two calls. Without
  // that stop the loop would never end.
  sync::SyncEngine::ArchivePages stuck = [&asked](qint64) -> QCoro::Task<std::optional<sync::PullPage>> {
    ++asked;
    sync::PullPage page;
    page.cursor = 5;
    page.hasMore = true;
    co_return page;
  };
  // The pages carry no items, so the value of the key does not matter.
  const crypto::MasterKey someKey = crypto::MasterKey::fromBytes(QByteArray(32, 'k'));
  const std::optional<std::pair<int, int>> none = awaitTask(devC->controller->engine()->restoreArchived(someKey, stuck));
  ASSERT_TRUE(none.has_value());
  EXPECT_EQ(*none, std::make_pair(0, 0));
  EXPECT_EQ(asked, 2);
  server.service().clearFailures();
}

}  // namespace

namespace {

// One bundle-changed answer is absorbed by the retry. With two the retry is refused as well, and
// the change ends as failed instead of trying on.
TEST_F(KeyChangeTest, ABundleThatMovedOnIsRetriedOnceAndProofCodesWaitBetweenRequests) {
  struct Case {
    int bundleChangedAnswers;
    session::KeyChangeResult::Kind result;
  } cases[] = {{1, session::KeyChangeResult::Kind::done}, {2, session::KeyChangeResult::Kind::failed}};
  int round = 0;
  for (const Case &c : cases) {
    // A new plan and a new passphrase for each round, so the second round is not taken for a
    // change that was already applied.
    std::optional<session::KeyChangePlan> plan =
        awaitTask(devA->controller->preparePassphraseChange(u"changed "_qs + QString::number(++round)));
    ASSERT_TRUE(plan.has_value());
    // Moves the server's clock past the wait between codes, as each round asks for a new one.
    server.service().advanceClock(std::chrono::seconds(60));
    const QString proof = proofFor(*devA, sync::KeyProofAction::passphrase);
    standin::Failure moved;
    moved.path = QStringLiteral("keys/passphrase");
    moved.method = "POST";
    moved.status = 409;
    moved.body = json::Object{{u"error"_qs, u"bundle-changed"_qs}};
    moved.count = c.bundleChangedAnswers;
    server.service().injectFailure(moved);
    EXPECT_EQ(awaitTask(devA->controller->applyKeyChange(*plan, proof)).kind, c.result) << c.bundleChangedAnswers;
  }
  // A second code within the wait is refused as too soon.
  EXPECT_FALSE(awaitTask(devA->controller->requestProof(sync::KeyProofAction::passphrase)).has_value());
  EXPECT_EQ(awaitTask(devA->controller->requestProof(sync::KeyProofAction::passphrase)),
            session::KeyCodeProblem::tooSoon);
}

// Drives the retry timer by hand, so waits of 5, 10 and 20 seconds pass at once and can be checked
// to the millisecond.
TEST_F(SessionTest, FailedKeyFetchesAreRetriedWithGrowingWaits) {
  FakeClock clock;
  // Declared before the device that uses it, so it is destroyed after it.
  FakeScheduler scheduler(clock);
  auto devA = device(a, &scheduler);
  readyFirstDevice(*devA);
  standin::Failure down;
  down.path = QStringLiteral("keys");
  down.method = "GET";
  down.status = 503;
  // Three failures cover the refresh and the first two retries. The third retry, after 20 seconds,
  // is the first fetch to succeed.
  down.count = 3;
  server.service().injectFailure(down);
  awaitTask(devA->controller->refreshKeyState());
  EXPECT_TRUE(devA->controller->keyRetryArmed());
  EXPECT_EQ(devA->controller->keyRetryAttempts(), 1);
  auto fetches = [this] {
    int n = 0;
    for (const auto &r : server.service().requestLog()) n += r.path == u"keys" && r.method == "GET" ? 1 : 0;
    return n;
  };
  // The retry delay runs on the fake scheduler, but the reply comes over a real connection. This
  // waits in real time until the failure has been counted and the next retry is armed, since
  // advancing earlier would find no timer.
  auto waitForAttempts = [&](int n) {
    QElapsedTimer t;
    t.start();
    while ((devA->controller->keyRetryAttempts() != n || !devA->controller->keyRetryArmed()) && t.elapsed() < 5000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  };
  const int waits[] = {5, 10};
  int attempts = 1;
  for (int wait : waits) {
    const int before = fetches();
    // Stops one millisecond short of the delay, where nothing may have been sent. The last
    // millisecond then has to cause exactly one fetch.
    scheduler.advance(std::chrono::seconds(wait) - std::chrono::milliseconds(1));
    settleEvents();
    EXPECT_EQ(fetches(), before) << wait;
    scheduler.advance(std::chrono::milliseconds(1));
    waitForAttempts(++attempts);
    EXPECT_EQ(fetches(), before + 1) << wait;
  }
  EXPECT_EQ(devA->controller->keyRetryAttempts(), 3);
  scheduler.advance(std::chrono::seconds(20));
  QElapsedTimer t;
  t.start();
  while (devA->controller->keyRetryAttempts() != 0 && t.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  // Success sets the count back to 0, so a later failure starts again with the shortest wait. The
  // session stayed ready, as it has its key.
  EXPECT_EQ(devA->controller->keyRetryAttempts(), 0);
  EXPECT_FALSE(devA->controller->keyRetryArmed());
  EXPECT_EQ(devA->state(), AccountState::ready);
}

}  // namespace

namespace {

// Calls the storage callback directly, with an attachment for a refused upload and without one for
// an upload that worked.
TEST_F(SessionTest, StorageFullIsNoticedOnceUntilAnUploadWorksAgain) {
  auto devA = device(a);
  readyFirstDevice(*devA);
  const Note note = devA->notes->createNote(QStringLiteral("with a picture"));
  const Attachment picture(0, QStringLiteral("abc"), QByteArray(32, 'k'), QStringLiteral("image/png"), 10, std::nullopt,
                           FileAttachment{});
  devA->controller->onStorageFull(note, picture);
  ASSERT_TRUE(devA->controller->storageFullNotice().has_value());
  EXPECT_EQ(devA->controller->storageFullNotice()->noteId, note->id);

  // The workspace showed it.
  devA->controller->clearStorageFullNotice();
  devA->controller->writeAccountSetting(QStringLiteral("storage.fullShown.v1"), json::Value(true));
  devA->controller->onStorageFull(note, picture);
  // The setting remembers across notices that the user was told, so another refused upload raises
  // nothing.
  EXPECT_FALSE(devA->controller->storageFullNotice().has_value());

  // Forgets that the notice was shown, which lets the next refusal raise it again.
  devA->controller->onStorageFull(note, std::nullopt);
  EXPECT_FALSE(devA->controller->readAccountSetting(QStringLiteral("storage.fullShown.v1")).has_value());
  devA->controller->onStorageFull(note, picture);
  EXPECT_TRUE(devA->controller->storageFullNotice().has_value());
}

}  // namespace

namespace {

TEST_F(RecordSyncTest, AcknowledgedDeletionsLeaveFoldersAndKeepTagTombstones) {
  const Tag tag = *devA->tags->createTag(u"gone soon");
  const FolderNode folder = *devA->folders->createFolder(QStringLiteral("Gone soon"), std::nullopt);
  runRecords(*devA);
  // The deletion is stamped one step later than the record's last change, so it counts as the
  // newer of the two.
  devA->tags->tagRecords().remove(tag.id, devA->tags->tagRecords().entry(tag.id)->updatedAt + 1);
  devA->tags->commit();
  devA->folders->folders().remove(folder.id, devA->folders->folders().entry(folder.id)->updatedAt + 1);
  devA->folders->commit();
  runRecords(*devA);
  // Once the server has confirmed the deletions the two kinds part ways: the folder's entry is
  // erased, while the tag stays as a deleted entry with nothing left to send.
  EXPECT_EQ(devA->folders->folders().entry(folder.id), nullptr);
  const auto *stone = devA->tags->tagRecords().entry(tag.id);
  ASSERT_NE(stone, nullptr);
  EXPECT_TRUE(stone->deleted);
  EXPECT_FALSE(stone->dirty);

  // The other device drops both.
  runRecords(*devB, true);
  EXPECT_FALSE(devB->tags->findByName(u"gone soon").has_value());
  EXPECT_EQ(devB->folders->tree().node(folder.id), nullptr);
}

}  // namespace

namespace {

// The counterpart to a ready device starting offline: without a master key in the keyring it
// cannot open anything, and without the service it cannot fetch what an unlock needs.
TEST_F(SessionTest, ALockedDeviceStartingOfflineWaitsLockedWithTheFailure) {
  {
    auto devA = device(a);
    readyFirstDevice(*devA);
  }
  {
    auto devB = device(b);
    devB->signIn(server.service(), kAnn);
    ASSERT_EQ(devB->state(), AccountState::locked);
  }
  server.close();
  auto devB = device(b);
  EXPECT_EQ(devB->state(), AccountState::locked);
  EXPECT_TRUE(devB->controller->errorMessage().has_value());
  // The user is known without the service, from what the earlier sign-in stored on this slot.
  EXPECT_EQ(devB->controller->user()->email, kAnn);
}

}  // namespace

namespace {

TEST_F(SessionTest, TheSpeechClientExistsWhileReady) {
  auto devA = device(a);
  QStringList tokens;
  // Notes each token it is called with, so the test can tell how often a client was built and for
  // which session.
  devA->controller->setSpeechClientFactory([&](const QString &token) {
    tokens.append(token);
    sync::CloudServiceClientConfig config;
    config.baseAddress = server.baseUrl();
    // Holds its own copy of the token, because the parameter is gone by the time the client asks
    // for it.
    config.tokenSource = [token]() -> QCoro::Task<std::optional<QString>> { co_return token; };
    config.httpClient = &SessionDevice::sharedNetwork();
    return std::make_unique<sync::CloudServiceClient>(config);
  });
  EXPECT_EQ(devA->controller->speechClient(), nullptr);
  readyFirstDevice(*devA);
  EXPECT_NE(devA->controller->speechClient(), nullptr);
  // One entry means that becoming ready built the client once, with the token of the current
  // session.
  EXPECT_EQ(tokens, QStringList{*devA->controller->token()});
  awaitTask(devA->controller->signOut());
  EXPECT_EQ(devA->controller->speechClient(), nullptr);
}

}  // namespace
