#include "model/note_store.h"

#include "core/json/json.h"
#include "store/json_file_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "testing/fake_clock.h"
#include "testing/test_environment.h"
#include "testing/run_events_until.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo {
namespace {

constexpr qint64 kSyncBase = 1'700'000'000'000;

Instant ms(qint64 offset) {
  return Instant::fromMillis(kSyncBase + offset);
}

Note note(const QString &id, qint64 updated, std::optional<qint64> synced = std::nullopt,
          const std::optional<QString> &space = std::nullopt, const QString &body = u"text"_s) {
  NoteData d;
  d.id = id;
  d.body = body;
  d.createdAt = ms(0);
  d.updatedAt = ms(updated);
  if (synced) d.syncedAt = ms(*synced);
  d.spaceId = space;
  return Note(std::move(d));
}

NoteTombstone stone(const QString &id, qint64 deleted, std::optional<qint64> synced = std::nullopt,
                    const std::optional<QString> &space = std::nullopt) {
  return NoteTombstone{id, ms(deleted), synced ? std::optional<Instant>(ms(*synced)) : std::nullopt, space,
                       std::nullopt};
}

class NoteStoreSyncTest : public ::testing::Test {
protected:
  QTemporaryDir dir;
  testing::FakeClock clock{ms(1000)};
  testing::FakeScheduler scheduler{clock};
  std::unique_ptr<JsonFileStore> file;
  std::unique_ptr<NoteStore> store;

