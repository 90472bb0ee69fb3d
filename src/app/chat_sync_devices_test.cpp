// Chats carried between two devices of one account by the real record sync, sealed, through
// the stand-in service.
#include "ai/chats/chat_store.h"

#include "account/session/controller/session_controller.h"
#include "core/json/json.h"
#include "sync/records/record_sync.h"
#include "testing/account/memory_secure_storage.h"
#include "testing/session/session_device.h"
#include "testing/stand_in/stand_in_server.h"
#include "testing/voice/await_task.h"
#include "testing/wait_for.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

using testing::SessionDevice;

const QString kAnn = u"ann@example.org"_s;
const QString kPass = u"correct horse battery staple"_s;

ChatMessage msg(const QString &id, const QString &text, qint64 atMs) {
  return ChatMessage{id, TuvoRole::user, text, Instant::fromMillis(atMs), {}, 0, std::nullopt, std::nullopt};
}

// All four stamps start equal, so a test that raises one or two makes just those newer on the
// device where it does so.
Chat chat(const QString &id, const QString &title, qint64 atMs, QList<ChatMessage> messages) {
  Chat c;
  c.id = id;
  c.title = title;
  c.createdAt = c.titleAt = c.modelAt = c.updatedAt = Instant::fromMillis(atMs);
  c.model = cloudModelOption();
  c.messages = std::move(messages);
  return c;
}

// Each test starts with both devices signed in to one account and unlocked, then calls run() or
// applyPulled() itself, so it decides which device goes first.
class ChatDevicesTest : public ::testing::Test {
protected:
  // What one device keeps to itself: its folder and its keyring. The two devices share neither, so
  // a chat seen on both has travelled as records.
  struct Slot {
    QTemporaryDir dir;
    MemorySecureStorage keyring;
  };

  // The order matters: A has to make the account's keys before B can unlock them with the same
  // passphrase. An ASSERT that fails here makes GoogleTest skip the test body.
  void SetUp() override {
    ASSERT_TRUE(server.listen());
    devA = std::make_unique<SessionDevice>(a.dir.path(), a.keyring, server.baseUrl());
    devA->restore();
    devA->signIn(server.service(), kAnn);
    ASSERT_TRUE(testing::awaitTask(devA->controller->updateProfileName(std::nullopt, u"Ann Lee"_s, false)));
    ASSERT_TRUE(testing::awaitTask(devA->controller->createKeys(kPass)).has_value());
    devB = std::make_unique<SessionDevice>(b.dir.path(), b.keyring, server.baseUrl());
    devB->restore();
    devB->signIn(server.service(), kAnn);
    ASSERT_TRUE(testing::awaitTask(devB->controller->unlockWithPassphrase(kPass)));
  }
  static void run(SessionDevice &d, bool pull = false) {
    sync::RecordSync *records = d.controller->recordSync();
    // A failed ASSERT leaves only this helper; the test is marked failed but goes on after the
    // call.
    ASSERT_NE(records, nullptr);
    waitFor(pull ? records->requestPull() : records->requestRun());
  }
  // The record sync's stored records of the account, as the service holds them.
  [[nodiscard]] qsizetype serviceRecords() {
    const standin::Account *account = server.service().account(devA->controller->user()->id);
    return account ? account->records.size() : 0;
  }

  standin::StandInServer server;
  // Declared before the devices built on them, so they are destroyed after them, as is the server.
  Slot a, b;
  std::unique_ptr<SessionDevice> devA, devB;
};

