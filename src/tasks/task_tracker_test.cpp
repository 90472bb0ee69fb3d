/*
 * Runs a tracker on real note, sync state and document stores in a temporary folder and checks the
 * task entries it derives from note text. Most tests edit notes through the note store, call
 * settleEvents() so that the tracker gets its turn to scan, and then read its entries. Files are
 * looked at after a flush of the documents. restart() rebuilds every object on the same folder, so
 * what is seen after it has come from disk. The last test calls holdsOnlyTasks() directly and
 * needs no fixture.
 */
#include "tasks/task_tracker.h"

#include "core/json/json.h"
#include "editor/markdown/lines/task_lines.h"
#include "model/note_store.h"
#include "store/json_file_store.h"
#include "sync/store/doc_store.h"
#include "sync/store/sync_state.h"
#include "testing/tasks/fake_record_sync.h"
#include "testing/wait_for.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// The tracker on the real stores of one application folder.
class TaskTrackerTest : public ::testing::Test {
protected:
  void SetUp() override { start(); }

  // The file store comes first because the other three are built on it, and the tracker last
  // because it takes all of them. It returns once the notes are loaded and the tracker is ready,
  // so a test can use both at once.
  void start() {
    file = std::make_unique<JsonFileStore>(u"tuvo-notes.json"_s, JsonFileStoreOptions{dir.path(), nullptr, nullptr, nullptr});
    notes = std::make_unique<NoteStore>(*file);
    syncState = std::make_unique<SyncState>(*file);
    TaskTrackerOptions options;
    options.docFolder = docFolder();
    // Each call repeats one byte, and the byte goes up from call to call: the first gives all 1s,
    // the next all 2s. restart() leaves the counter alone, so bytes drawn after a restart differ
    // from the earlier ones.
    options.randomBytes = [this](qsizetype n) { return QByteArray(n, char(++randomFill)); };
    tracker = std::make_unique<TaskTracker>(*notes, *syncState, *file, options);
    waitFor(notes->load());
    waitFor(tracker->ready());
  }
  // Writes everything out and starts again on the same folder.
  void restart() {
    // Both flushes must end before the resets, as the new stores read only what has reached the
    // folder.
    waitFor(tracker->docs()->flush());
    waitFor(file->flush());
    // Reverse of the order in start(): the tracker was given references to the others, so it goes
    // before them.
    tracker.reset();
    syncState.reset();
    notes.reset();
    file.reset();
    start();
  }
  [[nodiscard]] QString docFolder() const { return dir.path() + u"/tuvo-docs"_s; }
  // Looks at the disk and not at the cached documents, so flush first or a new document may not
  // show yet.
  [[nodiscard]] bool hasDocFile(const QString &noteId) const {
    return QFile::exists(docFolder() + u"/"_s + noteId + u".json"_s);
  }
  void flushDocs() { waitFor(tracker->docs()->flush()); }

  // Declared first and so destroyed last: the stores are gone before the folder is removed.
  QTemporaryDir dir;
  int randomFill = 0;
  std::unique_ptr<JsonFileStore> file;
  std::unique_ptr<NoteStore> notes;
  std::unique_ptr<SyncState> syncState;
  std::unique_ptr<TaskTracker> tracker;
};

TEST_F(TaskTrackerTest, DocumentsOnlyForNotesWithTasks) {
  const Note plain = notes->createNote(u"Shopping\nmilk"_s);
  settleEvents();
  flushDocs();
  EXPECT_FALSE(hasDocFile(plain->id));
  EXPECT_EQ(tracker->store().size(), 0);

  notes->updateContentFromEditor(plain->id, u"Shopping\nmilk\n☐ a"_s, {});
  settleEvents();
  flushDocs();
  EXPECT_TRUE(hasDocFile(plain->id));
  const QList<TaskEntry> entries = tracker->store().entries();
  ASSERT_EQ(entries.size(), 1);
  EXPECT_TRUE(entries[0].id.startsWith(u"local-"));
  // The id is a function of the note id and the line's anchor, so it can be computed again at any
  // time.
  EXPECT_EQ(entries[0].id, tracker->localTaskId(plain->id, entries[0].anchor));
  EXPECT_TRUE(tracker->docs()->cached(plain->id)->offline);
}

// Two edits and a new note before the events run are handled by a single scan, which ends with a,
// b, c and d: four entries.
TEST_F(TaskTrackerTest, ChangesInOneEventCostOneScan) {
  const Note n = notes->createNote(u"T\n☐ a"_s);
  settleEvents();
  // Read after the first note's own scan, so that only the later changes are counted.
  const int before = tracker->scanCount();
  notes->updateContentFromEditor(n->id, u"T\n☐ a\n☐ b"_s, {});
  notes->updateContentFromEditor(n->id, u"T\n☐ a\n☐ b\n☐ c"_s, {});
  notes->createNote(u"☐ d"_s);
  settleEvents();
  EXPECT_EQ(tracker->scanCount(), before + 1);
  EXPECT_EQ(tracker->store().size(), 4);
}

