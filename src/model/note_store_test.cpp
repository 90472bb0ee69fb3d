/*
 * Exercises the note store end to end: settings JSON goes into a temporary folder, a store loads
 * it through a JsonFileStore, calls change notes, and the checks read both the store's lists and
 * the values the file object then holds. The fixture shares one fake clock between the store and
 * the file's scheduler, so times move only when a test advances or sets them. A test that needs
 * its own file content writes it before starting the store. Starting again on the same file object
 * plays a restart and ends the previous store. The tests outside the fixture check day numbers and
 * the arithmetic of edit ranges without a store.
 */
#include "model/note_store.h"

#include "core/json/json.h"
#include "model/note_file_reader.h"
#include "store/json_file_store.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "testing/attachment_text.h"
#include "testing/fake_clock.h"
#include "testing/model/attachment_keys.h"
#include "testing/test_environment.h"
#include "testing/wait_for.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo {
namespace {

using testing::key32;

// Apart from the offset, each attachment made here is identical, hash and key included. Tests that
// look one up by hash rely on this: two of them in a note both match u"h".
Attachment image(qsizetype offset) {
  return *Attachment::fromJson(json::Object{{u"offset"_s, qint64(offset)},
                                            {u"hash"_s, u"h"_s},
                                            {u"key"_s, key32()},
                                            {u"mime"_s, u"image/png"_s},
                                            {u"width"_s, 1},
                                            {u"height"_s, 1}});
}

// Member order matters, since destruction runs backwards: the store goes before the file it refers
// to, the file before the scheduler it points to, the scheduler before its clock, and the folder
// last.
class NoteStoreTest : public ::testing::Test {
protected:
  QTemporaryDir dir;
  // The extra 123 microseconds keep the time off a whole millisecond, so a check such as updatedAt
  // == clock.now() would notice a time cut to milliseconds.
  testing::FakeClock clock{Instant::fromMillis(1'700'000'000'000) + 123us};
  testing::FakeScheduler scheduler{clock};
  std::unique_ptr<JsonFileStore> file;
  std::unique_ptr<NoteStore> store;

  void SetUp() override { openFile(); }

  // Call this before start(). SetUp has already made the file object by then, and the text is
  // picked up when the store loads.
  void writeFile(const QString &text) {
    QFile f(dir.filePath(u"tuvo-notes.json"_s));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
  }
  void openFile() {
    // The store holds a reference to *file, so it has to go before the file object is replaced.
    store.reset();
    file = std::make_unique<JsonFileStore>(u"tuvo-notes.json"_s,
                                           JsonFileStoreOptions{dir.path(), &scheduler, nullptr, {}});
  }
  // A new store on the same settings data, as after a restart.
  NoteStore &start() {
    // The assignment destroys the previous store, so a reference from an earlier start() dangles
    // afterwards; tests that restart go on with the newly returned one. The file object stays the
    // same, which carries the data over.
    store = std::make_unique<NoteStore>(*file, clock);
    // load() finishes asynchronously; without the wait the caller could see a store with no notes
    // yet.
    waitFor(store->load());
    return *store;
  }
  // Reads the value held by the file object, so a test can check a change right after the call
  // without flushing to disk.
  [[nodiscard]] json::Object notesV2() const { return file->get(u"notes.v2").toObject(); }
  // Returns the bodies in list order, not the ids, so expected lists in the tests are written as
  // body texts.
  [[nodiscard]] QStringList ids(const QList<Note> &notes) const {
    QStringList out;
    for (const auto &n : notes) out.append(n->body);
    return out;
  }
};

// The notes come out by updatedAt, 9 before 5, although the file lists them the other way round,
// and the element 7, which is no object, is skipped.
TEST_F(NoteStoreTest, V1OnlyFileMigratesAndLeavesV1Null) {
  writeFile(
      uR"({"notes.v1":[{"id":"a","body":"old","createdAt":1,"updatedAt":5},{"id":"b","body":"new","createdAt":1,"updatedAt":9},7]})"_s);
  NoteStore &s = start();
  EXPECT_EQ(ids(s.notes()), (QStringList{u"new"_s, u"old"_s}));
  // The key must still be present with a null value. The null check alone would not tell that from
  // a key that was removed.
  EXPECT_TRUE(file->data().contains(u"notes.v1"));
  EXPECT_TRUE(file->get(u"notes.v1").isNull());
  EXPECT_EQ(
      json::encode(notesV2()),
      uR"({"notes":[{"id":"b","body":"new","createdAt":1,"updatedAt":9},{"id":"a","body":"old","createdAt":1,"updatedAt":5}],"tombstones":[]})"_s);
}

// With updatedAt 6, c comes first; a and b share 5 and keep their file order; the note without a
// time sorts last.
TEST_F(NoteStoreTest, V2WinsOverV1AndEqualTimesKeepFileOrder) {
  writeFile(
      uR"({"notes.v1":[{"id":"z","body":"v1"}],
    "notes.v2":{"notes":[{"id":"a","body":"first","updatedAt":5},{"id":"b","body":"second","updatedAt":5},{"body":"no id"},
                         {"id":"c","body":"latest","updatedAt":6}],
                "tombstones":[{"id":"t","deletedAt":3},{"id":"bad"}]},
    "pinnedNoteIds.v1":["gone","b","b",4]})"_s);
  NoteStore &s = start();
  // The note without an id keeps its text under a fresh one; the file as it was is kept.
  EXPECT_EQ(ids(s.notes()), (QStringList{u"latest"_s, u"first"_s, u"second"_s, u"no id"_s}));
  EXPECT_FALSE(s.notes().last()->id.isEmpty());
  EXPECT_FALSE(file->keptAsidePath().isEmpty());
  // The entry "bad" has no deletedAt and is dropped, which leaves "t".
  ASSERT_EQ(s.tombstones().size(), 1);
  // Of the four pinned entries one b survives: "gone" matches no note, the second b is a duplicate
  // and 4 is no string.
  EXPECT_EQ(s.pinnedIds(), QStringList{u"b"_s});
  // Since notes.v2 was there, nothing was migrated and the v1 list keeps its one note instead of
  // turning null.
  EXPECT_EQ(file->get(u"notes.v1").toArray().size(), 1);
}

