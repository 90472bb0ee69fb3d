/*
 * Drives TaskStore through two routes and checks the entries, versions, dirty ids and tombstones
 * it ends up with. One route writes checklist text into a note document and reconciles, which is
 * how lines become entries; the other calls the store directly, as an action on a task or the
 * record sync would. A Device bundles the settings file, documents and store of one installation,
 * and devices in a test share one hand-moved clock, so stamps and versions can be compared as
 * exact numbers. A document has to be marked dirty before a later reconcile looks at it again, so
 * tests that change only the store mark it themselves.
 */
#include "tasks/task_store.h"

#include "core/json/json.h"
#include "editor/markdown/lines/task_lines.h"
#include "model/note_doc.h"
#include "store/json_file_store.h"
#include "sync/store/doc_store.h"
#include "tasks/task_tracker.h"
#include "testing/fake_clock.h"
#include "testing/tasks/fake_record_sync.h"
#include "testing/wait_for.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo {
namespace {

// One device: its settings file, its note documents and its task store.
struct Device {
  Device(const QString &folder, const QString &replica, testing::FakeClock &clock)
      : scheduler(clock),
        file(u"tuvo-notes.json"_s, JsonFileStoreOptions{folder, &scheduler, nullptr, nullptr}),
        docs(replica, DocStoreOptions{folder + u"/tuvo-docs"_s, &scheduler, nullptr, 1000}),
        store(file, clock) {
    // The settings must be read before the store writes to them. The store's own load() is not
    // called, so a Device starts with no entries and its first reconcile counts as the first pass.
    waitFor(file.load());
  }

  // Creates the record on first use, so a test can name a note without setting it up; later calls
  // reach the same document and its anchors live on between edits.
  NoteDoc &doc(const QString &noteId) {
    DocRecord *record = docs.cached(noteId);
    if (!record) record = docs.createRecord(noteId, QString());
    return record->document();
  }
  void setText(const QString &noteId, const QString &text, qint64 now = 1000) {
    NoteDocFields fields;
    fields.text = text;
    fields.createdMs = 1;
    // No changed places are given, so the document has to work out the edit from the old and new
    // text. Which characters survive that comparison decides which anchors survive.
    doc(noteId).update(fields, std::nullopt, now);
    docs.markDirty(noteId);
  }
  void reconcile(const TaskStore::IdFor &idFor) {
    // A note counts as existing unless the test put its id in `gone`, whether or not it has a
    // document.
    store.reconcile(docs, idFor, [this](const QString &id) { return !gone.contains(id); });
  }
  // The live entry on the line whose words are `words`.
  std::optional<TaskEntry> entryFor(const QString &words) const {
    // Words are compared by hash because an entry holds no text. If two lines share the same
    // words, the entry added first is returned.
    for (const TaskEntry &e : store.entries())
      if (e.words.v == hashTaskText(words)) return e;
    return std::nullopt;
  }

  // Declaration order matters: the file and the documents take the scheduler's address while being
  // built, and the store takes the file, so each must outlive what follows it.
  testing::FakeScheduler scheduler;
  JsonFileStore file;
  DocStore docs;
  TaskStore store;
  QSet<QString> gone;
};

class TaskStoreTest : public ::testing::Test {
protected:
  // Ids come from the master key, the note and the anchor alone, so two devices with the same key
  // and the same document arrive at equal ids.
  TaskStore::IdFor named() {
    return [this](const QString &n, const QString &a) { return key.deriveTaskId(n, a); };
  }
  // Ids in the "local-" form, made without the master key. The 64 characters match the length of
  // the key text TaskTracker keeps: 32 random bytes written as hex.
  static TaskStore::IdFor local() {
    return [](const QString &n, const QString &a) { return localTaskIdWith(QByteArray(64, '1'), n, a); };
  }
  // The anchor and words belong to no document, so this suits tests that call the store directly
  // and never reconcile.
  TaskEntry entry(const QString &id, const QString &noteId = u"n"_s) {
    return TaskEntry::fresh(id, noteId, u"r:1"_s, u"h"_s, 5, 5);
  }

