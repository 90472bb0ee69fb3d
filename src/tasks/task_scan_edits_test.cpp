#include "tasks/task_tracker.h"

#include "editor/markdown/lines/task_lines.h"
#include "model/edit_range.h"
#include "model/note_store.h"
#include "store/json_file_store.h"
#include "sync/store/doc_store.h"
#include "sync/store/sync_state.h"
#include "tasks/task_store.h"
#include "testing/wait_for.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <functional>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Lines that come close to a checklist line without being one, so an edit can make one.
const QStringList kNearMisses = {u"plain words"_s, u"-[ ] a"_s, u"- [ ]"_s,   u"- [ ]  "_s, u"[ ] x"_s,
                                 u"x - [ ] y"_s,   u"☐"_s,      u"- [y] a"_s, u"* [ ]z"_s,  u""_s,
                                 u"  - ["_s,       u"] a"_s,    u"+ [X]"_s,   u"- "_s};
const QStringList kFragments = {u"- [ ] "_s, u"x"_s,  u"\n"_s, u"☐ "_s, u"\n- [x] done\n"_s, u" "_s,
                                u"["_s,      u"] "_s, u"-"_s,  u"\t"_s, u"a\nb\nc"_s,        u"* [X]"_s};

struct Edit {
  qsizetype start;
  qsizetype removed;
  QString inserted;
};

// Applies the edit to `body` and returns it in the store's form.
EditRange apply(QString &body, const Edit &e) {
  body.replace(e.start, e.removed, e.inserted);
  return {e.start, e.start + e.removed, e.start + e.inserted.size()};
}