// Enough notes that the file is decoded, and its notes read, on workers: the store holds what
// reading the file's final value in order gives, newest first with equal times in file order;
// an unsaved copy of the last run put back at load wins over the file it was read from; an
// unreadable file leaves no notes and is kept aside.
TEST_F(NoteStoreTest, NotesReadWhileTheFileLoadsAreTheFilesFinalNotes) {
  // An empty editedBody gives the plain file; otherwise note 7 alone gets that body. The integer
  // division i / 3 gives three neighbours the same updatedAt, so the order among equal times is
  // tested too.
  const auto settingsText = [](const QString &editedBody) {
    json::Array notes;
    for (int i = 0; i < 700; ++i) {
      notes.append(json::Object{{u"id"_s, u"n%1"_s.arg(i)},
                                {u"body"_s, i == 7 && !editedBody.isEmpty() ? editedBody : u"note %1\n%2"_s.arg(i).arg(QString(100, u'x'))},
                                {u"createdAt"_s, 1000},
                                {u"updatedAt"_s, 1000 + i / 3}});
    }
    return json::encodeUtf8(json::Object{{u"notes.v2"_s, json::Object{{u"notes"_s, notes}, {u"tombstones"_s, json::Array{}}}}});
  };
  const QString unsaved = dir.filePath(u"unsaved"_s);
  // Starts from a fresh file object as well as a fresh store, unlike start(), so each call reads
  // what is on disk at that moment, including the folder for unsaved copies.
  const auto load = [&] {
    store.reset();
    file = std::make_unique<JsonFileStore>(u"tuvo-notes.json"_s, JsonFileStoreOptions{dir.path(), &scheduler, nullptr, {}, {unsaved}});
    store = std::make_unique<NoteStore>(*file, clock);
    waitFor(store->load());
  };
  const QByteArray text = settingsText({});
  // A text at or under the threshold would not reach the workers, and the test would pass without
  // testing them.
  ASSERT_GT(text.size(), JsonFileStore::kWorkerThreshold);

  QFile(dir.filePath(u"tuvo-notes.json"_s)).remove();
  QFile f(dir.filePath(u"tuvo-notes.json"_s));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text);
  f.close();
  load();
  QList<Note> expected = readNoteFile(file->get(u"notes.v2")).notes;
  // The sort has to be stable: a plain sort could reorder notes with equal updatedAt, and the
  // expected list would no longer be in file order.
  std::stable_sort(expected.begin(), expected.end(), [](const Note &a, const Note &b) { return a->updatedAt > b->updatedAt; });
  ASSERT_EQ(store->notes().size(), 700);
  for (qsizetype i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(store->notes()[i]->id, expected[i]->id) << i;
    EXPECT_EQ(store->notes()[i]->body, expected[i]->body) << i;
  }
  QStringList newest;
  for (qsizetype i = 0; i < 4; ++i) newest.append(store->notes()[i]->id);
  // Note 699 has time 1000 + 233. Notes 696, 697 and 698 share 1000 + 232, so they follow in
  // rising order as in the file.
  EXPECT_EQ(newest, (QStringList{u"n699"_s, u"n696"_s, u"n697"_s, u"n698"_s}));
  EXPECT_TRUE(file->keptAsidePath().isEmpty());

  // The last run could not write the file and kept its notes elsewhere, newer than the file.
  ASSERT_TRUE(QDir().mkpath(unsaved));
  QFile copy(unsaved + u"/tuvo-notes.json.unsaved"_s);
  ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
  copy.write(settingsText(u"edited before the quit"_s));
  copy.close();
  // The time is set in a second opening, after the text is written and closed, because a later
  // write would move the modification time again. Sixty seconds ahead makes the copy clearly newer
  // than the settings file, even where file times are coarse.
  ASSERT_TRUE(copy.open(QIODevice::ReadWrite));
  ASSERT_TRUE(copy.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
  copy.close();
  load();
  const std::optional<Note> edited = store->findNote(u"n7"_s);
  ASSERT_TRUE(edited);
  EXPECT_EQ((*edited)->body, u"edited before the quit"_s);
  EXPECT_EQ(store->notes().size(), 700);
  // Left in place, the newer copy could be put back again at the next load and hide the unreadable
  // file.
  QDir(unsaved).removeRecursively();

  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // Unreadable in two ways: a run of x is not JSON, and the byte 0xff cannot occur in UTF-8.
  f.write(QByteArray(70000, 'x') + "\xff");
  f.close();
  load();
  EXPECT_TRUE(store->isLoaded());
  EXPECT_TRUE(store->notes().isEmpty());
  EXPECT_FALSE(file->keptAsidePath().isEmpty());
}

