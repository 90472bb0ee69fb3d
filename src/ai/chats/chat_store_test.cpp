/*
 * Drives a chat store over a fixture file and plays the sync service itself, to check what the
 * store reads and writes, how it orders, deletes and merges chats, and which records it offers. A
 * test puts chats in, asks for the pending changes and hands records back through onPushed as if
 * the service had taken them; pulled records are passed in directly. The file has to be loaded
 * before a store is built on it, and the sync hooks are attached once the store exists. Times are
 * set by hand, so the expected stamps are exact numbers.
 */
#include "ai/chats/chat_store.h"

#include "core/json/json.h"

#include <QSignalSpy>

#include <algorithm>

#include "testing/model/record_store_fixture.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// The fields after the time are the read sources, the matching count, the model and readTo. They
// stay empty, so message records differ only by id, text, role and time.
ChatMessage msg(const QString &id, const QString &text, qint64 atMs, TuvoRole role = TuvoRole::user) {
  return ChatMessage{id, role, text, Instant::fromMillis(atMs), {}, 0, std::nullopt, std::nullopt};
}

// Creation, title and model stamps are all 1000 and only updatedAt varies, so a test about merging
// has to set titleAt itself.
Chat chat(const QString &id, qint64 updatedMs, QList<ChatMessage> messages = {}) {
  Chat c;
  c.id = id;
  c.title = u"Chat "_s + id;
  c.createdAt = c.titleAt = c.modelAt = Instant::fromMillis(1000);
  c.updatedAt = Instant::fromMillis(updatedMs);
  c.model = cloudModelOption();
  c.messages = std::move(messages);
  return c;
}

QStringList idsOf(const QList<Chat> &chats) {
  QStringList out;
  for (const Chat &c : chats) out.append(c.id);
  return out;
}

// A record without a payload is a deletion and gets " deleted" after its key, so one list
// comparison checks the order, the keys and the kind of change.
QStringList keysOf(const QList<sync::PendingChatRecord> &records) {
  QStringList out;
  for (const auto &r : records) out.append(r.key + (r.payload ? u""_s : u" deleted"_s));
  return out;
}

class ChatStoreTest : public testing::RecordStoreFixture {
protected:
  // The hooks in start capture this and read the two flags when called, so a test can flip them
  // while the store is running.
  bool notesLoaded = true;
  bool syncing = true;
  int pushes = 0;
  std::unique_ptr<ChatStore> store;

  // The base class sets up the file first; waiting for the load means that start builds the store
  // on contents that have already been read.
  void SetUp() override {
    RecordStoreFixture::SetUp();
    testing::waitFor(file->load());
  }
  void start(bool attach = true) {
    store = std::make_unique<ChatStore>(*file, [this] { return notesLoaded; }, clock);
    if (!attach) return;
    sync::RecordChats::Hooks hooks;
    hooks.syncsNow = [this] { return syncing; };
    hooks.requestPush = [this] {
      ++pushes;
      return QtFuture::makeReadyFuture();
    };
    // Ids are the key behind a fixed prefix, so a test can write one by hand: the key "c:c1" has
    // the id "id/c:c1".
    hooks.recordIdOf = [](const QString &key) { return u"id/"_s + key; };
    store->attachSync(std::move(hooks));
  }
  // The flush comes first because a reopened file can only give back what was written out; without
  // it the new store might miss the last changes.
  void restart() {
    testing::waitFor(file->flush());
    openFile();
    testing::waitFor(file->load());
    start();
  }
  // Pushes everything pending and has the service accept all of it, in one batch as record
  // sync does.
  QList<sync::PendingChatRecord> pushAll() {
    const QList<sync::PendingChatRecord> records = store->pendingChanges();
    store->beginBatch();
    for (const auto &r : records) store->onPushed(r);
    store->endBatch();
    return records;
  }
};

