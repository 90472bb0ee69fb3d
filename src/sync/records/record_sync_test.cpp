/*
 * Feeds hand-built pulled records to a RecordSync over real tag, folder, note day and day tab
 * stores, then reads the stores to see what was merged, kept or dropped. RecordSync gets no API
 * client here, so records enter through applyPulled(). The fixture's settle() plays the part of an
 * accepted push, which lets a test choose whether an entry still holds an unsent edit when the
 * remote record arrives. Times come from a fake clock because conflicts are decided by comparing
 * them.
 */
#include "sync/records/record_sync.h"

#include "core/json/json.h"
#include "model/records/day_tabs_store.h"
#include "model/records/folder_store.h"
#include "model/records/note_day_store.h"
#include "model/records/tag_store.h"
#include "store/json_file_store.h"
#include "testing/fake_clock.h"
#include "testing/voice/await_task.h"
#include "testing/wait_for.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tuvo;
using namespace tuvo::sync;
using namespace tuvo::testing;

namespace {

// In milliseconds; 30 of these equal RecordSync::kTrashKeptMs, 2592000000.
constexpr qint64 kDay = 86'400'000;

// Record sync over real stores and no server: what pulled records do to the stores.
class RecordHooksTest : public ::testing::Test {
protected:
  void SetUp() override {
    file = std::make_unique<JsonFileStore>(QStringLiteral("tuvo-notes.json"),
                                           JsonFileStoreOptions{dir.path(), nullptr, nullptr, nullptr});
    // The stores are built on this file, so it is loaded before them, and they are loaded before
    // RecordSync gets them.
    waitFor(file->load());
    tags = std::make_unique<TagStore>(*file, clock);
    folders = std::make_unique<FolderStore>(*file, clock);
    days = std::make_unique<NoteDayStore>(*file, clock);
    tabs = std::make_unique<DayTabsStore>(*file, clock);
    for (SyncedRecordStore *s : std::initializer_list<SyncedRecordStore *>{tags.get(), folders.get(), days.get(), tabs.get()})
      waitFor(s->load());
    RecordSyncOptions o;
    o.masterKey = key;
    o.tags = tags.get();
    o.folders = folders.get();
    o.noteDays = days.get();
    o.dayTabs = tabs.get();
    o.scheduler = &scheduler;
    records = std::make_unique<RecordSync>(std::move(o));
  }
  qint64 now() const { return clock.now().toMillis(); }
  // A pulled deletion has no payload, so the entry it hits must be found from the record id alone.
  // `at` serves as both times and is what competes with the time of a local edit.
  void deletion(const QString &id, qint64 at) {
    SyncedRecord r;
    r.id = id;
    r.updatedAt = QDateTime::fromMSecsSinceEpoch(at, Qt::UTC);
    r.deletedAt = r.updatedAt;
    awaitTask(records->applyPulled(r));
  }
  // Seals with the same key that RecordSync was given; a payload sealed with another one could not
  // be opened.
  void live(const QString &id, const json::Object &payload, qint64 at) {
    SyncedRecord r;
    r.id = id;
    r.updatedAt = QDateTime::fromMSecsSinceEpoch(at, Qt::UTC);
    r.payload = resultOf(key.seal(json::encodeUtf8(payload)));
    awaitTask(records->applyPulled(r));
  }
  // Acknowledges the entry at its own current time, which clears its dirty flag. Call it only for
  // a key that has an entry, since the result is dereferenced at once.
  template <typename P>
  static void settle(SyncedCollection<P> &c, const QString &k) {
    c.acknowledge(k, c.entry(k)->updatedAt);
  }