TEST_F(NoteStoreTest, UntouchedPlaceholderIsErasedAtNextStartWithATombstone) {
  NoteStore &s = start();
  const Note untouched = s.createNote(kPlaceholderBody.toString());
  const Note hidden = s.createNote(kPlaceholderBody.toString(), false, true);
  const Note edited = s.createNote(kPlaceholderBody.toString());
  // The step in time makes the edits later than the creation. That matters because the second edit
  // brings back the placeholder text, so the body alone no longer shows that the note was touched.
  clock.advance(1s);
  s.updateContentFromEditor(edited->id, u"Milk\n"_s, {});
  s.updateContentFromEditor(edited->id, kPlaceholderBody.toString(), {});  // back to the text, but touched
  EXPECT_EQ(s.notes().size(), 3);

  NoteStore &again = start();
  EXPECT_FALSE(again.findNote(untouched->id));
  EXPECT_FALSE(again.findNote(hidden->id));
  EXPECT_TRUE(again.findNote(edited->id));
  QStringList tombIds;
  for (const auto &t : again.tombstones()) tombIds.append(t.id);
  // The tombstones follow the note list, newest first: hidden was created after untouched.
  EXPECT_EQ(tombIds, (QStringList{hidden->id, untouched->id}));
  EXPECT_EQ(notesV2().value(u"tombstones").toArray().size(), 2);
}

TEST_F(NoteStoreTest, UpdateContentWithNothingChangedWritesNothing) {
  NoteStore &s = start();
  const Note a = s.createNote(u"a▣"_att);
  s.updateContentFromEditor(a->id, a->body, {}, QList<Attachment>{image(1)});
  const Note b = s.createNote(u"b"_s);
  const json::Object before = notesV2();
  const QList<Note> order = s.notes();
  QSignalSpy changed(&s, &Observable::changed);
  // An hour passes so that an update which wrongly counted as a change would show in updatedAt.
  // The bold span 5 to 9 lies beyond the two-unit body, and offset 0 holds the letter a, so
  // neither leaves anything new.
  clock.advance(1h);
  // Same text; formats that normalise to the same list; the same attachment plus one off anchor.
  s.updateContent(a->id, u"a▣"_att, {{5, 9, NoteFormat::bold}}, QList<Attachment>{image(1), image(0)}, std::nullopt,
                  true);
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(notesV2(), before);
  // Identity is stricter than equal content: it also fails if the store replaced a note by an
  // equal one. The note b was created last, so a is at index 1.
  EXPECT_TRUE(s.notes()[0].isSameObject(order[0]));
  EXPECT_TRUE(s.notes()[1].isSameObject(order[1]));
  EXPECT_EQ(s.notes()[1]->updatedAt, a->updatedAt);
}

TEST_F(NoteStoreTest, UpdateContentMergesRangesNormalisesAndMovesToFront) {
  NoteStore &s = start();
  const Note a = s.createNote(u"0123456789"_s);
  s.createNote(u"other"_s);
  clock.advance(1min);
  // Inserting abc at 2 replaces nothing, so the range is start 2, old end 2, new end 5.
  s.updateContent(a->id, u"01abc23456789"_s,
                  {{0, 2, NoteFormat::bold}, {2, 40, NoteFormat::bold}, {1, 1, NoteFormat::italic}}, std::nullopt,
                  EditRange{2, 2, 5}, true);
  // The removed 7 stood at index 10 of the text after the first edit: old end 11, new end 10.
  // Units 5 to 10 between the two places are untouched, so the ranges do not join.
  s.updateContent(a->id, u"01abc2345689"_s, {}, std::nullopt, EditRange{10, 11, 10}, true);
  // Two places apart stay two ranges.
  EXPECT_EQ(s.editRanges().value(a->id), (EditRanges{{2, 2, 5}, {10, 11, 10}}));
  EXPECT_EQ(s.notes().first()->id, a->id);
  EXPECT_EQ(s.notes().first()->updatedAt, clock.now());

  s.updateContent(a->id, u"01abc2345689"_s, {{0, 2, NoteFormat::bold}, {2, 40, NoteFormat::bold}}, std::nullopt,
                  std::nullopt, true);
  // The spans 0 to 2 and 2 to 40 touch and have the same format, so they become one, cut to the
  // body's 12 units. In the first update the italic span 1 to 1 is empty.
  EXPECT_EQ(s.notes().first()->formats, (QList<FormatSpan>{{0, 12, NoteFormat::bold}}));
  EXPECT_TRUE(s.editRanges().contains(a->id));  // formats alone keep the range
  // The text changes without a range to say where, so the kept ranges no longer describe the
  // difference and are dropped.
  s.updateContent(a->id, u"x"_s, {}, std::nullopt, std::nullopt, true);
  EXPECT_FALSE(s.editRanges().contains(a->id));
}