  void SetUp() override {
    file = std::make_unique<JsonFileStore>(u"tuvo-notes.json"_s,
                                           JsonFileStoreOptions{dir.path(), &scheduler, nullptr, {}});
    store = std::make_unique<NoteStore>(*file, clock);
    auto f = store->load();
    runEventsUntil([&f] { return f.isFinished(); }, 10000);
    ASSERT_TRUE(f.isFinished());
  }
  [[nodiscard]] QStringList ids() const {
    QStringList out;
    for (const auto &n : store->notes()) out.append(n->id);
    return out;
  }
  [[nodiscard]] QStringList stoneKeys() const {
    QStringList out;
    for (const auto &t : store->tombstones()) out.append(tombstoneKey(t.id, t.spaceId));
    return out;
  }
  [[nodiscard]] Note stored(const QString &id) const { return *store->findNote(id); }
};

TEST_F(NoteStoreSyncTest, MarkStagedSkipsWhatChangedSinceStaging) {
  store->mergeNotes({note(u"a"_s, 10), note(u"b"_s, 20)});
  const QList<Note> staged{stored(u"a"_s), stored(u"b"_s)};
  store->updateContent(u"b"_s, u"edited"_s, {}, std::nullopt, std::nullopt, false);  // after staging
  store->deleteForever(u"a"_s);
  store->markStaged(staged, {stone(u"a"_s, 1000), stone(u"zz"_s, 5)});
  EXPECT_TRUE(stored(u"b"_s).needsSync());
  EXPECT_FALSE(store->tombstones().first().needsSync());

  store->mergeNotes({note(u"c"_s, 30)});
  store->markStaged({stored(u"c"_s)});
  EXPECT_FALSE(stored(u"c"_s).needsSync());

  QSignalSpy spy(store.get(), &Observable::changed);
  store->markStaged();
  EXPECT_EQ(spy.count(), 0);
}

// Staging and the next keystroke can fall in one millisecond; the keystroke must not read
// as sent, or it never leaves this device and the record's older text later replaces it.
TEST_F(NoteStoreSyncTest, AChangeInTheMillisecondOfStagingStillNeedsSync) {
  const std::vector<std::pair<QString, std::function<void(NoteStore &, const QString &)>>> changes{
      {u"typing"_s,
       [](NoteStore &s, const QString &id) { s.updateContent(id, u"typed"_s, {}, std::nullopt, std::nullopt, false); }},
      {u"touch"_s, [](NoteStore &s, const QString &id) { s.touchNote(id); }},
      {u"archive"_s, [](NoteStore &s, const QString &id) { s.archiveNotes({id}); }},
      {u"trash"_s, [](NoteStore &s, const QString &id) { (void)s.trashNotes({id}); }},
      {u"hide"_s, [](NoteStore &s, const QString &id) { s.hideNotes({id}); }},
  };
  for (const auto &[id, change] : changes) {
    store->mergeNotes({note(id, 1000)});
    store->updateContent(id, u"before"_s, {}, std::nullopt, std::nullopt, false);
    store->markStaged({stored(id)});
    ASSERT_FALSE(stored(id).needsSync()) << id.toStdString();
    change(*store, id);
    EXPECT_TRUE(stored(id).needsSync()) << id.toStdString();
    EXPECT_GT(stored(id)->updatedAt, clock.now()) << id.toStdString();
  }
}

TEST_F(NoteStoreSyncTest, PutRemoteOrderAndTombstones) {
  store->mergeNotes({note(u"a"_s, 30), note(u"b"_s, 20), note(u"c"_s, 10)});
  store->putRemote(note(u"x"_s, 20, 20));
  EXPECT_EQ(ids(), (QStringList{u"a"_s, u"x"_s, u"b"_s, u"c"_s}));  // before the equal one
  store->putRemote(note(u"a"_s, 5, 5));
  EXPECT_EQ(ids(), (QStringList{u"x"_s, u"b"_s, u"c"_s, u"a"_s}));  // moves to where its time says

  // A synced tombstone gives way; an unsent newer local deletion keeps the note out, an
  // older one gives way to the newer remote version.
  store->deleteForever(u"b"_s);  // deleted at 1000, unsynced
  store->putRemote(note(u"b"_s, 900, 900));
  EXPECT_FALSE(store->findNote(u"b"_s));
  EXPECT_EQ(stoneKeys(), QStringList{u":b"_s});
  store->putRemote(note(u"b"_s, 1000, 1000));
  EXPECT_FALSE(store->findNote(u"b"_s));  // a tie goes to the deletion
  store->putRemote(note(u"b"_s, 1500, 1500));
  EXPECT_TRUE(store->findNote(u"b"_s));
  EXPECT_TRUE(stoneKeys().isEmpty());

  store->applyRemoteTombstones({stone(u"c"_s, 50)});
  store->putRemote(note(u"c"_s, 40, 40));
  EXPECT_TRUE(store->findNote(u"c"_s));
  EXPECT_TRUE(stoneKeys().isEmpty());
}

TEST_F(NoteStoreSyncTest, RemoteTombstonesAgainstLocalEdits) {
  store->mergeNotes({note(u"edited"_s, 500), note(u"same"_s, 500), note(u"synced"_s, 500, 500),
                     note(u"other"_s, 500, std::nullopt, u"S"_s)});
  store->applyRemoteTombstones({stone(u"edited"_s, 499), stone(u"same"_s, 500), stone(u"synced"_s, 100),
                                stone(u"other"_s, 600, std::nullopt, u"T"_s)});
  EXPECT_TRUE(store->findNote(u"edited"_s));  // older than an unsent edit: ignored entirely
  EXPECT_FALSE(stoneKeys().contains(u":edited"_s));
  EXPECT_FALSE(store->findNote(u"same"_s));
  EXPECT_FALSE(store->findNote(u"synced"_s));
  EXPECT_TRUE(store->findNote(u"other"_s));  // another space: note stays, tombstone recorded
  EXPECT_EQ(stoneKeys(), (QStringList{u":same"_s, u":synced"_s, u"T:other"_s}));
  for (const auto &t : store->tombstones()) EXPECT_FALSE(t.needsSync());

  // An existing tombstone as new or newer is kept.
  store->applyRemoteTombstones({stone(u"same"_s, 400)});
  EXPECT_EQ(store->tombstones().first().deletedAt, ms(500));
}

TEST_F(NoteStoreSyncTest, PruneKeepsUnsyncedTombstones) {
  store->applyRemoteTombstones({stone(u"recent"_s, 900)});
  store->deleteForever(u"nothing"_s);
  store->mergeNotes({note(u"local"_s, 1)});
  store->deleteForever(u"local"_s);  // unsynced, at 1000
  clock.advance(std::chrono::days(365));
  store->applyRemoteTombstones({stone(u"fresh"_s, 365LL * 86400000)});
  EXPECT_EQ(stoneKeys(), (QStringList{u":local"_s, u":fresh"_s}));
}

TEST_F(NoteStoreSyncTest, MergeNotesKeepsDrawingsAndNeverRevivesBesideANewerDeletion) {
  NoteData withDrawing = note(u"d"_s, 10).data();
  withDrawing.drawing = Drawing{};
  store->mergeNotes({Note(withDrawing), note(u"gone"_s, 10), note(u"moved"_s, 10)});
  store->mergeNotes({note(u"d"_s, 20)});
  EXPECT_TRUE(stored(u"d"_s)->drawing);

  // The sound rule: a deletion of the same id in the same space that is as new or newer
  // wins, so a note and its tombstone never coexist; an older one is dropped.
  store->deleteForever(u"gone"_s);  // at 1000
  store->mergeNotes({note(u"gone"_s, 999)});
  EXPECT_FALSE(store->findNote(u"gone"_s));
  EXPECT_EQ(stoneKeys(), QStringList{u":gone"_s});
  store->mergeNotes({note(u"gone"_s, 1001)});
  EXPECT_TRUE(store->findNote(u"gone"_s));
  EXPECT_TRUE(stoneKeys().isEmpty());

  // A tombstone in another space (left by a move) does not keep the moved note out.
  ASSERT_TRUE(store->moveToSpace(u"moved"_s, QByteArray(32, 'k'), u"S"_s));
  store->mergeNotes({note(u"moved"_s, 1000, 1000, u"S"_s)});
  EXPECT_EQ(stored(u"moved"_s)->spaceId, u"S"_s);

  QSignalSpy spy(store.get(), &Observable::changed);
  EXPECT_EQ(store->applyImport({}), 0);
  EXPECT_EQ(spy.count(), 0);
  EXPECT_EQ(store->applyImport({note(u"i1"_s, 5), note(u"i2"_s, 6)}), 2);
  // Invariant across everything above: no live note beside a tombstone of its key.
  for (const auto &t : store->tombstones()) {
    const auto n = store->findNote(t.id);
    EXPECT_FALSE(n && (*n)->spaceId == t.spaceId) << t.id.toStdString();
  }
}

TEST_F(NoteStoreSyncTest, RestoredNoteStaysInItsSpaceWithItsKey) {
  store->mergeNotes({note(u"s"_s, 10, 10, u"S"_s), note(u"p"_s, 10, 10)});
  store->setContentKey(u"s"_s, QByteArray(32, 'k'), 3, 5);
  const Note before = stored(u"s"_s);
  NoteData restored = note(u"s"_s, 20, std::nullopt, std::nullopt, u"from the archive"_s).data();
  restored.contentKey = QByteArray(32, 'x');
  EXPECT_EQ(store->applyImport({Note(restored), note(u"p"_s, 20)}), 2);
  const Note after = stored(u"s"_s);
  EXPECT_EQ(after->body, u"from the archive"_s);
  EXPECT_EQ(after->spaceId, u"S"_s);
  EXPECT_EQ(after->contentKey, before->contentKey);
  EXPECT_EQ(after->contentKeyEpoch, before->contentKeyEpoch);
  EXPECT_EQ(after->contentKeyGeneration, before->contentKeyGeneration);
  EXPECT_EQ(after->syncedAt, before->syncedAt);
  EXPECT_TRUE(after.needsSync());
  EXPECT_FALSE(stored(u"p"_s)->spaceId);
}

// JSON worked out beside the interface is written only for the note it was made of: a note
// restored over a stored one, or keeping its stored drawing, is written as the store holds it.
TEST_F(NoteStoreSyncTest, ImportedNotesAreSavedAsTheStoreHoldsThem) {
  store->mergeNotes({note(u"s"_s, 10, 10, u"S"_s)});
  NoteData drawn = note(u"d"_s, 10).data();
  drawn.drawing = Drawing{};
  store->mergeNotes({Note(std::move(drawn))});
  const QList<Note> imported{note(u"s"_s, 20, std::nullopt, std::nullopt, u"restored"_s), note(u"d"_s, 20),
                             note(u"new"_s, 20)};
  QList<json::Object> prepared;
  for (const Note &n : imported) prepared.append(n.toJson());
  EXPECT_EQ(store->applyImport(imported, prepared), 3);
  EXPECT_EQ(stored(u"s"_s)->spaceId, u"S"_s);
  EXPECT_TRUE(stored(u"d"_s)->drawing);
  const json::Array saved = file->get(u"notes.v2"_s).toObject().value(u"notes"_s).toArray();
  ASSERT_EQ(saved.size(), 3);
  for (const json::Value &v : saved) {
    const QString id = v.toObject().value(u"id"_s).toString();
    SCOPED_TRACE(id.toStdString());
    EXPECT_EQ(json::encode(v), json::encode(stored(id).toJson()));
  }
}

TEST(ImportedNoteTest, SameToTheMillisecond) {
  NoteData a = note(u"a"_s, 10).data();
  a.archivedAt = ms(5);
  NoteData b = a;
  b.updatedAt = a.updatedAt + 999us;
  b.trashedAt = ms(7);
  b.attachments.clear();
  EXPECT_TRUE(isSameImportedNote(Note(a), Note(b)));
  b.archivedAt.reset();
  EXPECT_FALSE(isSameImportedNote(Note(a), Note(b)));
  b = a;
  b.formats = {FormatSpan{0, 1, NoteFormat::bold}};
  EXPECT_FALSE(isSameImportedNote(Note(a), Note(b)));
}

TEST_F(NoteStoreSyncTest, DismissalLifeTable) {
  store->mergeNotes({note(u"n"_s, 10, 10, u"S"_s), note(u"m"_s, 10, 10, u"S"_s)});
  // No space: no dismissal.
  store->applyDismissals(stone(u"p"_s, 20), std::nullopt);
  EXPECT_TRUE(store->dismissed().isEmpty());

  store->deleteForever(u"n"_s);
  NoteTombstone t = store->tombstones().first();
  store->applyDismissals(t, ms(3));
  EXPECT_TRUE(store->tombstones().isEmpty());
  EXPECT_TRUE(store->isDismissed(u"n"_s, u"S"_s));
  EXPECT_FALSE(store->isDismissed(u"n"_s, u"T"_s));
  EXPECT_EQ(json::encode(file->get(u"dismissalSync.v1")),
            u"{\"n\":{\"standing\":\"owed\",\"joinedAt\":"_s + QString::number(kSyncBase + 3) + u",\"editedAt\":"_s +
                QString::number(kSyncBase + 10) + u"}}"_s);

  // A remote version is not stored; only a newer one moves editedAt.
  store->putRemote(note(u"n"_s, 8, 8, u"S"_s));
  EXPECT_FALSE(store->findNote(u"n"_s));
  EXPECT_EQ(store->dismissalSync().first().second.editedAt, ms(10));
  store->putRemote(note(u"n"_s, 40, 40, u"S"_s));
  EXPECT_EQ(store->dismissalSync().first().second.editedAt, ms(40));

  // owed → local when the service refuses; not for a note that is not dismissed.
  const QString before = json::encode(file->get(u"dismissalSync.v1"));
  store->keepDismissalLocal(u"zz"_s);
  EXPECT_EQ(json::encode(file->get(u"dismissalSync.v1")), before);
  store->keepDismissalLocal(u"n"_s);
  EXPECT_EQ(store->dismissalSync().first().second.standing, DismissalStanding::local);

  // An owed/local dismissal is not restored when the list lacks it.
  EXPECT_TRUE(store->applyHiddenList(u"S"_s, {}).isEmpty());
  // In the hidden list → synced; "m", hidden from another device, leaves the notes.
  EXPECT_TRUE(store->applyHiddenList(u"S"_s, {u"n"_s, u"m"_s}).isEmpty());
  EXPECT_FALSE(store->findNote(u"m"_s));
  for (const auto &[id, d] : store->dismissalSync()) EXPECT_EQ(d.standing, DismissalStanding::synced) << id.toStdString();
  EXPECT_EQ(store->dismissalSync().last().second.editedAt, ms(10));
  // The same list again changes nothing.
  QSignalSpy spy(store.get(), &Observable::changed);
  EXPECT_TRUE(store->applyHiddenList(u"S"_s, {u"n"_s, u"m"_s}).isEmpty());
  EXPECT_EQ(spy.count(), 0);
  // Removed from the list → restored and returned with its editedAt.
  const auto restore = store->applyHiddenList(u"S"_s, {u"m"_s});
  ASSERT_EQ(restore.size(), 1);
  EXPECT_EQ(restore[0].second, u"n"_s);
  EXPECT_EQ(restore[0].first, ms(40));
  EXPECT_FALSE(store->isDismissed(u"n"_s, u"S"_s));
  EXPECT_EQ(file->get(u"dismissalSync.v1").toObject().keys(), QStringList{u"m"_s});

  // A remote tombstone in that space removes the dismissal.
  store->applyRemoteTombstones({stone(u"m"_s, 60, std::nullopt, u"S"_s)});
  EXPECT_TRUE(store->dismissed().isEmpty());
  EXPECT_TRUE(store->dismissalSync().isEmpty());
}

TEST_F(NoteStoreSyncTest, SpacesCopiesAndKeys) {
  store->mergeNotes({note(u"a"_s, 10, 10, u"A"_s), note(u"p"_s, 5, 5)});
  store->setContentKey(u"p"_s, QByteArray(32, 'x'), 3, 4);
  EXPECT_FALSE(stored(u"p"_s).needsSync());
  EXPECT_EQ(stored(u"p"_s)->contentKeyEpoch, 3);

  // A → B: exactly one tombstone in A, stamped at the move; first in the list, epoch 1.
  clock.advance(5s);
  const auto moved = store->moveToSpace(u"a"_s, QByteArray(32, 'k'), u"B"_s, 7);
  ASSERT_TRUE(moved);
  EXPECT_EQ(ids().first(), u"a"_s);
  EXPECT_EQ((*moved)->spaceId, u"B"_s);
  EXPECT_EQ((*moved)->contentKeyEpoch, 1);
  EXPECT_EQ((*moved)->contentKeyGeneration, 7);
  EXPECT_EQ(stoneKeys(), QStringList{u"A:a"_s});
  EXPECT_EQ(store->tombstones().first().deletedAt, clock.now());
  QSignalSpy spy(store.get(), &Observable::changed);
  EXPECT_TRUE(store->moveToSpace(u"a"_s, std::nullopt, u"B"_s));
  EXPECT_EQ(spy.count(), 0);

  // Hidden notes are not shared.
  store->hideNotes({u"p"_s});
  EXPECT_FALSE(store->moveToSpace(u"p"_s, QByteArray(32, 'k'), u"B"_s));
  EXPECT_FALSE(stored(u"p"_s)->spaceId);

  // A copy: new id, no content key, unsynced, in front.
  const Note copy = store->copyNote(stored(u"a"_s));
  EXPECT_NE(copy->id, u"a"_s);
  EXPECT_FALSE(copy->contentKey);
  EXPECT_FALSE(copy->spaceId);
  EXPECT_TRUE(copy.needsSync());
  EXPECT_EQ(ids().first(), copy->id);
  EXPECT_EQ(copy->body, stored(u"a"_s)->body);
}

TEST_F(NoteStoreSyncTest, LeaveSpaceKeepsUnsyncedWorkAsCopies) {
  store->mergeNotes({note(u"s1"_s, 30, 30, u"S"_s), note(u"u1"_s, 20, std::nullopt, u"S"_s),
                     note(u"mine"_s, 15), note(u"u2"_s, 10, 3, u"S"_s), note(u"t"_s, 5, 5, u"T"_s)});
  store->applyRemoteTombstones({stone(u"old"_s, 1, 1, u"S"_s)});
  store->applyDismissals(stone(u"d"_s, 2, std::nullopt, u"S"_s), std::nullopt);
  const QStringList rescued = store->leaveSpace(u"S"_s);
  EXPECT_EQ(rescued, (QStringList{u"u1"_s, u"u2"_s}));
  ASSERT_EQ(store->notes().size(), 4);
  EXPECT_FALSE(store->findNote(u"s1"_s));
  EXPECT_FALSE(store->findNote(u"u1"_s));
  EXPECT_EQ(store->notes()[1]->id, u"mine"_s);  // copies keep the places
  EXPECT_FALSE(store->notes()[0]->spaceId);
  EXPECT_TRUE(store->notes()[0].needsSync());
  EXPECT_TRUE(store->tombstones().isEmpty());
  EXPECT_TRUE(store->dismissed().isEmpty());

  // Back to own notes as synced, dropping the space's tombstones.
  store->mergeNotes({note(u"x"_s, 40, 40, u"T"_s)});
  store->applyRemoteTombstones({stone(u"y"_s, 1, 1, u"T"_s)});
  store->applyRemoteBatch({u"x"_s}, ms(50));
  EXPECT_FALSE(stored(u"x"_s)->spaceId);
  EXPECT_FALSE(stored(u"x"_s).needsSync());
  EXPECT_TRUE(store->tombstones().isEmpty());

  EXPECT_FALSE(store->keepPersonalCopy(u"mine"_s));
  const auto copy = store->keepPersonalCopy(u"t"_s);
  ASSERT_TRUE(copy);
  EXPECT_FALSE(store->findNote(u"t"_s));
  EXPECT_TRUE(store->tombstones().isEmpty());
}

}  // namespace
}  // namespace tuvo