// While a hook is attached, a new note causes no scan and no entry; refresh() runs the hook
// instead. Detaching brings one scan, which finds the note made in the meantime.
TEST_F(TaskTrackerTest, SyncHookStopsScansUntilDetached) {
  int hookRuns = 0;
  tracker->attachSyncHook([&hookRuns]() -> QCoro::Task<void> {
    ++hookRuns;
    co_return;
  });
  const int before = tracker->scanCount();
  notes->createNote(u"☐ a"_s);
  settleEvents();
  EXPECT_EQ(tracker->scanCount(), before);
  EXPECT_EQ(tracker->store().size(), 0);
  // Not awaited: settleEvents() lets the hook run, and the variable keeps the returned task alive
  // until then.
  auto refreshed = tracker->refresh();
  settleEvents();
  EXPECT_EQ(hookRuns, 1);

  tracker->detachSyncHook();
  settleEvents();
  EXPECT_EQ(tracker->scanCount(), before + 1);
  EXPECT_EQ(tracker->store().size(), 1);
}

// Giving entries new ids must not look like deleting the old ones: both entries stay and no
// tombstone appears, neither after the rekey nor after the reconciliation that uses the same id
// function.
TEST_F(TaskTrackerTest, RekeyToNameBasedIdsLeavesNoTombstones) {
  notes->createNote(u"T\n☐ a\n☐ b"_s);
  settleEvents();
  ASSERT_EQ(tracker->store().size(), 2);
  const crypto::MasterKey key = testing::testMasterKey(3);
  tracker->store().rekey([&key](const QString &n, const QString &a) { return key.deriveTaskId(n, a); });
  EXPECT_TRUE(tracker->store().tombstones().isEmpty());
  for (const TaskEntry &e : tracker->store().entries()) EXPECT_EQ(e.id, key.deriveTaskId(e.noteId, e.anchor));
  // The record sync's reconciliation keeps them.
  tracker->store().reconcile(*tracker->docs(), [&key](const QString &n, const QString &a) { return key.deriveTaskId(n, a); },
                             [](const QString &) { return true; });
  EXPECT_EQ(tracker->store().size(), 2);
  EXPECT_TRUE(tracker->store().tombstones().isEmpty());
}

// Both notes lose their entries, but only the one never seeded also loses its document and file.
TEST_F(TaskTrackerTest, DeletingANeverSyncedNoteDropsItsRecord) {
  const Note unsynced = notes->createNote(u"☐ a"_s);
  const Note synced = notes->createNote(u"☐ b"_s);
  settleEvents();
  flushDocs();
  // Set by hand, as no sync runs here; the two notes are otherwise treated alike.
  tracker->docs()->cached(synced->id)->seeded = true;
  ASSERT_TRUE(hasDocFile(unsynced->id));
  notes->deleteForever(unsynced->id);
  notes->deleteForever(synced->id);
  settleEvents();
  flushDocs();
  EXPECT_FALSE(hasDocFile(unsynced->id));
  EXPECT_FALSE(tracker->docs()->cached(unsynced->id));
  EXPECT_TRUE(tracker->docs()->cached(synced->id));
  EXPECT_EQ(tracker->store().size(), 0);
}

TEST_F(TaskTrackerTest, LocalKeyIsKeptAndRemadeWhenUnreadable) {
  const json::Object stored = *file->getObject(TaskTracker::kLocalKey);
  EXPECT_EQ(stored.value(u"key").toString().size(), 64);
  EXPECT_EQ(stored.value(u"replica").toString().size(), 12);
  // No such note exists. The id depends on the arguments and the stored key, so comparing it
  // before and after shows whether the key is the same.
  const QString before = tracker->localTaskId(u"n"_s, u"r:1"_s);
  restart();
  EXPECT_EQ(tracker->localTaskId(u"n"_s, u"r:1"_s), before);

  // A number where an object is expected stands for an unreadable value. restart() flushes it to
  // disk before the new tracker looks for its key.
  file->put(TaskTracker::kLocalKey.toString(), 12);
  restart();
  const json::Object remade = *file->getObject(TaskTracker::kLocalKey);
  EXPECT_NE(remade.value(u"key").toString(), stored.value(u"key").toString());
  EXPECT_NE(tracker->localTaskId(u"n"_s, u"r:1"_s), before);
}