TEST_F(NoteStoreTest, AttachmentsWithoutTheirAnchorAreDropped) {
  NoteStore &s = start();
  const Note a = s.createNote(u"x"_s);
  // The anchors are at 0 and 3. The image at 1 has none; of the two at 0 the first in the list
  // wins, which the missing attachment id shows below. The result is ordered by offset, not as
  // passed.
  s.updateContentFromEditor(a->id, u"▣ab▣"_att, {},
                            QList<Attachment>{image(3), image(1), image(0), image(0).withAttachmentId(u"dup"_s)});
  const Note now = *s.findNote(a->id);
  ASSERT_EQ(now->attachments.size(), 2);
  EXPECT_EQ(now->attachments[0].offset(), 0);
  EXPECT_FALSE(now->attachments[0].attachmentId());
  EXPECT_EQ(now->attachments[1].offset(), 3);
  // The one anchor is now at 2, while the kept attachments sit at 0 and 3. Offsets are matched
  // exactly and not shifted along with the text.
  s.updateContentFromEditor(a->id, u"ab▣"_att, {});  // kept list re-matched to the new body
  EXPECT_TRUE(s.findNote(a->id).value()->attachments.isEmpty());
}

TEST_F(NoteStoreTest, WritingDayIsRecordedForThePersonNotTheConnector) {
  NoteStore &s = start();
  const Note a = s.createNote(kPlaceholderBody.toString());
  EXPECT_TRUE(s.writingDays().empty());  // a blank new note is no writing
  s.updateContentFromEditor(a->id, u"typed"_s, {});
  const qint64 today = dayNumberOf(clock.now());
  EXPECT_EQ(s.writingDays(), std::set<qint64>{today});
  EXPECT_EQ(file->get(u"writingDays.v1"), json::Value(json::Array{today}));
  clock.advance(72h);
  // The last argument tells the person's edits from others: with false the body changes but no day
  // is recorded.
  s.updateContent(a->id, u"from the connector"_s, {}, std::nullopt, std::nullopt, false);
  EXPECT_EQ(s.writingDays(), std::set<qint64>{today});
  s.updateContentFromEditor(a->id, u"person again"_s, {});
  EXPECT_EQ(s.writingDays(), (std::set<qint64>{today, today + 3}));
}

TEST_F(NoteStoreTest, WritingDaysAreRebuiltFromCreationAndLastChangeOnly) {
  NoteStore &s = start();
  const Note a = s.createNote(u"a"_s, false, false, false);
  const qint64 first = dayNumberOf(clock.now());
  clock.advance(24h);
  s.updateContent(a->id, u"ab"_s, {}, std::nullopt, std::nullopt, false);
  clock.advance(24h);
  s.updateContent(a->id, u"abc"_s, {}, std::nullopt, std::nullopt, false);
  const Note b = s.createNote(u"b"_s, false, false, false);
  clock.advance(24h);
  s.archiveNotes({b->id});
  // A null value makes the next start work the days out from the notes. Note a gives its creation
  // day and, through its last change, the second day after; the edit in between was overwritten
  // and is lost. Archiving b on the third day adds none.
  file->put(u"writingDays.v1"_s, nullptr);
  NoteStore &again = start();
  EXPECT_EQ(again.writingDays(), (std::set<qint64>{first, first + 2}));
}

TEST_F(NoteStoreTest, TrashRestoresToWhereTheNoteCameFrom) {
  NoteStore &s = start();
  const Note live = s.createNote(u"live"_s);
  const Note old = s.createNote(u"archived"_s);
  const Note secret = s.createNote(u"hidden"_s, false, true);
  s.archiveNotes({old->id});
  const Instant archivedAt = *s.findNote(old->id).value()->archivedAt;
  clock.advance(1h);
  const auto undo = s.trashNotes({live->id, old->id, secret->id});
  EXPECT_EQ(undo.size(), 3);
  // Archiving had moved the archived note to the front, and trashing keeps that relative order.
  EXPECT_EQ(ids(s.trashed()), (QStringList{u"archived"_s, u"live"_s}));
  EXPECT_EQ(ids(s.hiddenTrashed()), QStringList{u"hidden"_s});
  // A note already in the trash is not trashed twice, so there is nothing to undo.
  EXPECT_TRUE(s.trashNotes({live->id}).isEmpty());
  // Unhiding has no effect while the note is in the trash; it must still return to the hidden list
  // when restored.
  s.unhideNotes({secret->id});
  EXPECT_EQ(ids(s.hiddenTrashed()), QStringList{u"hidden"_s});

  clock.advance(1h);
  s.restoreFromTrash({live->id, old->id, secret->id});
  EXPECT_FALSE(s.findNote(live->id).value()->archivedAt);
  EXPECT_EQ(ids(s.live()), QStringList{u"live"_s});
  // Restoring keeps the archive time from before the trash rather than setting the current one.
  EXPECT_EQ(s.findNote(old->id).value()->archivedAt, archivedAt);
  EXPECT_EQ(ids(s.archived()), QStringList{u"archived"_s});
  EXPECT_EQ(ids(s.hidden()), QStringList{u"hidden"_s});
}