  // The folder and clock come before the device because its constructor uses both. The fixture is
  // built anew for each test, so no saved file carries over.
  QTemporaryDir dir;
  testing::FakeClock clock;
  crypto::MasterKey key = testing::testMasterKey(0);
  Device a{dir.path() + u"/a"_s, u"replica-a"_s, clock};
};

// A line already ticked when first seen gets no entry, so only "a" is counted. Once "b" is
// unticked it is an open line without an entry and gets one.
TEST_F(TaskStoreTest, FirstPassSkipsTickedLinesUntilUnticked) {
  a.setText(u"n"_s, u"Title\n☐ a\n☑ b"_s);
  a.reconcile(named());
  ASSERT_EQ(a.store.size(), 1);
  EXPECT_TRUE(a.store.scanned());
  EXPECT_TRUE(a.entryFor(u"a"_s));
  clock.advance(1s);
  a.setText(u"n"_s, u"Title\n☐ a\n☐ b"_s);
  a.reconcile(named());
  EXPECT_EQ(a.store.size(), 2);
}

TEST_F(TaskStoreTest, TickingStampsDoneAndRewordingKeepsTheId) {
  a.setText(u"n"_s, u"☐ buy milk\n☐ other"_s);
  a.reconcile(named());
  const TaskEntry first = *a.entryFor(u"buy milk"_s);
  clock.advance(1s);
  const qint64 tickedAt = clock.now().toMillis();
  a.setText(u"n"_s, u"☑ buy milk\n☐ other"_s);
  a.reconcile(named());
  const TaskEntry ticked = *a.store.entryById(first.id);
  EXPECT_EQ(ticked.doneAt.v, tickedAt);
  EXPECT_EQ(ticked.doneAt.at, tickedAt);
  clock.advance(1s);
  // Unticks and rewords in the same edit. Both fields must take the new time, while the id and
  // `addedAt` stay because the line's anchor survived.
  a.setText(u"n"_s, u"☐ buy oat milk\n☐ other"_s);
  a.reconcile(named());
  const auto reworded = a.store.entryById(first.id);
  ASSERT_TRUE(reworded);
  EXPECT_FALSE(reworded->isDone());
  EXPECT_EQ(reworded->doneAt.at, clock.now().toMillis());
  EXPECT_EQ(reworded->words.v, hashTaskText(u"buy oat milk"));
  EXPECT_EQ(reworded->words.at, clock.now().toMillis());
  EXPECT_EQ(reworded->addedAt, first.addedAt);
}

// Moving "a" below "c" in one edit deletes its characters and inserts new ones, so the old anchor
// is lost and the entry is found again by its words. The id changes with the anchor, but
// `addedAt`, `touchedAt` and the flag move along.
TEST_F(TaskStoreTest, LineMovedInOneEditKeepsFlagsUnderANewId) {
  for (const bool localIds : {false, true}) {
    SCOPED_TRACE(localIds ? "local ids" : "name-based ids");
    Device d(dir.path() + (localIds ? u"/local"_s : u"/named"_s), u"replica-d"_s, clock);
    const TaskStore::IdFor idFor = localIds ? local() : named();
    d.setText(u"n"_s, u"T\n☐ a\n☐ b\n☐ c"_s);
    d.reconcile(idFor);
    const TaskEntry before = *d.entryFor(u"a"_s);
    d.store.put(before.copyWith({.touchedAt = 42, .dot = StampedValue<bool>{true, 42}}));
    clock.advance(1s);
    d.setText(u"n"_s, u"T\n☐ b\n☐ c\n☐ a"_s);
    d.reconcile(idFor);
    const auto after = d.entryFor(u"a"_s);
    ASSERT_TRUE(after);
    EXPECT_NE(after->id, before.id);
    EXPECT_NE(after->anchor, before.anchor);
    EXPECT_EQ(after->addedAt, before.addedAt);
    EXPECT_EQ(after->touchedAt, 42);
    EXPECT_TRUE(after->dot.v);
    EXPECT_FALSE(d.store.entryById(before.id));
    // The abandoned id leaves a tombstone only when it is name-based; an id in the local form
    // leaves none.
    EXPECT_EQ(d.store.tombstoneOf(before.id).has_value(), !localIds);
    EXPECT_EQ(d.store.size(), 3);
  }
}

// Differs from a move by the reconcile between the two edits: the entry is dropped in that pass,
// so nothing is left to match by words when the line returns, and it gets a later `addedAt`.
TEST_F(TaskStoreTest, RemovedThenReinsertedStartsAnew) {
  a.setText(u"n"_s, u"T\n☐ a\n☐ b"_s);
  a.reconcile(named());
  const TaskEntry before = *a.entryFor(u"a"_s);
  clock.advance(1s);
  a.setText(u"n"_s, u"T\n☐ b"_s);
  a.reconcile(named());
  EXPECT_FALSE(a.entryFor(u"a"_s));
  clock.advance(1s);
  a.setText(u"n"_s, u"T\n☐ b\n☐ a"_s);
  a.reconcile(named());
  EXPECT_GT(a.entryFor(u"a"_s)->addedAt, before.addedAt);
}

TEST_F(TaskStoreTest, TwoAnchorsOnOneLineFoldIntoTheOlder) {
  a.setText(u"n"_s, u"☐ abc"_s);
  a.reconcile(named());
  const TaskEntry older = a.store.entries().first();
  // A second entry anchored one unit further into the same words.
  NoteDoc &doc = a.doc(u"n"_s);
  // In "☐ abc" the box is at 0, the space at 1 and the letters at 2 to 4, so this offset is still
  // on the same line.
  const QString anchor = doc.anchorAt(4).key();
  TaskEntry younger = TaskEntry::fresh(key.deriveTaskId(u"n"_s, anchor), u"n"_s, anchor, older.words.v, 9,
                                       older.addedAt + 10);
  younger.dismissed = {true, 50};
  a.store.put(younger);
  // Putting an entry does not change the document, so without this the next pass would skip the
  // note and leave both entries.
  a.docs.markDirty(u"n"_s);
  a.reconcile(named());
  ASSERT_EQ(a.store.size(), 1);
  const TaskEntry kept = a.store.entries().first();
  EXPECT_EQ(kept.id, older.id);
  // The fold keeps the older id but not only the older state: the younger entry's dismissal is
  // carried over before that entry is removed.
  EXPECT_TRUE(kept.dismissed.v);
  EXPECT_TRUE(a.store.tombstoneOf(younger.id));
}

TEST_F(TaskStoreTest, EntryOfAnElementNotYetReceivedIsLeftAlone) {
  a.setText(u"n"_s, u"☐ abc"_s);
  // The anchor names a replica this document has no elements from. Its element may still arrive,
  // so the entry is kept and is not matched to the line, although the words agree.
  TaskEntry foreign = TaskEntry::fresh(u"f"_s, u"n"_s, u"other-device:7"_s, hashTaskText(u"abc"), 3, 3);
  a.store.put(foreign);
  a.reconcile(named());
  EXPECT_EQ(a.store.entryById(u"f"_s), foreign);
  EXPECT_EQ(a.store.size(), 2);  // the line got an entry of its own meanwhile
  // An anchor of this document's own replica that no longer exists is looked for by words.
  TaskEntry own = TaskEntry::fresh(u"o"_s, u"n"_s, u"replica-a:999"_s, hashTaskText(u"zzz"), 3, 3);
  a.store.put(own);
  a.docs.markDirty(u"n"_s);
  a.reconcile(named());
  // The document's own replica cannot have elements still to come, so a missing one is gone. No
  // line has the words "zzz" either, so the entry is dropped.
  EXPECT_FALSE(a.store.entryById(u"o"_s));
}

TEST_F(TaskStoreTest, DeletedNoteLosesItsEntries) {
  a.setText(u"n"_s, u"☐ a\n☐ b"_s);
  a.setText(u"m"_s, u"☐ c"_s);
  a.reconcile(named());
  ASSERT_EQ(a.store.size(), 3);
  a.gone.insert(u"n"_s);
  // The note must be visited for its absence to be noticed. Its two entries become two tombstones,
  // and the entry of "m" stays.
  a.docs.markDirty(u"n"_s);
  a.reconcile(named());
  EXPECT_EQ(a.store.size(), 1);
  EXPECT_EQ(a.store.tombstones().size(), 2);
}

TEST_F(TaskStoreTest, DirtyTombstoneOutranksOlderRemoteEntries) {
  clock.set(Instant::fromMillis(100));
  TaskEntry e = entry(u"t"_s);
  a.store.put(e);  // version 100
  clock.set(Instant::fromMillis(150));
  a.store.removeNoteTasks(u"n"_s);  // tombstone at 150
  ASSERT_EQ(a.store.tombstoneOf(u"t"_s), 150);
  TaskEntry remote = e.copyWith({.touchedAt = 9});
  a.store.applyRemoteEntry(remote, 100);
  EXPECT_FALSE(a.store.entryById(u"t"_s));
  // A tie goes to the remote side: 100 is below the tombstone's 150 and was ignored, 150 equals it
  // and brings the entry back clean.
  a.store.applyRemoteEntry(remote, 150);
  ASSERT_TRUE(a.store.entryById(u"t"_s));
  EXPECT_EQ(a.store.entryById(u"t"_s)->touchedAt, 9);
  EXPECT_FALSE(a.store.tombstoneOf(u"t"_s));
  EXPECT_FALSE(a.store.isDirty(u"t"_s));
  EXPECT_EQ(a.store.versionOf(u"t"_s), 150);
}

TEST_F(TaskStoreTest, RemoteEntryMeetsLocalChanges) {
  clock.set(Instant::fromMillis(1000));
  const TaskEntry e = entry(u"t"_s);
  a.store.put(e);  // dirty, version 1000
  TaskEntry remote = e.copyWith({.dot = StampedValue<bool>{true, 7}});
  a.store.applyRemoteEntry(remote, 2000);
  EXPECT_TRUE(a.store.entryById(u"t"_s)->dot.v);
  // The clock still reads 1000, so this version comes from the remote one, 2000 + 1. The merged
  // entry stays dirty and its push ranks above the record just received.
  EXPECT_EQ(a.store.versionOf(u"t"_s), 2001);
  EXPECT_TRUE(a.store.isDirty(u"t"_s));
  // A deletion older than the local version is ignored while dirty.
  a.store.applyRemoteDeletion(u"t"_s, 1500);
  EXPECT_TRUE(a.store.entryById(u"t"_s));
  a.store.applyRemoteDeletion(u"t"_s, 2001);
  EXPECT_FALSE(a.store.entryById(u"t"_s));
  // The removal came from the server, so there is nothing to push and no tombstone is left.
  EXPECT_FALSE(a.store.tombstoneOf(u"t"_s));
}

TEST_F(TaskStoreTest, MarkPushedWithAnOlderVersionKeepsTheIdDirty) {
  clock.set(Instant::fromMillis(1000));
  a.store.put(entry(u"t"_s));
  clock.set(Instant::fromMillis(1200));
  a.store.put(entry(u"t"_s).copyWith({.touchedAt = 1}));
  // Stands for the answer to a push sent before the second edit. Clearing the id at 1000 would
  // lose the edit made at 1200, so it stays dirty until that version is confirmed.
  a.store.markPushed(u"t"_s, 1000);
  EXPECT_TRUE(a.store.isDirty(u"t"_s));
  a.store.markPushed(u"t"_s, 1200);
  EXPECT_FALSE(a.store.isDirty(u"t"_s));
  EXPECT_TRUE(a.store.pendingChanges().isEmpty());
}

TEST_F(TaskStoreTest, OneSavePerSyncBatch) {
  int notices = 0;
  QObject::connect(&a.store, &Observable::changed, &a.store, [&] { ++notices; });
  const int saves = a.store.saveCount();
  a.store.beginSyncBatch();
  for (int i = 0; i < 5; ++i) a.store.applyRemoteEntry(entry(u"t"_s + QString::number(i)), 100 + i);
  a.store.setCursor(7);
  EXPECT_EQ(a.store.saveCount(), saves);
  a.store.endSyncBatch();
  EXPECT_EQ(a.store.saveCount(), saves + 1);
  // The batch holds back the save but not the notices: five entries and the cursor make six.
  EXPECT_EQ(notices, 6);
  EXPECT_EQ(a.file.getObject(u"tasks.v1")->value(u"cursor").toInt(), 7);
}

TEST_F(TaskStoreTest, SaveAndLoadKeepEntriesAndMakeTombstonesDirty) {
  clock.set(Instant::fromMillis(1000));
  a.store.put(entry(u"dirty"_s));
  a.store.put(entry(u"clean"_s, u"m"_s));
  a.store.markPushed(u"clean"_s, 1000);
  a.store.put(entry(u"gone"_s, u"g"_s));
  a.store.removeNoteTasks(u"g"_s);
  // One below the tombstone's version, so the removal is not confirmed. Each removed entry has a
  // note of its own because removeNoteTasks takes a whole note.
  a.store.markPushed(u"gone"_s, *a.store.tombstoneOf(u"gone"_s) - 1);  // still dirty
  a.store.applyRemoteEntry(entry(u"stone2"_s, u"s"_s), 50);
  a.store.removeNoteTasks(u"s"_s);
  a.store.setCursor(33);

  // Reads what the first store put into the same JsonFileStore, so the comparison covers the saved
  // form of entries, versions, dirty ids and tombstones.
  TaskStore reloaded(a.file, clock);
  reloaded.load();
  EXPECT_EQ(reloaded.cursor(), 33);
  ASSERT_EQ(reloaded.entries().size(), 2);
  for (const TaskEntry &e : a.store.entries()) {
    EXPECT_EQ(reloaded.entryById(e.id), e);
    EXPECT_EQ(reloaded.versionOf(e.id), a.store.versionOf(e.id));
    EXPECT_EQ(reloaded.isDirty(e.id), a.store.isDirty(e.id));
  }
  EXPECT_FALSE(reloaded.isDirty(u"clean"_s));
  EXPECT_EQ(reloaded.tombstones(), a.store.tombstones());
  for (const QString &id : reloaded.tombstones().keys()) EXPECT_TRUE(reloaded.isDirty(id));
}

TEST_F(TaskStoreTest, PatchedSaveMatchesAFullOne) {
  for (int i = 0; i < 5; ++i) a.store.put(entry(u"e"_s + QString::number(i), u"n"_s + QString::number(i % 2)));
  const auto savedText = [this] { return json::encode(a.file.get(u"tasks.v1")); };
  // A new store has no list to patch, so its save builds the whole of it. This overwrites
  // "tasks.v1", which is why the patched text is always taken first.
  const auto fullText = [this] {
    TaskStore copy(a.file, clock);
    copy.load();
    copy.save();
    return json::encode(a.file.get(u"tasks.v1"));
  };
  // Changes that keep the list's shape, then ones that change it.
  clock.advance(1s);
  // entry() defaults to note "n", so this also moves e2 out of "n0" while its place in the list
  // stays.
  a.store.put(entry(u"e2"_s).copyWith({.touchedAt = 5}));
  a.store.markPushed(u"e3"_s, *a.store.versionOf(u"e3"_s));
  QString patched = savedText();
  EXPECT_EQ(patched, fullText());
  // Removes e1 and e3, the odd ones, so the list can no longer be patched in place.
  a.store.removeNoteTasks(u"n1"_s);
  a.store.put(entry(u"e9"_s));
  patched = savedText();
  EXPECT_EQ(patched, fullText());
}

TEST_F(TaskStoreTest, LoadSkipsWhatDoesNotRead) {
  // Each value is wrong in its own way: a cursor that is no whole number, a number for a flag, an
  // entry that is no object, one with only an id, one with a text version and an empty payload,
  // and a tombstone with a text version. Only "t" reads, and the bad items beside it do not stop
  // the load.
  a.file.put(u"tasks.v1"_s, json::parse(u"{\"cursor\":1.5,\"scanned\":1,\"entries\":[3,{\"id\":\"x\"},"
                                        u"{\"id\":\"y\",\"updatedAt\":\"2\",\"payload\":{}}],\"stones\":{\"s\":\"1\",\"t\":4}}"));
  TaskStore reloaded(a.file, clock);
  reloaded.load();
  EXPECT_EQ(reloaded.cursor(), 0);
  EXPECT_FALSE(reloaded.scanned());
  EXPECT_EQ(reloaded.size(), 0);
  EXPECT_EQ(reloaded.tombstones().keys(), QStringList{u"t"_s});
}

TEST_F(TaskStoreTest, RekeyMovesLocalEntriesWithoutTombstones) {
  a.setText(u"n"_s, u"☐ a\n☐ b"_s);
  a.reconcile(local());
  ASSERT_EQ(a.store.size(), 2);
  a.store.rekey(named());
  ASSERT_EQ(a.store.size(), 2);
  for (const TaskEntry &e : a.store.entries()) {
    EXPECT_EQ(e.id, key.deriveTaskId(e.noteId, e.anchor));
    EXPECT_TRUE(a.store.isDirty(e.id));
  }
  EXPECT_TRUE(a.store.tombstones().isEmpty());
  // Two live entries and nothing else: the local ids they left are not pushed as removals.
  EXPECT_EQ(a.store.pendingChanges().size(), 2);
}

TEST_F(TaskStoreTest, TwoDevicesDeriveTheSameIdsAndConverge) {
  Device b(dir.path() + u"/b"_s, u"replica-b"_s, clock);
  testing::FakeRecordServer server;
  testing::FakeRecordSync syncA(server, a.store, key);
  testing::FakeRecordSync syncB(server, b.store, key);
  a.setText(u"n"_s, u"Plan\n☐ call Ann\n☐ buy milk\n☐ pay rent"_s);
  // B holds the same document, as note sync would give it.
  b.doc(u"n"_s).fromSnapshot(a.doc(u"n"_s).toSnapshot());
  b.docs.markDirty(u"n"_s);
  a.reconcile(named());
  // B adds its entries 10 ms after A, so the two sides start with different stamps that the sync
  // has to settle.
  clock.advance(10ms);
  b.reconcile(named());
  QStringList idsA, idsB;
  for (const TaskEntry &e : a.store.entries()) idsA.append(e.id);
  for (const TaskEntry &e : b.store.entries()) idsB.append(e.id);
  EXPECT_EQ(idsA, idsB);

  // Each side acts on a different task, then both sync until nothing is left to send.
  clock.advance(1s);
  a.store.put(a.entryFor(u"call Ann"_s)->copyWith({.doNow = StampedValue<bool>{true, clock.now().toMillis()}}));
  clock.advance(1s);
  b.store.put(b.entryFor(u"pay rent"_s)->copyWith({.dismissed = StampedValue<bool>{true, clock.now().toMillis()}}));
  // More than one round is needed because A syncs first and cannot have B's change until B has
  // pushed it; a merge may also leave an entry to push again.
  for (int round = 0; round < 4; ++round) {
    clock.advance(1s);
    syncA.run();
    clock.advance(1s);
    syncB.run();
  }
  EXPECT_TRUE(a.store.pendingChanges().isEmpty());
  EXPECT_TRUE(b.store.pendingChanges().isEmpty());
  ASSERT_EQ(a.store.size(), 3);
  // Whole entries are compared, so the stamps must agree as well as the flags each side set.
  for (const TaskEntry &e : a.store.entries()) EXPECT_EQ(b.store.entryById(e.id), e);
  EXPECT_TRUE(b.entryFor(u"call Ann"_s)->doNow.v);
  EXPECT_TRUE(a.entryFor(u"pay rent"_s)->dismissed.v);
  EXPECT_EQ(syncA.foreignRecords + syncB.foreignRecords, 0);
}

}  // namespace
}  // namespace tuvo