TEST(TouchesChecklistLineTest, AgreesWithAWholeParseAfterEdits) {
  struct Case {
    const char *name;
    QString before;
    QList<Edit> edits;
  };
  const QString three = u"one\ntwo\nthree"_s;
  const QList<Case> cases = {
      {"typed box in the middle", three, {{4, 0, u"- [ ] "_s}}},
      {"box without words", three, {{4, 0, u"- [ ]"_s}}},
      {"words after a near miss", u"a\n- [ ] \nb"_s, {{8, 0, u"x"_s}}},
      {"deleting a line's start makes a box", u"a\nzz- [ ] x\nb"_s, {{2, 2, {}}}},
      {"first line", three, {{0, 0, u"☐ "_s}}},
      {"last line", three, {{13, 0, u"\n- [x] done"_s}}},
      {"pasted lines", three, {{8, 0, u"l1\nl2\n* [X] l3\nl4\n"_s}}},
      {"line split across edits", three, {{8, 0, u"- [ "_s}, {0, 0, u"zz\n"_s}, {15, 0, u"] x"_s}}},
      {"join makes a box from two lines", u"- [\n] x"_s, {{3, 1, u" "_s}}},
      {"deleted line break brings the words", u"- [ ] \nx"_s, {{6, 1, {}}}},
      {"deleted lines", u"a\n- [ ]\nb\nc"_s, {{1, 8, {}}}},
      {"edit far from a box elsewhere stays without", u"- [ \na\nb"_s, {{6, 0, u"c"_s}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(parseChecklistLines(c.before).isEmpty());
    QString body = c.before;
    EditRanges ranges;
    for (const Edit &e : c.edits) ranges = addEditRange(ranges, apply(body, e));
    EXPECT_EQ(touchesChecklistLine(body, ranges), !parseChecklistLines(body).isEmpty()) << body.toStdString();
  }

  // Random runs of edits over bodies without checklist lines.
  QRandomGenerator rng(104);
  for (int run = 0; run < 3000; ++run) {
    QStringList lines;
    const int lineCount = 1 + int(rng.bounded(12));
    for (int i = 0; i < lineCount; ++i) lines.append(kNearMisses[rng.bounded(kNearMisses.size())]);
    QString body = lines.join(u'\n');
    ASSERT_TRUE(parseChecklistLines(body).isEmpty());
    EditRanges ranges;
    const int editCount = 1 + int(rng.bounded(4));
    for (int i = 0; i < editCount; ++i) {
      const qsizetype start = rng.bounded(2) ? (rng.bounded(2) ? 0 : body.size()) : rng.bounded(body.size() + 1);
      const qsizetype removed = rng.bounded(3) == 0 ? rng.bounded(body.size() - start + 1) : 0;
      const QString inserted = removed && rng.bounded(2) ? QString() : kFragments[rng.bounded(kFragments.size())];
      ranges = addEditRange(ranges, apply(body, {start, removed, inserted}));
    }
    ASSERT_EQ(touchesChecklistLine(body, ranges), !parseChecklistLines(body).isEmpty())
        << "run " << run << ": " << body.toStdString();
  }
}

// The tracker on the real stores of one application folder.
class TaskScanEditsTest : public ::testing::Test {
protected:
  void SetUp() override {
    file = std::make_unique<JsonFileStore>(u"tuvo-notes.json"_s,
                                           JsonFileStoreOptions{dir.path(), nullptr, nullptr, nullptr});
    notes = std::make_unique<NoteStore>(*file);
    syncState = std::make_unique<SyncState>(*file);
    TaskTrackerOptions options;
    options.docFolder = dir.path() + u"/tuvo-docs"_s;
    options.randomBytes = [](qsizetype n) { return QByteArray(n, 'r'); };
    adjust(options);
    tracker = std::make_unique<TaskTracker>(*notes, *syncState, *file, options);
    waitFor(notes->load());
    waitFor(tracker->ready());
  }
  virtual void adjust(TaskTrackerOptions &options) { (void)options; }
  [[nodiscard]] QString bodyOf(const QString &id) const { return (*notes->findNote(id))->body; }
  // Types as the editor does, with the place of the edit.
  void type(const QString &id, const Edit &e) {
    QString body = bodyOf(id);
    const EditRange range = apply(body, e);
    notes->updateContentFromEditor(id, body, {}, std::nullopt, range);
  }
  [[nodiscard]] bool hasDoc(const QString &id) const { return tracker->docs()->cached(id) != nullptr; }
  // The passes after a change done, a long note's whole read on a worker among them.
  void settle() {
    settleEvents();
    waitUntil([&] { return tracker->firstReadsRunning() == 0; });
    settleEvents();
  }

  QTemporaryDir dir;
  std::unique_ptr<JsonFileStore> file;
  std::unique_ptr<NoteStore> notes;
  std::unique_ptr<SyncState> syncState;
  std::unique_ptr<TaskTracker> tracker;
};

TEST_F(TaskScanEditsTest, ASaveReadsOnlyTheEditedLinesOfANoteWithoutTasks) {
  constexpr int kLines = 200000;
  QStringList lines;
  lines.reserve(kLines);
  for (int i = 0; i < kLines; ++i) lines.append(u"line %1 - [ ] not a box"_s.arg(i));
  const Note note = notes->createNote(lines.join(u'\n'));
  settle();
  ASSERT_FALSE(hasDoc(note->id));

  const qsizetype middle = bodyOf(note->id).indexOf(u"line 100000 ");
  for (int key = 0; key < 5; ++key) {
    const qint64 before = tracker->linesCheckedForTasks();
    type(note->id, {middle + key, 0, u"x"_s});
    settle();
    EXPECT_LE(tracker->linesCheckedForTasks() - before, 2) << "key " << key;
  }
  // A pasted run of lines is read with the lines around it.
  const qint64 beforePaste = tracker->linesCheckedForTasks();
  type(note->id, {middle, 0, u"a\nb\nc\n"_s});
  settle();
  EXPECT_LE(tracker->linesCheckedForTasks() - beforePaste, 5);
  EXPECT_FALSE(hasDoc(note->id));

  // An edit the store can't describe is looked at whole.
  const qint64 beforeWhole = tracker->linesCheckedForTasks();
  QString body = bodyOf(note->id);
  body.append(u"\nend"_s);
  notes->updateContentFromEditor(note->id, body, {});
  settle();
  EXPECT_GE(tracker->linesCheckedForTasks() - beforeWhole, kLines);

  // A box typed at the start of a middle line still makes the tasks.
  type(note->id, {middle, 0, u"- [ ] "_s});
  settle();
  EXPECT_TRUE(hasDoc(note->id));
  EXPECT_EQ(tracker->store().size(), 1);
}

TEST_F(TaskScanEditsTest, TasksAppearExactlyWhenAWholeParseFindsThem) {
  QRandomGenerator rng(4);
  for (int run = 0; run < 40; ++run) {
    SCOPED_TRACE(run);
    QStringList lines;
    for (int i = 0; i < 30; ++i) lines.append(kNearMisses[rng.bounded(kNearMisses.size())]);
    const Note note = notes->createNote(lines.join(u'\n'));
    settleEvents();
    ASSERT_FALSE(hasDoc(note->id));
    for (int save = 0; save < 30 && !hasDoc(note->id); ++save) {
      // Up to three keys between saves, as fast typing gives.
      const int keys = 1 + int(rng.bounded(3));
      for (int k = 0; k < keys; ++k) {
        const qsizetype size = bodyOf(note->id).size();
        const qsizetype start = rng.bounded(4) == 0 ? (rng.bounded(2) ? 0 : size) : rng.bounded(size + 1);
        const qsizetype removed = rng.bounded(4) == 0 ? std::min<qsizetype>(rng.bounded(6), size - start) : 0;
        type(note->id, {start, removed, kFragments[rng.bounded(kFragments.size())]});
      }
      settleEvents();
      ASSERT_EQ(hasDoc(note->id), !parseChecklistLines(bodyOf(note->id)).isEmpty()) << bodyOf(note->id).toStdString();
    }
  }
}

// A box made where the tracker was not told of it, keeping the text's size, then a key typed
// elsewhere: the places of that key alone would say the note still has no task.
TEST_F(TaskScanEditsTest, ABoxMadeOutOfTheTrackersSightIsFoundAfterAKeyElsewhere) {
  const struct {
    const char *name;
    std::function<void(const QString &id)> makeBox;
  } cases[] = {
      {"typed, and its places taken by another",
       [&](const QString &id) {
         type(id, {6, 1, u"-"_s});
         (void)notes->takeEditRanges(*notes->findNote(id));
       }},
      {"a version from another device",
       [&](const QString &id) {
         const Note note = *notes->findNote(id);
         notes->putRemote(note.copyWith({.body = QString(note->body).replace(6, 1, u"-"_s),
                                         .updatedAt = note->updatedAt + std::chrono::minutes(1)}));
       }},
      {"an edit without its place",
       [&](const QString &id) { notes->updateContentFromEditor(id, QString(bodyOf(id)).replace(6, 1, u"-"_s), {}); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const Note note = notes->createNote(u"plain\nx [ ] call the plumber\nmore words"_s);
    settleEvents();
    ASSERT_FALSE(hasDoc(note->id));
    c.makeBox(note->id);
    type(note->id, {0, 0, u"z"_s});
    settleEvents();
    EXPECT_TRUE(hasDoc(note->id));
    EXPECT_EQ(tracker->store().noteEntryRefs(note->id).size(), 1);
  }
}

// The tracker with one worker of its own, which a test can hold.
class TaskFirstReadTest : public TaskScanEditsTest {
protected:
  void adjust(TaskTrackerOptions &options) override {
    workers.setMaxThreadCount(1);
    options.workers = &workers;
  }
  void TearDown() override {
    held.release(8);
    workers.waitForDone();
  }
  // The one worker waits until `held` is released: a read on it waits too.
  void holdTheWorker() {
    workers.start([this] { held.acquire(); });
  }
  // The open tasks' words, as the store holds them and as a whole parse of the body finds them.
  [[nodiscard]] QStringList storedWords(const QString &noteId) const {
    QStringList out;
    for (const TaskEntry *entry : tracker->store().noteEntryRefs(noteId)) out.append(entry->words.v);
    out.sort();
    return out;
  }
  [[nodiscard]] static QStringList parsedWords(const QString &body) {
    QStringList out;
    for (const ChecklistLine &line : parseChecklistLines(body)) {
      if (line.checked) continue;
      out.append(hashTaskText(QStringView(body).sliced(line.textStart, line.lineEnd - line.textStart)));
    }
    out.sort();
    return out;
  }

  QThreadPool workers;
  QSemaphore held;
};

TEST_F(TaskFirstReadTest, ALongNewNoteIsReadOnAWorkerAndGivesTheTasksOfAWholeParse) {
  QStringList lines;
  for (int i = 0; i < 20000; ++i) lines.append(u"line %1 - [ ] not a box"_s.arg(i));
  lines[7000] = u"- [ ] call the plumber"_s;
  lines[12000] = u"- [x] pay the rent"_s;
  lines[19000] = u"* [ ] buy paint"_s;
  const QString body = lines.join(u'\n');
  ASSERT_GE(body.size(), TaskTracker::kFirstReadOnWorkerChars);

  holdTheWorker();
  const Note note = notes->createNote(body);
  tracker->scanNotes();
  settleEvents();
  // The scan came back with the read still waiting for the worker.
  EXPECT_EQ(tracker->firstReadsRunning(), 1);
  EXPECT_FALSE(hasDoc(note->id));
  EXPECT_TRUE(storedWords(note->id).isEmpty());
  // A task typed meanwhile is found from its line alone once the read is in.
  const qsizetype end = bodyOf(note->id).size();
  type(note->id, {end, 0, u"\n- [ ] fix the door"_s});
  settleEvents();
  EXPECT_EQ(tracker->firstReadsRunning(), 1) << "a second read began";

  QSignalSpy told(tracker.get(), &Observable::changed);
  const qint64 linesBefore = tracker->linesCheckedForTasks();
  held.release();
  waitUntil([&] { return storedWords(note->id).size() == 3; });
  settleEvents();
  EXPECT_EQ(tracker->firstReadsRunning(), 0);
  EXPECT_EQ(tracker->firstReadsOnWorkers(), 1);
  EXPECT_TRUE(hasDoc(note->id));
  EXPECT_EQ(storedWords(note->id), parsedWords(bodyOf(note->id)));
  EXPECT_EQ(storedWords(note->id), parsedWords(u"- [ ] buy paint\n- [ ] call the plumber\n- [ ] fix the door"_s));
  // The read itself, and the one line typed after it: the body is not read whole again.
  EXPECT_LE(tracker->linesCheckedForTasks() - linesBefore, 20001 + 3);
  // Told when the read was taken in, and once more for the typed task.
  EXPECT_LE(told.count(), 2);
  EXPECT_GE(told.count(), 1);

  // A long note without tasks is read on the worker too, and stays without a document.
  lines[7000] = lines[12000] = lines[19000] = u"plain words"_s;
  const Note plain = notes->createNote(lines.join(u'\n'));
  settle();
  EXPECT_EQ(tracker->firstReadsOnWorkers(), 2);
  EXPECT_FALSE(hasDoc(plain->id));
  EXPECT_TRUE(storedWords(plain->id).isEmpty());
}

// A long read is given up once of no use: the tracker's destruction waits for one step of it,
// far less than the whole read takes, and nothing of it runs on after the tracker.
TEST_F(TaskFirstReadTest, AReadOfNoUseGivesUpWithinOneStep) {
  QString body;
  body.reserve(13'000'000);
  for (int i = 0; i < 300'000; ++i) body += u"Groceries for the week and the weekend\n"_s;
  const auto longNote = [&](const QString &task) { return notes->createNote(body + task); };
  const auto readStarted = [&] {
    ASSERT_EQ(tracker->firstReadsRunning(), 1);
    waitUntil([&] { return workers.activeThreadCount() == 1; });
  };

  // The whole read alone.
  const Note first = longNote(u"- [ ] call the plumber"_s);
  QElapsedTimer whole;
  whole.start();
  tracker->scanNotes();
  ASSERT_EQ(tracker->firstReadsRunning(), 1);
  settle();
  const qint64 wholeMs = whole.elapsed();
  ASSERT_TRUE(hasDoc(first->id));
  ASSERT_EQ(tracker->firstReadsOnWorkers(), 1);

  // A note deleted while it is read.
  const Note deleted = longNote(u"- [ ] paint the fence"_s);
  tracker->scanNotes();
  readStarted();
  QThread::msleep(std::max<qint64>(1, wholeMs / 5));
  QElapsedTimer stopped;
  stopped.start();
  notes->deleteForever(deleted->id);
  settleEvents();
  waitUntil([&] { return tracker->firstReadsRunning() == 0 && workers.activeThreadCount() == 0; });
  const qint64 stoppedMs = stopped.elapsed();
  EXPECT_LT(stoppedMs * 3, wholeMs) << "the read of a deleted note went on for " << stoppedMs << " ms of " << wholeMs;
  EXPECT_FALSE(hasDoc(deleted->id));
  EXPECT_EQ(tracker->firstReadsOnWorkers(), 1);

  // The tracker destroyed while a read runs.
  (void)longNote(u"- [ ] fix the door"_s);
  tracker->scanNotes();
  readStarted();
  QThread::msleep(std::max<qint64>(1, wholeMs / 5));
  QElapsedTimer gone;
  gone.start();
  tracker.reset();
  const qint64 goneMs = gone.elapsed();
  EXPECT_LT(goneMs * 3, wholeMs) << "the tracker waited " << goneMs << " ms for a read of " << wholeMs << " ms";
  // The read's future ends a moment before its thread is free again; a read going on would
  // hold it for most of the whole read.
  EXPECT_TRUE(workers.waitForDone(int(std::max<qint64>(1, wholeMs / 3)))) << "a read runs on after the tracker";
  // What the worker held goes with it: the stores it read from go first.
  notes.reset();
  workers.waitForDone();
}

}  // namespace
}  // namespace tuvo