TEST_F(NoteStoreTest, StateChangesMoveChangedNotesToTheFrontInOrder) {
  NoteStore &s = start();
  const Note c = s.createNote(u"third"_s);
  const Note b = s.createNote(u"second"_s);
  const Note a = s.createNote(u"first"_s);
  const Note sharedish = s.createNote(u"hidden one"_s, false, true);
  s.archiveNotes({c->id, a->id});
  // Changed notes move to the front in the order they had in the list, not in the order of the ids
  // passed: c was named first, yet a leads.
  EXPECT_EQ(ids(s.notes()).mid(0, 2), (QStringList{u"first"_s, u"third"_s}));
  QSignalSpy changed(&s, &Observable::changed);
  // Hidden notes are not archived, and a call that changes nothing sends no signal.
  s.archiveNotes({sharedish->id});
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(s.setPinned({c->id}, true), 0);  // archived notes cannot be pinned
  EXPECT_EQ(s.setPinned({b->id}, true), 1);
  // The result counts notes whose state really changed, so pinning a pinned note gives 0.
  EXPECT_EQ(s.setPinned({b->id}, true), 0);
  EXPECT_EQ(file->get(u"pinnedNoteIds.v1"), json::Value(json::Array{b->id}));
}

TEST_F(NoteStoreTest, PurgeAtExactlyThirtyDaysUnlessEditedLater) {
  NoteStore &s = start();
  const Note idle = s.createNote(u"idle"_s);
  const Note edited = s.createNote(u"edited"_s);
  s.trashNotes({idle->id, edited->id});
  const Instant trashedAt = clock.now();
  clock.advance(21 * 24h);
  s.updateContentFromEditor(edited->id, u"edited in the trash"_s, {});
  const Instant editedAt = clock.now();

  // One microsecond short of thirty days still keeps the note; the limit itself is included.
  clock.set(trashedAt + 30 * 24h - 1us);
  EXPECT_EQ(s.purgeExpiredTrash(), 0);
  clock.set(trashedAt + 30 * 24h);
  EXPECT_EQ(s.purgeExpiredTrash(), 1);
  EXPECT_FALSE(s.findNote(idle->id));
  // The edit on day 21 restarts the thirty days, so this note lasts until day 51 and survives day
  // 31.
  clock.set(trashedAt + 31 * 24h);
  EXPECT_EQ(s.purgeExpiredTrash(), 0);
  clock.set(editedAt + 30 * 24h);
  EXPECT_EQ(s.purgeExpiredTrash(), 1);
  EXPECT_TRUE(s.notes().isEmpty());
}

TEST_F(NoteStoreTest, DeletionLeavesTombstones) {
  writeFile(
      uR"({"notes.v2":{"notes":[{"id":"s1","body":"shared","updatedAt":40,"spaceId":"sp"},{"id":"p1","body":"mine","updatedAt":30}],
    "tombstones":[{"id":"s1","deletedAt":1,"spaceId":"sp"},{"id":"s1","deletedAt":2,"spaceId":"other"}]}})"_s);
  NoteStore &s = start();
  EXPECT_EQ(s.deleteNotes({u"nope"_s}), 0);
  // An id the store does not know counts as erased, though the failed delete leaves no tombstone:
  // the three counted below belong to s1 and p1.
  EXPECT_TRUE(s.isErased(u"nope"_s));
  s.deleteForever(u"s1"_s);
  s.deleteForever(u"p1"_s);
  const json::Array tombs = notesV2().value(u"tombstones").toArray();
  ASSERT_EQ(tombs.size(), 3);
  const qint64 now = clock.now().toMillis();
  // Tombstones are told apart by id and space together. Deleting s1 from "sp" replaces the old
  // entry for that pair with a new one at the end and leaves the one for "other" alone.
  EXPECT_EQ(json::encode(tombs[0]), uR"({"id":"s1","deletedAt":2,"spaceId":"other"})"_s);
  EXPECT_EQ(json::encode(tombs[1]),
            uR"({"id":"s1","deletedAt":)"_s + QString::number(now) + uR"(,"spaceId":"sp","editedAt":40})"_s);
  // A note outside any space gets neither spaceId nor editedAt; for s1 editedAt is the note's last
  // updatedAt, 40.
  EXPECT_EQ(json::encode(tombs[2]), uR"({"id":"p1","deletedAt":)"_s + QString::number(now) + u"}"_s);
}

TEST_F(NoteStoreTest, ForgettingPrivateCopiesKeepsOtherEntries) {
  NoteStore &s = start();
  s.forgetPrivateCopies({u"x"_s});
  // Forgetting an unknown id must not create the key.
  EXPECT_FALSE(file->data().contains(u"privateCopies.v1"));
  file->put(u"privateCopies.v1"_s, json::Object{{u"a"_s, u"copyA"_s}, {u"b"_s, u"copyB"_s}});
  s.forgetPrivateCopies({u"a"_s});
  EXPECT_EQ(file->get(u"privateCopies.v1"), json::Value(json::Object{{u"b"_s, u"copyB"_s}}));
}

TEST_F(NoteStoreTest, ErasedNotesLeaveTheListsUntilReleased) {
  NoteStore &s = start();
  const Note a = s.createNote(u"a"_s);
  s.createNote(u"b"_s);
  s.holdForErase({a->id});
  EXPECT_EQ(ids(s.live()), QStringList{u"b"_s});
  EXPECT_TRUE(s.findNote(a->id));
  s.releaseErased({a->id});
  // A released note returns to its old place behind b, not to the front.
  EXPECT_EQ(ids(s.live()), (QStringList{u"b"_s, u"a"_s}));
}