TEST_F(ChatDevicesTest, ALongMessageTitlesAndDeletionsReachTheOtherDevice) {
  const QString longText = QString(10000, u'w');
  devA->chats->putChat(chat(u"c1"_s, u"Plans"_s, 1'767'000'000'000, {msg(u"m1"_s, longText, 1'767'000'000'000)}));
  run(*devA);
  EXPECT_EQ(serviceRecords(), 5) << "one head and four parts";

  run(*devB, true);
  ASSERT_EQ(devB->chats->chats().size(), 1);
  const Chat there = devB->chats->chats()[0];
  EXPECT_EQ(there.title, u"Plans"_s);
  ASSERT_EQ(there.messages.size(), 1);
  EXPECT_EQ(there.messages[0].text, longText);
  EXPECT_FALSE(devB->chats->hasPendingChanges()) << "nothing pulled is pushed back";

  // Equal-stamp renames on both sides end on the greater JSON text everywhere.
  for (auto [device, title] : {std::pair{devA.get(), u"Alpha"_s}, std::pair{devB.get(), u"Beta"_s}}) {
    // Both copies are renamed before either runs, so each side holds its own title when the
    // other's arrives. The stamps lie 100 seconds after the chat's creation and equal each other,
    // so time cannot decide; "Beta" sorts after "Alpha" and wins on both.
    Chat renamed = *device->chats->chatById(u"c1"_s);
    renamed.title = title;
    renamed.titleAt = renamed.updatedAt = Instant::fromMillis(1'767'000'100'000);
    device->chats->putChat(renamed);
  }
  run(*devA);
  run(*devB);
  run(*devA, true);
  run(*devB, true);
  run(*devA);
  EXPECT_EQ(devA->chats->chatById(u"c1"_s)->title, u"Beta"_s);
  EXPECT_EQ(devB->chats->chatById(u"c1"_s)->title, u"Beta"_s);

  devB->chats->deleteChat(u"c1"_s);
  run(*devB);
  run(*devA, true);
  EXPECT_TRUE(devA->chats->chats().isEmpty()) << "a deletion reaches the other side";
  // The id stays on record after the chat is gone, which tells a deletion from a chat never seen.
  EXPECT_TRUE(devA->chats->deleted().contains(u"c1"_s));
}

TEST_F(ChatDevicesTest, PartsThatArriveFirstAndOutOfOrderWaitForTheirChat) {
  // The tail makes a wrong joining visible: parts made of one repeated letter could be swapped
  // without changing the text.
  const QString text = QString(7000, u'p') + u"end"_s;
  devA->chats->putChat(chat(u"c2"_s, u"Later head"_s, 1'767'000'000'000, {msg(u"m1"_s, text, 1'767'000'000'000)}));
  run(*devA);
  const standin::Account *account = server.service().account(devA->controller->user()->id);
  ASSERT_TRUE(account);
  QList<sync::SyncedRecord> records;
  for (const standin::StoredRecord &stored : account->records) records.append(*sync::SyncedRecord::fromJson(stored.record));
  ASSERT_EQ(records.size(), 4);
  // Newest first: the service's order turned round, so parts come before their head.
  std::sort(records.begin(), records.end(),
            [](const sync::SyncedRecord &x, const sync::SyncedRecord &y) { return x.id > y.id; });
  sync::RecordSync *pulling = devB->controller->recordSync();
  ASSERT_NE(pulling, nullptr);
  // Each record is awaited before the next is applied, so the reversed order really is the order
  // of arrival.
  for (const sync::SyncedRecord &record : records) testing::awaitTask(pulling->applyPulled(record));
  ASSERT_EQ(devB->chats->chats().size(), 1);
  ASSERT_EQ(devB->chats->chats()[0].messages.size(), 1);
  EXPECT_EQ(devB->chats->chats()[0].messages[0].text, text);
}

TEST_F(ChatDevicesTest, ADeletionMadeWhileSyncIsOffStaysOnThisDevice) {
  devA->chats->putChat(chat(u"c3"_s, u"Kept elsewhere"_s, 1'767'000'000'000, {msg(u"m1"_s, u"hi"_s, 1'767'000'000'000)}));
  run(*devA);
  run(*devB, true);
  ASSERT_EQ(devB->chats->chats().size(), 1);
  // Signed out first: the deletion happens while no account is signed in, and signing in again
  // must not send it afterwards.
  testing::awaitTask(devB->controller->signOut());
  devB->chats->deleteChat(u"c3"_s);
  devB->signIn(server.service(), kAnn);
  ASSERT_TRUE(testing::awaitTask(devB->controller->unlockWithPassphrase(kPass)));
  run(*devB);
  run(*devA, true);
  EXPECT_EQ(devA->chats->chats().size(), 1) << "never propagated";
}

TEST_F(ChatDevicesTest, ANewKeyGenerationOffersEveryChatAgain) {
  devA->chats->putChat(chat(u"c4"_s, u"Again"_s, 1'767'000'000'000, {msg(u"m1"_s, u"hi"_s, 1'767'000'000'000)}));
  run(*devA);
  EXPECT_TRUE(devA->chats->pendingChanges().isEmpty());
  devA->chats->resetSyncState();
  // Two for a chat with one short message, where the 10000 letters above took five records.
  // Nothing was pending after the run, so the reset alone brings them back.
  EXPECT_EQ(devA->chats->pendingChanges().size(), 2);
}

}  // namespace
}  // namespace tuvo