TEST_F(ChatStoreTest, NothingIsReadOrWrittenBeforeTheNotesLoad) {
  start();
  notesLoaded = true;
  store->putChat(chat(u"old"_s, 100));
  store->putChat(chat(u"new"_s, 200));
  // The first store has its chats in memory already, so only a new one can show that nothing is
  // read while the notes are not loaded.
  restart();
  notesLoaded = false;
  EXPECT_TRUE(store->chats().isEmpty());
  EXPECT_FALSE(store->isLoaded()) << "nothing read or remembered";
  store->putChat(chat(u"early"_s, 300));
  EXPECT_TRUE(stored(ChatStore::kChatsKey).contains(u"\"old\""_s))
      << "a change before the notes load is refused, not written over the stored chats";
  notesLoaded = true;
  // The chat "early" is missing here: a refused change is dropped, not kept for later.
  EXPECT_EQ(idsOf(store->chats()), (QStringList{u"new"_s, u"old"_s}));
}

TEST_F(ChatStoreTest, OrderPutDeleteAndErase) {
  // The stored order is 100, 300, 200, so a sorted result has to come from the reading.
  writeFile(u"{\"tuvoAi.chats.v1\":{\"chats\":["_s + json::encode(chat(u"a"_s, 100).toJson()) + u","_s +
            json::encode(chat(u"c"_s, 300).toJson()) + u","_s + json::encode(chat(u"b"_s, 200).toJson()) + u"]}}"_s);
  openFile();
  testing::waitFor(file->load());
  start();
  EXPECT_EQ(idsOf(store->chats()), (QStringList{u"c"_s, u"b"_s, u"a"_s})) << "newest first when read";

  QSignalSpy told(store.get(), &Observable::changed);
  // With an updatedAt of 50 this chat is older than all the others, so sorting by time would put
  // it last; only the put itself can bring it to the front.
  Chat renamed = chat(u"a"_s, 50);
  renamed.title = u"Renamed"_s;
  store->putChat(renamed);
  EXPECT_EQ(idsOf(store->chats()), (QStringList{u"a"_s, u"c"_s, u"b"_s})) << "put goes first whatever its time";
  EXPECT_EQ(store->chats().size(), 3) << "never two chats with one id";
  EXPECT_EQ(told.size(), 1);

  setNowMs(7000);
  store->deleteChat(u"c"_s);
  store->deleteChat(u"gone"_s);
  EXPECT_EQ(told.size(), 2) << "deleting what is not there does nothing";
  setNowMs(8000);
  store->deleteAll();
  // Each deletion keeps its own time: c stays at 7000 while deleteAll marks the remaining a and b
  // with 8000. The id "gone" was never a chat and leaves no mark.
  EXPECT_EQ(stored(ChatStore::kChatsKey), u"{\"chats\":[],\"deleted\":{\"a\":8000,\"b\":8000,\"c\":7000}}"_s);
  // Unlike deleteAll, erasing also forgets the deletion marks.
  store->eraseAll();
  EXPECT_EQ(stored(ChatStore::kChatsKey), u"{\"chats\":[],\"deleted\":{}}"_s);
}