TEST_F(NoteStoreTest, StagedNotesAreSavedWithoutSyncedAt) {
  writeFile(uR"({"notes.v2":{"notes":[{"id":"a","body":"x","updatedAt":4,"syncedAt":4}],"tombstones":[]}})"_s);
  NoteStore &s = start();
  s.addStagedId(u"a"_s);
  s.save();
  // Only the saved element loses syncedAt; the note in memory keeps it. A missing createdAt is
  // written as 0.
  EXPECT_EQ(json::encode(notesV2().value(u"notes")), uR"([{"id":"a","body":"x","createdAt":0,"updatedAt":4}])"_s);
  EXPECT_TRUE(s.findNote(u"a"_s).value()->syncedAt);
}

// Unchanged notes keep their elements of the last saved list; after edits in place, moves,
// staging and removals the list still matches the notes in order.
TEST_F(NoteStoreTest, SavedListFollowsEveryChange) {
  writeFile(uR"({"notes.v2":{"notes":[{"id":"c","body":"c","updatedAt":6,"syncedAt":6},)"
            uR"({"id":"b","body":"b","updatedAt":5,"syncedAt":5},{"id":"a","body":"a","updatedAt":4,"syncedAt":4}],)"
            uR"("tombstones":[]}})"_s);
  NoteStore &s = start();
  const QString a = u"a"_s, b = u"b"_s, c = u"c"_s;
  s.save();
  // Encodes each note afresh as the expectation, so an element wrongly reused from the previous
  // save shows up as a difference at the named step.
  const auto check = [&](const char *step) {
    json::Array expected;
    for (const Note &n : s.notes()) {
      json::Object o = n.toJson();
      if (s.stagedIds().contains(n->id)) o.remove(u"syncedAt");
      expected.append(o);
    }
    EXPECT_EQ(json::encode(notesV2().value(u"notes")), json::encode(expected)) << step;
  };
  check("created");
  clock.advance(1min);
  s.updateContent(c, u"c typed"_s, {}, std::nullopt, std::nullopt, true);  // the first note, in place
  check("typed in the first note");
  s.updateContent(a, u"a typed"_s, {}, std::nullopt, std::nullopt, true);  // moves to the front
  check("typed in the last note");
  s.addStagedId(b);
  s.save();
  check("staged");
  (void)s.trashNotes({c});
  check("trashed");
  s.deleteForever(b);
  check("deleted");
  s.createNote(u"d"_s);
  check("created again");
}

TEST_F(NoteStoreTest, NameHereKeepsTheLatest200) {
  NoteStore &s = start();
  const Note first = s.createNote(u"0"_s);
  // With the first note this makes 201, one over the limit, so the oldest id has to fall out.
  for (int i = 1; i <= 200; ++i) s.createNote(QString::number(i));
  const json::Array stored = file->get(u"nameHereNoteIds.v1").toArray();
  ASSERT_EQ(stored.size(), 200);
  EXPECT_NE(stored.first(), json::Value(first->id));
}

TEST_F(NoteStoreTest, PlaceholderBodySwaps) {
  NoteStore &s = start();
  const Note a = s.createNote(u"New Note"_s);
  s.restorePlaceholderBody(a->id);
  EXPECT_EQ(s.findNote(a->id).value()->body, kPlaceholderBody.toString());
  // The swap counts as one replacement of the whole body, 8 units by 9.
  EXPECT_EQ(s.editRanges().value(a->id), (EditRanges{{0, 8, 9}}));
  s.clearPlaceholderBody(a->id);
  QSignalSpy changed(&s, &Observable::changed);
  s.clearPlaceholderBody(a->id);
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(s.findNote(a->id).value()->body, QString());
}

TEST_F(NoteStoreTest, UpdateAttachmentChangesOnlyTheFirstMatch) {
  NoteStore &s = start();
  const Note a = s.createNote(u"x"_s);
  s.updateContentFromEditor(a->id, u"▣▣"_att, {}, QList<Attachment>{image(0), image(1)});
  // Both attachments have this hash, but the key given as the last argument matches neither, so
  // nothing is updated.
  EXPECT_FALSE(s.updateAttachment(
      a->id, u"h"_s, [](const Attachment &x) { return x; }, false, QByteArray(32, 'z')));
  const Instant before = s.findNote(a->id).value()->updatedAt;
  clock.advance(1s);
  EXPECT_TRUE(s.updateAttachment(a->id, u"h"_s, [](const Attachment &x) { return x.withAttachmentId(u"up"_s); }));
  const Note now = *s.findNote(a->id);
  EXPECT_EQ(now->attachments[0].attachmentId(), u"up"_s);
  EXPECT_FALSE(now->attachments[1].attachmentId());
  // The clock has moved on a second, yet recording the attachment id does not count as an edit of
  // the note.
  EXPECT_EQ(now->updatedAt, before);
}