TEST_F(TaskTrackerTest, TasksSurviveARestart) {
  const Note n = notes->createNote(u"T\n☐ a\n☐ b"_s);
  settleEvents();
  const QList<TaskEntry> before = tracker->store().entries();
  restart();
  EXPECT_EQ(tracker->store().entries(), before);
  // The device's document replica is the start of the device id, made once.
  EXPECT_EQ(tracker->docs()->replicaId(), syncState->deviceId()->left(12));
  // The first line's text changes but its id must not: the id follows the anchor, which has to
  // outlive both the restart and the edit.
  notes->updateContentFromEditor(n->id, u"T\n☐ a!\n☐ b"_s, {});
  settleEvents();
  EXPECT_EQ(tracker->store().entries().first().id, before.first().id);
}

// Many new notes at once have their documents built on every core and written in two
// batches: the entries are still taken in note order, each line's id from its anchor. Few
// of them hold tasks, so that few files are written.
TEST_F(TaskTrackerTest, ManyNewNotesAtOnce) {
  constexpr int kCount = 130;
  QList<Note> many;
  const Instant created = Instant::fromMillis(1'700'000'000'000);
  for (int n = 0; n < kCount; ++n) {
    NoteData data;
    data.id = u"bulk"_s + QString::number(n);
    // Every tenth note, from bulk0 to bulk120, holds tasks: 13 of the 130.
    data.body = n % 10 != 0 ? u"no tasks here"_s
                            : u"List\n☐ first\n- [x] done\n☐ second "_s + QString::number(n);
    // bulk0 gets 130 ms and bulk120 gets 10 ms, so among the notes with tasks bulk120 is the
    // oldest and its entries come first.
    data.createdAt = created + std::chrono::milliseconds(kCount - n);  // the last made first
    data.updatedAt = data.createdAt;
    many.append(Note(std::move(data)));
  }
  notes->mergeNotes(many);
  settleEvents();
  flushDocs();

  const QList<TaskEntry> entries = tracker->store().entries();
  // 130 / 10 * 2 = 26: the two open lines of each list count, the ticked one does not.
  ASSERT_EQ(entries.size(), kCount / 10 * 2);
  EXPECT_EQ(entries.front().noteId, u"bulk120"_s);
  EXPECT_EQ(entries.back().noteId, u"bulk0"_s);
  for (qsizetype i = 0; i < entries.size(); ++i) {
    const TaskEntry &entry = entries[i];
    // Strictly rising, so even the two tasks of one note have different times.
    if (i > 0) {
      EXPECT_LT(entries[i - 1].addedAt, entry.addedAt);
    }
    EXPECT_EQ(entry.id, tracker->localTaskId(entry.noteId, entry.anchor));
    // Entries alternate between the two lines of a note, and mid(4) cuts off "bulk": for bulk120
    // the second text is "second 120".
    const QString words = i % 2 == 0 ? u"first"_s : u"second "_s + entry.noteId.mid(4);
    EXPECT_EQ(entry.words.v, hashTaskText(words)) << entry.noteId.toStdString();
    DocRecord *record = tracker->docs()->cached(entry.noteId);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->document().text(), (*notes->findNote(entry.noteId))->body);
  }
  for (int n = 0; n < kCount; ++n) EXPECT_EQ(hasDocFile(u"bulk"_s + QString::number(n)), n % 10 == 0) << n;

  // The documents read back give the same entries.
  restart();
  EXPECT_EQ(tracker->store().entries(), entries);
  EXPECT_TRUE(tracker->store().tombstones().isEmpty());
}

TEST_F(TaskTrackerTest, TasksNoteIsTheOldestPureTasksNote) {
  EXPECT_EQ(tracker->tasksNoteId(), QString());
  const Note tasks = notes->createNote(u"Tasks\n☐ a"_s);
  notes->createNote(u"Tasks\n☐ b"_s);  // newer: not the tasks note
  EXPECT_EQ(tracker->tasksNoteId(), tasks->id);
  // One plain line is enough to disqualify the note. The answer is then empty, although the newer
  // note still holds only tasks. No events are settled in between, so the answer follows the edit
  // at once.
  notes->updateContentFromEditor(tasks->id, u"Tasks\n☐ a\nremember this"_s, {});
  EXPECT_EQ(tracker->tasksNoteId(), QString());
}

TEST(HoldsOnlyTasksTest, Cases) {
  struct Case {
    QString body;
    bool only;
  };
  // Indented details, blank lines, ticked tasks and a lone title are allowed; an unindented plain
  // line below the title is not, whether before or after a task.
  const Case cases[] = {
      {u"Tasks\n☐ a\n  details\n\n☑ b\n"_s, true},
      {u"Tasks"_s, true},
      {u"\n\nTasks\n- [ ] a"_s, true},
      {u"Tasks\n☐ a\nnote"_s, false},
      {u"Tasks\nnote\n☐ a"_s, false},
  };
  for (const Case &c : cases) EXPECT_EQ(holdsOnlyTasks(c.body), c.only) << c.body.toStdString();
}

}  // namespace
}  // namespace tuvo