TEST_F(ChatStoreTest, DamagedEntriesAreSkippedAndTheRestKept) {
  // The file holds four kinds of damage: a chat with only an id and a title, a message with the
  // role system, a deletion time that is text, and a sync state that is a string. The role is
  // swapped in the encoded text, which relies on role and text standing side by side in that
  // order; otherwise the replacement matches nothing and both messages are kept.
  writeFile(u"{\"tuvoAi.chats.v1\":{\"chats\":[{\"id\":\"nomodel\",\"title\":\"x\"},"_s +
            json::encode(chat(u"good"_s, 100, {msg(u"s"_s, u"sys"_s, 1), msg(u"u"_s, u"hi"_s, 2)}).toJson())
                .replace(u"\"role\":\"user\",\"text\":\"sys\""_s, u"\"role\":\"system\",\"text\":\"sys\""_s) +
            u"],\"deleted\":{\"x\":\"yesterday\",\"y\":5}},\"tuvoAi.chatSync.v1\":\"junk\"}"_s);
  openFile();
  testing::waitFor(file->load());
  start();
  ASSERT_EQ(idsOf(store->chats()), (QStringList{u"good"_s}));
  EXPECT_EQ(store->chats()[0].messages.size(), 1) << "the system message is dropped, the chat kept";
  // One unreadable deletion time costs only its own entry, not the whole map.
  EXPECT_EQ(store->deleted().keys(), (QList<QString>{u"y"_s}));
  EXPECT_TRUE(store->skipped()) << "an unreadable sync state fetches everything again";
  store->putChat(chat(u"next"_s, 200));
  EXPECT_TRUE(stored(ChatStore::kChatsKey).contains(u"\"good\""_s)) << "the next write keeps what did read";
}