TEST_F(NoteStoreTest, UpdateDrawingOnlyForDrawingNotesAndRealChanges) {
  NoteStore &s = start();
  const Note plain = s.createNote(u"p"_s);
  const Note sketch = s.createNote(u"s"_s, true);
  const Drawing one = Drawing::create({DrawingElement(u"e"_s, DrawKind::pen, {1.00, 2}, 0, std::nullopt, 2)});
  // The x values 1.00 and 1.01 differ by too little to count as a change, so the second update
  // sends no signal.
  const Drawing same = Drawing::create({DrawingElement(u"e"_s, DrawKind::pen, {1.01, 2}, 0, std::nullopt, 2)});
  s.updateDrawing(plain->id, one);
  EXPECT_FALSE(s.findNote(plain->id).value()->drawing);
  s.updateDrawing(sketch->id, one);
  QSignalSpy changed(&s, &Observable::changed);
  s.updateDrawing(sketch->id, same);
  EXPECT_EQ(changed.count(), 0);
}

TEST(NoteDays, DayNumbersAndDayStart) {
  const auto local = [](int y, int mo, int d, int h, int mi) {
    return Instant::fromDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone::systemTimeZone()));
  };
  EXPECT_EQ(dayNumberOf(local(1970, 1, 1, 0, 30)), 0);
  // One minute before day 0 has to give -1; division that rounds toward zero would give 0.
  EXPECT_EQ(dayNumberOf(local(1969, 12, 31, 23, 59)), -1);
  const QDate day(2026, 3, 4);
  const Instant midnight = local(2026, 3, 4, 0, 0);
  // The comparison is strict: midnight itself is not after the start of its day, one microsecond
  // later is.
  EXPECT_FALSE(isAfterDayStart(midnight, day));
  EXPECT_TRUE(isAfterDayStart(midnight + 1us, day));
  EXPECT_FALSE(isAfterDayStart(std::nullopt, day));
}

// Edits replayed on a text: the kept ranges rebuild the final text from the first one,
// taking only the places that changed.
TEST(EditRanges, EditsAtSeveralPlacesStayApart) {
  struct Edit {
    qsizetype start, removed;
    QString inserted;
  };
  // Start and new end are places in the latest text. In "later edit first" the X at 11 therefore
  // shifts Y from 25 to 26. In "join two places" the deletion from 3 to 9 takes base units 2 to 8
  // and leaves xy at 2 to 4, hence {2, 8, 4}.
  const struct {
    const char *name;
    QList<Edit> edits;
    EditRanges want;
  } cases[] = {
      {"two lines", {{11, 0, u"X"_s}, {25, 0, u"Y"_s}}, {{11, 11, 12}, {25, 25, 26}}},
      {"later edit first", {{25, 0, u"Y"_s}, {11, 0, u"X"_s}}, {{11, 11, 12}, {26, 26, 27}}},
      {"typing on", {{5, 0, u"a"_s}, {6, 0, u"b"_s}, {7, 0, u"c"_s}}, {{5, 5, 8}}},
      {"delete back into a place", {{5, 0, u"ab"_s}, {6, 1, u""_s}, {4, 1, u""_s}}, {{4, 5, 5}}},
      {"join two places", {{2, 0, u"x"_s}, {9, 0, u"y"_s}, {3, 6, u""_s}}, {{2, 8, 4}}},
      {"start and end", {{0, 0, u"S"_s}, {31, 0, u"\n"_s}}, {{0, 0, 1}, {31, 31, 32}}},
  };
  const QString base = u"first line\nsecond line\nthird\n"_s;  // 30 units
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    QString text = base;
    EditRanges ranges;
    for (const Edit &e : c.edits) {
      text.replace(e.start, e.removed, e.inserted);
      const EditRange r{e.start, e.start + e.removed, e.start + e.inserted.size()};
      ranges = ranges.isEmpty() ? EditRanges{r} : addEditRange(ranges, r);
    }
    EXPECT_EQ(ranges, c.want);
    QString rebuilt;
    // Two cursors walk the texts together: oldAt in the base, newAt in the final text. Between
    // ranges both advance equally; inside one, oldAt skips what was replaced and newAt what was
    // inserted. Ranges that overlap or are out of order would break the rebuild.
    qsizetype oldAt = 0, newAt = 0;
    for (const EditRange &r : ranges) {
      rebuilt += base.mid(oldAt, r.start - newAt) + text.mid(r.start, r.newEnd - r.start);
      oldAt += r.start - newAt + (r.oldEnd - r.start);
      newAt = r.newEnd;
    }
    rebuilt += base.mid(oldAt);
    EXPECT_EQ(rebuilt, text);
  }
  // Past the limit the places become one range over all of them.
  EditRanges many;
  // Each insertion leaves one untouched unit before the next, since touching places would join.
  // The loop runs one step past the limit on purpose.
  for (qsizetype i = 0; i <= kMaxEditRanges; ++i) {
    const EditRange r{2 * i, 2 * i, 2 * i + 1};
    many = many.isEmpty() ? EditRanges{r} : addEditRange(many, r);
  }
  ASSERT_EQ(many.size(), 1);
  // The single range covers kMaxEditRanges + 1 inserted units and the kMaxEditRanges untouched
  // ones between them; only the untouched ones existed before, which gives the old end.
  EXPECT_EQ(many.first(), (EditRange{0, kMaxEditRanges, 2 * kMaxEditRanges + 1}));
}