  // Members are destroyed in reverse order: RecordSync goes first, then the stores it points to,
  // then their file, and the clock and directory last.
  QTemporaryDir dir;
  FakeClock clock;
  FakeScheduler scheduler{clock};
  crypto::MasterKey key = crypto::MasterKey::fromBytes(QByteArray(32, '\x07'));
  std::unique_ptr<JsonFileStore> file;
  std::unique_ptr<TagStore> tags;
  std::unique_ptr<FolderStore> folders;
  std::unique_ptr<NoteDayStore> days;
  std::unique_ptr<DayTabsStore> tabs;
  std::unique_ptr<RecordSync> records;
};

TEST_F(RecordHooksTest, PulledTagDeletionLosesToALaterLocalRename) {
  // With the deletion at T+5000, the first case renames at T+6000: the rename is later, so the tag
  // lives and stays dirty to be pushed. The second renames at T+4000 and loses, leaving a
  // tombstone that is not dirty, as the server already knows of the deletion.
  struct Case {
    qint64 renameOffset;  // of the local rename, from the deletion time
    bool kept;
  } cases[] = {{+1000, true}, {-1000, false}};
  for (const Case &c : cases) {
    const Tag tag = *tags->createTag(u"tag "_qs + QString::number(c.renameOffset));
    // Clears the dirty flag left by creating the tag, so that a flag seen at the end comes from
    // the rename.
    settle(tags->tagRecords(), tag.id);
    const qint64 deletedAt = now() + 5000;
    clock.set(Instant::fromMillis(deletedAt + c.renameOffset));
    ASSERT_TRUE(tags->renameTag(tag.id, u"renamed "_qs + QString::number(c.renameOffset)));
    deletion(tag.id, deletedAt);
    const auto *entry = tags->tagRecords().entry(tag.id);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(!entry->deleted, c.kept) << c.renameOffset;
    EXPECT_EQ(entry->dirty, c.kept) << c.renameOffset;
    // Starts the next case later than any time used in this one.
    clock.advance(std::chrono::seconds(10));
  }
}

TEST_F(RecordHooksTest, PulledFolderDeletionMovesOnlyDirtyFilingsToItsParent) {
  const FolderNode parent = *folders->createFolder(QStringLiteral("Parent"), std::nullopt);
  const FolderNode child = *folders->createFolder(QStringLiteral("Child"), parent.id);
  // fileNotes() returns nothing on success. This filing is settled and the next is not, which is
  // the one difference between the two notes.
  ASSERT_FALSE(folders->fileNotes({QStringLiteral("clean")}, child.id).has_value());
  settle(folders->entries(), QStringLiteral("clean"));
  ASSERT_FALSE(folders->fileNotes({QStringLiteral("dirty")}, child.id).has_value());
  // Makes the deletion later than the creation of the folder, which was never settled and so still
  // counts as a local edit.
  clock.advance(std::chrono::seconds(5));
  deletion(child.id, now());
  EXPECT_EQ(folders->folders().entry(child.id), nullptr);  // folders keep no tombstones
  EXPECT_EQ(folders->entries().entry(QStringLiteral("dirty"))->payload.folder.v, parent.id);
  EXPECT_EQ(folders->entries().entry(QStringLiteral("clean"))->payload.folder.v, child.id);
}

TEST_F(RecordHooksTest, RecordsOfUnknownKindAreKeptAndForgotten) {
  // The second copy is older (4000 against 5000), so it neither adds an entry nor moves the
  // remembered time back.
  live(QStringLiteral("rec-1"), json::Object{{u"kind"_qs, u"sticker"_qs}}, 5000);
  live(QStringLiteral("rec-1"), json::Object{{u"kind"_qs, u"sticker"_qs}}, 4000);
  ASSERT_EQ(tags->unknownRecords().size(), 1);
  EXPECT_EQ(tags->unknownRecords().front(), std::make_pair(QStringLiteral("rec-1"), qint64(5000)));
  deletion(QStringLiteral("rec-1"), 6000);
  EXPECT_TRUE(tags->unknownRecords().isEmpty());
}

TEST_F(RecordHooksTest, RecordsWhoseIdIsNotTheDerivedOneAreNotApplied) {
  const json::Object filing{{u"kind"_qs, u"noteFolder"_qs},
                            {u"noteId"_qs, u"n1"_qs},
                            {u"folder"_qs, json::Object{{u"v"_qs, u"f1"_qs}, {u"at"_qs, 1}}}};
  // The payload is well formed but arrives under an id that the key does not derive for "n1", so
  // no filing may appear.
  live(QStringLiteral("00000000-0000-4000-8000-000000000000"), filing, 1000);
  EXPECT_EQ(folders->entries().entry(QStringLiteral("n1")), nullptr);
  live(key.noteFolderRecordId(QStringLiteral("n1")), filing, 1000);
  ASSERT_NE(folders->entries().entry(QStringLiteral("n1")), nullptr);
  // A filing taken from the server is not dirty; otherwise it would be pushed straight back.
  EXPECT_FALSE(folders->entries().entry(QStringLiteral("n1"))->dirty);

  // Its deletion finds the filing through the derived id.
  deletion(key.noteFolderRecordId(QStringLiteral("n1")), now() + 1);
  const auto *entry = folders->entries().entry(QStringLiteral("n1"));
  // Either outcome counts as deleted: the entry may be gone or remain as a tombstone.
  EXPECT_TRUE(entry == nullptr || entry->deleted);
}

TEST_F(RecordHooksTest, TrashIsPurgedByTheEarlierOfTheTwoClocks) {
  // The age is measured from the earlier clock and must exceed 30 days. Trashed 31 days ago with
  // equal clocks gives 31, so the folder is purged; a server 2 days behind makes it 29, so it is
  // kept; 29 with equal clocks is kept too.
  struct Case {
    qint64 trashedDaysAgo;
    qint64 serverBehindDays;
    bool purged;
  } cases[] = {{31, 0, true}, {31, 2, false}, {29, 0, false}};
  for (const Case &c : cases) {
    const FolderNode node = *folders->createFolder(u"Trashed "_qs + QString::number(c.serverBehindDays) +
                                                       QString::number(c.trashedDaysAgo),
                                                   std::nullopt);
    // Backdates the trashing by writing the payload directly. Settling it afterwards means that a
    // dirty flag seen below was set by the purge.
    Folder folder = folders->folders().entry(node.id)->payload;
    folder.deleted = {true, now() - c.trashedDaysAgo * kDay};
    folders->folders().put(node.id, folder, now());
    settle(folders->folders(), node.id);
    purgeOldFolderTrash(*folders, now(), now() - c.serverBehindDays * kDay);
    const auto *entry = folders->folders().entry(node.id);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->deleted, c.purged) << c.trashedDaysAgo << " " << c.serverBehindDays;
    EXPECT_EQ(entry->dirty, c.purged);
  }
}

TEST_F(RecordHooksTest, DisposingStopsListeningAndRunning) {
  // One listener for each of the four stores the fixture passes in.
  EXPECT_EQ(records->storeListeners(), 4);
  ASSERT_TRUE(tags->createTag(u"soon").has_value());
  EXPECT_TRUE(records->runScheduled());
  records->dispose();
  EXPECT_EQ(records->storeListeners(), 0);
  EXPECT_FALSE(records->runScheduled());
  // The store still works after disposal, but its change no longer starts the run timer.
  ASSERT_TRUE(tags->createTag(u"later").has_value());
  EXPECT_FALSE(records->runScheduled());
}

}  // namespace