TEST_F(ChatStoreTest, PushesHeadsAndPartsOnceAndRenamesAgain) {
  start();
  setNowMs(50'000);
  // A payload holds at most 3056 bytes with its fields, so 7000 one-byte letters need three parts.
  // With the head and the single part of the reply that makes five records.
  store->putChat(chat(u"c1"_s, 40'000, {msg(u"q"_s, QString(7000, u'a'), 39'000), msg(u"r"_s, u"ok"_s, 40'000, TuvoRole::assistant)}));
  EXPECT_TRUE(store->hasPendingChanges());
  const QList<sync::PendingChatRecord> first = pushAll();
  EXPECT_EQ(keysOf(first), (QStringList{u"c:c1"_s, u"m:c1:q:0"_s, u"m:c1:q:1"_s, u"m:c1:q:2"_s, u"m:c1:r:0"_s}));
  EXPECT_EQ(first[0].updatedAt, 50'000) << "a new head is stamped now";
  EXPECT_EQ(first[1].updatedAt, 39'000) << "a part carries its message's time";
  EXPECT_TRUE(store->pendingChanges().isEmpty());
  EXPECT_FALSE(store->hasPendingChanges());

  Chat renamed = *store->chatById(u"c1"_s);
  renamed.title = u"Trip"_s;
  renamed.titleAt = renamed.updatedAt = Instant::fromMillis(45'000);
  store->putChat(renamed);
  setNowMs(49'000);  // the clock went back: still after what the service has
  const QList<sync::PendingChatRecord> again = store->pendingChanges();
  ASSERT_EQ(keysOf(again), (QStringList{u"c:c1"_s})) << "a rename offers the head alone";
  // The service has the head at 50000 and the clock says 49000, so the stamp is the known time
  // plus one. A stamp of 49000 would make the rename look older than the record it replaces.
  EXPECT_EQ(again[0].updatedAt, 50'001);
}

TEST_F(ChatStoreTest, APushTakenInPartCompletesLater) {
  start();
  store->putChat(chat(u"c1"_s, 40'000, {msg(u"q"_s, QString(10000, u'a'), 39'000)}));
  const QList<sync::PendingChatRecord> first = store->pendingChanges();
  // 10000 letters take four parts, and the head is the fifth record.
  ASSERT_EQ(first.size(), 5);
  store->onPushed(first[0]);
  store->onPushed(first[1]);  // only the head and part 0 applied
  // Each record is settled by itself, so an accepted head does not count as the whole chat having
  // been sent.
  EXPECT_EQ(keysOf(store->pendingChanges()), (QStringList{u"m:c1:q:1"_s, u"m:c1:q:2"_s, u"m:c1:q:3"_s}));
}

TEST_F(ChatStoreTest, PulledPartsWaitForTheirHeadAndEachOther) {
  start();
  // The different ending shows that the text is joined by part number, since the parts arrive as
  // 2, 0, 1.
  const Chat remote = chat(u"r1"_s, 30'000, {msg(u"q"_s, QString(7000, u'x') + u"end"_s, 29'000)});
  const QList<ChatMessagePart> parts = splitMessageParts(remote.id, remote.messages[0]);
  ASSERT_EQ(parts.size(), 3);
  store->beginBatch();
  // A part that can be read is accepted even while its chat is unknown and its message incomplete;
  // it is held until the others come.
  EXPECT_TRUE(store->applyPulledPart(parts[2].toJson(), 100));
  EXPECT_TRUE(store->applyPulledPart(parts[0].toJson(), 100));
  EXPECT_EQ(stored(ChatStore::kSyncKey), u"null"_s) << "a batch writes once, at its end";
  store->endBatch();
  EXPECT_TRUE(store->chats().isEmpty());
  EXPECT_TRUE(store->applyPulledChat(ChatSyncRecord::fromChat(remote).toJson(), 100));
  ASSERT_EQ(store->chats().size(), 1) << "the head makes the chat";
  EXPECT_TRUE(store->chats()[0].messages.isEmpty()) << "parts 0 and 2 make no message";
  EXPECT_TRUE(store->applyPulledPart(parts[1].toJson(), 100));
  ASSERT_EQ(store->chats()[0].messages.size(), 1);
  EXPECT_EQ(store->chats()[0].messages[0].text, remote.messages[0].text);
  EXPECT_TRUE(store->pendingChanges().isEmpty()) << "what came from the service is not sent back";

  // The kind is right here; the refusal comes from the missing fields.
  EXPECT_FALSE(store->applyPulledPart(json::Object{{u"kind"_s, u"chatMessage"_s}}, 1)) << "not a part";
  EXPECT_FALSE(store->applyPulledChat(json::Object{{u"kind"_s, u"chat"_s}}, 1)) << "not a head";
}

TEST_F(ChatStoreTest, TitlesMergeByStampThenText) {
  start();
  Chat mine = chat(u"c1"_s, 10'000);
  mine.title = u"Alpha"_s;
  mine.titleAt = Instant::fromMillis(5000);
  store->putChat(mine);
  ChatSyncRecord theirs = ChatSyncRecord::fromChat(mine);
  theirs.title = {u"Older"_s, 4000};
  store->applyPulledChat(theirs.toJson(), 1);
  EXPECT_EQ(store->chats()[0].title, u"Alpha"_s);
  // The tie is settled by the text and not by which side is local, so two devices that exchange
  // heads end with the same title.
  theirs.title = {u"Beta"_s, 5000};
  store->applyPulledChat(theirs.toJson(), 2);
  EXPECT_EQ(store->chats()[0].title, u"Beta"_s) << "equal stamps: the greater JSON text";
}

TEST_F(ChatStoreTest, DeletionsReachTheServiceOnlyWhileSyncing) {
  start();
  setNowMs(60'000);
  store->putChat(chat(u"c1"_s, 40'000, {msg(u"q"_s, u"a"_s, 39'000), msg(u"r"_s, u"b"_s, 39'500)}));
  pushAll();
  // The clock goes back to before the head's stamp of 60000 but stays after the parts' 39000 and
  // 39500. The head's deletion therefore needs 60001, while 55000 is late enough for the parts.
  setNowMs(55'000);
  store->deleteChat(u"c1"_s);
  const QList<sync::PendingChatRecord> deletions = store->pendingChanges();
  EXPECT_EQ(keysOf(deletions), (QStringList{u"c:c1 deleted"_s, u"m:c1:q:0 deleted"_s, u"m:c1:r:0 deleted"_s}));
  for (const auto &d : deletions) EXPECT_GE(d.updatedAt, 55'000);
  EXPECT_EQ(deletions[0].updatedAt, 60'001) << "no earlier than the known time + 1";
  for (const auto &d : deletions) store->onPushed(d);
  EXPECT_FALSE(store->hasPendingChanges());

  // A record of the deleted chat that comes in later is absorbed and answered with a deletion.
  const Chat late = chat(u"c1"_s, 40'000, {msg(u"z"_s, u"late"_s, 41'000)});
  store->applyPulledPart(splitMessageParts(late.id, late.messages[0])[0].toJson(), 70'000);
  EXPECT_TRUE(store->chats().isEmpty());
  // Only the late part is answered, as the deletions of the chat's other records were already
  // accepted.
  EXPECT_EQ(keysOf(store->pendingChanges()), (QStringList{u"m:c1:z:0 deleted"_s}));

  // A chat deleted while sync is off is never passed on.
  store->putChat(chat(u"c2"_s, 80'000, {msg(u"q"_s, u"a"_s, 79'000)}));
  pushAll();
  syncing = false;
  store->deleteChat(u"c2"_s);
  // Sync is on again before the question is asked, so the empty list shows that the deletion
  // itself was not queued, not that a store with sync off stays silent.
  syncing = true;
  EXPECT_TRUE(store->pendingChanges().isEmpty());
}

TEST_F(ChatStoreTest, PulledDeletionRemovesTheChat) {
  start();
  store->putChat(chat(u"c1"_s, 40'000, {msg(u"q"_s, u"a"_s, 39'000)}));
  pushAll();
  // Once pushed, a record can be found again by its id; an id the store has not met gives no key.
  ASSERT_EQ(store->keyForRecordId(u"id/c:c1"_s), u"c:c1"_s);
  EXPECT_FALSE(store->keyForRecordId(u"id/unknown"_s));
  store->applyPulledDeletion(u"c:c1"_s, 50'000);
  EXPECT_TRUE(store->chats().isEmpty());
  // The mark takes the time that came with the deletion, not the local clock's.
  EXPECT_EQ(store->deleted().value(u"c1"_s), 50'000);
}

TEST_F(ChatStoreTest, ResetOffersEverythingAgainWithinTheBudget) {
  start();
  // Each chat makes 46 records, a head and 45 single parts, so 200 chats make 9200. Under a budget
  // of 8000 the most whole chats that fit are 173, with 7958 records, which is within the 50
  // allowed below.
  for (int c = 0; c < 200; ++c) {
    QList<ChatMessage> messages;
    for (int m = 0; m < 45; ++m) messages.append(msg(u"m%1"_s.arg(m), u"t"_s, 1000 + m));
    store->putChat(chat(u"c%1"_s.arg(c), 2000 + c, messages));
  }
  const QList<sync::PendingChatRecord> first = store->pendingChanges();
  EXPECT_LE(first.size(), ChatStore::kMaxKnownRecords);
  EXPECT_GT(first.size(), ChatStore::kMaxKnownRecords - 50) << "whole chats up to the budget";
  store->beginBatch();
  for (const auto &r : first) store->onPushed(r);
  store->endBatch();
  EXPECT_TRUE(store->pendingChanges().isEmpty()) << "nothing new past 8000 known records";
  store->resetSyncState();
  EXPECT_EQ(store->pendingChanges().size(), first.size()) << "offered again after a reset";
  // A reset leaves this flag clear, although a store that finds no stored state starts with it
  // set.
  EXPECT_FALSE(store->skipped());
}

TEST_F(ChatStoreTest, SyncStateSurvivesARestart) {
  start();
  EXPECT_TRUE(store->skipped()) << "no stored state: every chat record is fetched once";
  // The clearing has to be stored as well: after the restart the flag is read back, and must not
  // ask for a full fetch again.
  store->clearSkipped();
  store->putChat(chat(u"c1"_s, 40'000, {msg(u"q"_s, u"a"_s, 39'000)}));
  pushAll();
  restart();
  EXPECT_TRUE(store->pendingChanges().isEmpty()) << "known records are remembered";
  EXPECT_FALSE(store->skipped());
}

}  // namespace
}  // namespace tuvo