TEST(EditRanges, MergeAndTrailingLines) {
  // The first edit inserted 3 units, so old end 10 of the second is 7 in the text before both.
  EXPECT_EQ(mergeEditRange({2, 2, 5}, {9, 10, 10}), (EditRange{2, 7, 10}));
  const QString divider = u"// \u2500\u2500 9:30 \u2500\u2500"_s;
  // Ordinary text is brought to end in one blank line, and text that has it stays as it is. A
  // divider with a time at the end is removed, one without a time counts as text. The placeholder
  // and a body of blanks are left alone.
  const struct {
    QString in;
    QString out;
  } cases[] = {
      {u"Entry\n\n"_s + divider + u"\n"_s, u"Entry\n\n"_s},
      {u"New Note\n"_s, u"New Note\n"_s},
      {u"a\n"_s, u"a\n\n"_s},
      {u"a"_s, u"a\n\n"_s},
      {u"a\n\n"_s, u"a\n\n"_s},
      {u"  "_s, u"  "_s},
      {divider, QString()},
      {u"a\n// \u2500\u2500 \u2500\u2500"_s, u"a\n// \u2500\u2500 \u2500\u2500\n\n"_s},
  };
  for (const auto &c : cases) EXPECT_EQ(ensureTrailingBlankLine(c.in), c.out) << c.in.toStdString();
}

}  // namespace
}  // namespace tuvo

namespace tuvo {
namespace {

// Each edit updates the state lists and the saved list for the one note it changes; after
// every step they must equal what a full rebuild from the note list gives.
TEST_F(NoteStoreTest, OneNoteEditsMatchAFullRebuild) {
  writeFile(
      uR"({"notes.v2":{"notes":[)"
      uR"({"id":"a","body":"a","createdAt":1,"updatedAt":9},)"
      uR"({"id":"b","body":"b","createdAt":1,"updatedAt":8,"archivedAt":8},)"
      uR"({"id":"c","body":"c","createdAt":1,"updatedAt":7,"hiddenAt":7},)"
      uR"({"id":"d","body":"d","createdAt":1,"updatedAt":6,"trashedAt":6,"archivedAt":6},)"
      uR"({"id":"e","body":"e","createdAt":1,"updatedAt":5,"syncedAt":5},)"
      uR"({"id":"f","body":"f","createdAt":1,"updatedAt":4}],"tombstones":[]}})"_s);
  NoteStore &s = start();
  s.save();  // the saved list now comes from the store
  // Compares identity, so a list still holding an outdated note object fails even if its fields
  // look the same.
  const auto sameObjects = [](const QList<Note> &x, const QList<Note> &y) {
    if (x.size() != y.size()) return false;
    for (qsizetype i = 0; i < x.size(); ++i) {
      if (!x[i].isSameObject(y[i])) return false;
    }
    return true;
  };
  // The steps build on one another in a single store: e stays staged and f stays held for erasing
  // in the steps after theirs, so order matters when adding one.
  const std::vector<std::pair<const char *, std::function<void()>>> edits{
      {"typing in the newest note", [&] { s.updateContentFromEditor(u"a"_s, u"ab"_s, {}); }},
      {"typing in an older note", [&] { s.updateContentFromEditor(u"f"_s, u"fx"_s, {}); }},
      {"typing in an archived note", [&] { s.updateContentFromEditor(u"b"_s, u"bx"_s, {}); }},
      {"typing in a hidden note", [&] { s.updateContentFromEditor(u"c"_s, u"cx"_s, {}); }},
      {"touching in place", [&] { s.touchNote(u"e"_s); }},
      {"a staged note", [&] {
         s.addStagedId(u"e"_s);
         s.updateContentFromEditor(u"a"_s, u"abc"_s, {});
       }},
      {"typing in a staged note", [&] { s.updateContentFromEditor(u"e"_s, u"ex"_s, {}); }},
      {"a note held for erasing", [&] {
         s.holdForErase({u"f"_s});
         s.updateContentFromEditor(u"f"_s, u"fxy"_s, {});
       }},
      {"archiving, then typing", [&] {
         s.archiveNotes({u"a"_s});
         s.updateContentFromEditor(u"a"_s, u"abcd"_s, {});
       }},
      {"a new note, then typing", [&] {
         const Note n = s.createNote(u"g"_s);
         s.updateContentFromEditor(n->id, u"gx"_s, {});
       }},
  };
  for (const auto &[what, edit] : edits) {
    SCOPED_TRACE(what);
    clock.advance(1s);
    edit();
    // Taken before reindex(), which rebuilds these lists; read afterwards, the comparison would
    // set the rebuild against itself.
    const QList<QList<Note>> patched{s.live(), s.archived(), s.hidden(), s.trashed(), s.hiddenTrashed()};
    const QString saved = json::encode(notesV2());
    s.reindex();
    const QList<QList<Note>> rebuilt{s.live(), s.archived(), s.hidden(), s.trashed(), s.hiddenTrashed()};
    for (qsizetype i = 0; i < patched.size(); ++i) EXPECT_TRUE(sameObjects(patched[i], rebuilt[i])) << i;
    // The list written by the edit itself was captured above; saving again after the rebuild must
    // produce the same text.
    s.save();
    EXPECT_EQ(saved, json::encode(notesV2()));
  }
}

}  // namespace
}  // namespace tuvo
