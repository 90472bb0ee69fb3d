// The note actions of the library port over the real note store.
#include "ui/home/store_home_ports.h"

#include "model/note_store.h"
#include "model/records/folder_store.h"
#include "store/json_file_store.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "testing/fake_clock.h"
#include "testing/test_environment.h"
#include "testing/wait_for.h"

namespace tuvo {
namespace {

// Gives each test a loaded store with five notes made one second apart. The list ids runs oldest
// first, so ids[0] is "one", while order() follows the store and runs newest first.
class StoreNoteActionsTest : public ::testing::Test {
protected:
  QTemporaryDir dir;
  testing::FakeClock clock;
  testing::FakeScheduler scheduler{clock};
  std::unique_ptr<JsonFileStore> file;
  std::unique_ptr<NoteStore> notes;
  QStringList ids;  // oldest first

  void SetUp() override {
    file = std::make_unique<JsonFileStore>(QStringLiteral("tuvo-notes.json"),
                                           JsonFileStore::Options{dir.path(), &scheduler, nullptr, {}});
    waitFor(file->load());
    notes = std::make_unique<NoteStore>(*file, clock);
    waitFor(notes->load());
    for (const char *body : {"one\n", "two\n", "three\n", "four\n", "five\n"}) {
      // Without distinct times the order of the notes would not rest on when they were made.
      clock.advance(std::chrono::seconds(1));
      ids.append(notes->createNote(QString::fromLatin1(body))->id);
    }
  }
  // Pending writes finish while the temporary folder still exists.
  void TearDown() override { waitFor(file->flush()); }
  [[nodiscard]] QStringList order() const {
    QStringList out;
    for (const Note &n : notes->notes()) out.append(n->id);
    return out;
  }
};

TEST_F(StoreNoteActionsTest, UndoPutsTrashedNotesBackAtTheirPlacesWithTheirPins) {
  NoteStoreHomeLibrary library(*notes);
  // Taken before the pinning, so the comparison after the undo also shows that pinning moves no
  // note.
  const QStringList before = order();  // newest first
  ASSERT_EQ(library.setPinned({ids[0], ids[1]}, true), 2);
  clock.advance(std::chrono::seconds(1));
  // By index the order goes from 4 3 2 1 0 to 3 1 4 2 0: the trashed pair moves to the front and
  // keeps its own order. The undo has to put both back between their old neighbours.
  const std::function<void()> undo = library.trashNotes({ids[1], ids[3]});
  EXPECT_TRUE(library.note(ids[1])->trashed);
  EXPECT_EQ(order().mid(0, 2), (QStringList{ids[3], ids[1]}));  // changed notes come first

  int notified = 0;
  // Connected after the trashing, so the count covers the undo alone.
  QObject::connect(notes.get(), &Observable::changed, notes.get(), [&] { ++notified; });
  undo();
  EXPECT_EQ(order(), before);
  EXPECT_EQ(notified, 1);  // listeners hear of the whole list only
  EXPECT_FALSE(library.note(ids[1])->trashed);
  // The note must come back live, not move from the trash to the archive.
  EXPECT_FALSE(library.note(ids[1])->archived);
  EXPECT_TRUE(notes->isPinned(ids[0]));
  EXPECT_TRUE(notes->isPinned(ids[1]));
}

TEST_F(StoreNoteActionsTest, UndoKeepsAnArchivedNoteArchivedAndSkipsNotesGoneSince) {
  NoteStoreHomeLibrary library(*notes);
  // Archived before it is trashed, so the undo has to return it to the archive rather than to the
  // live list.
  library.archiveNotes({ids[2]});
  const std::function<void()> undo = library.trashNotes({ids[2], ids[4]});
  // This note is gone for good before the undo runs, which must pass over it and not create it
  // again.
  notes->deleteNotes({ids[4]});
  undo();
  EXPECT_TRUE(library.note(ids[2])->archived);
  EXPECT_FALSE(library.note(ids[2])->trashed);
  EXPECT_FALSE(library.note(ids[4]).has_value());
}

TEST_F(StoreNoteActionsTest, UndoOfASyncedNoteMarksItChanged) {
  NoteStoreHomeLibrary library(*notes);
  const Note synced = *notes->findNote(ids[0]);
  // Gives the note a sync time, which the next line confirms; the case below depends on it.
  notes->markStaged({synced});
  ASSERT_TRUE((*notes->findNote(ids[0]))->syncedAt);
  // The time of the last change before trashing, which an undo would otherwise put back exactly.
  const Instant former = synced->updatedAt;
  const std::function<void()> undo = library.trashNotes({ids[0]});
  // Sync's copy of the trashed note still carries the former time as its syncedAt.
  const Note trashed = *notes->findNote(ids[0]);
  // The trashed note was changed last, so it sits at index 0.
  notes->replaceAt(0, trashed.withSyncedAt(former));
  undo();
  // Putting back the former time exactly would make it equal to syncedAt, and the note would look
  // already synced. One millisecond more keeps it changed: 5000 would become 5001.
  EXPECT_EQ((*notes->findNote(ids[0]))->updatedAt.toMillis(), former.toMillis() + 1);
}

TEST_F(StoreNoteActionsTest, HeldNotesVanishUntilReleasedAndStateChangesGoThroughTheStore) {
  NoteStoreHomeLibrary library(*notes);
  // A held note is still in the store but missing from the library's answers, so four of the five
  // are listed until it is released.
  library.holdBack({ids[0]});
  EXPECT_FALSE(library.note(ids[0]).has_value());
  EXPECT_EQ(library.allNotes().size(), 4);
  EXPECT_FALSE(library.liveIds().contains(ids[0]));
  library.releaseHeld({ids[0]});
  EXPECT_TRUE(library.note(ids[0]).has_value());

  library.hideNotes({ids[1]});
  EXPECT_TRUE(library.note(ids[1])->hidden);
  library.unhideNotes({ids[1]});
  EXPECT_FALSE(library.note(ids[1])->hidden);
  library.archiveNotes({ids[2]});
  library.unarchiveNotes({ids[2]});
  EXPECT_FALSE(library.note(ids[2])->archived);
  // The result counts the notes whose pin changed.
  EXPECT_EQ(library.setPinned({ids[2]}, true), 1);
  EXPECT_TRUE(library.note(ids[2])->pinned);
  EXPECT_EQ(library.noteOwnerName(ids[2]), "Someone");
}

TEST_F(StoreNoteActionsTest, FoldersAreListedParentsFirst) {
  FolderStore folders(*file, clock);
  waitFor(folders.load());
  const std::optional<FolderNode> work = folders.createFolder(QStringLiteral("Work"), std::nullopt);
  ASSERT_TRUE(work);
  // Created in the order Work, Plans, Home. The list must still put Plans straight after its
  // parent, with Home ahead of both.
  ASSERT_TRUE(folders.createFolder(QStringLiteral("Plans"), work->id));
  ASSERT_TRUE(folders.createFolder(QStringLiteral("Home"), std::nullopt));
  NoteStoreHomeLibrary::Extras extras;
  extras.folders = &folders;
  NoteStoreHomeLibrary library(*notes, extras);
  QStringList names;
  // The depth is added to the name so that one comparison checks both; a top folder has depth 1
  // and a folder inside it 2.
  for (const HomeFolder &f : library.allFolders()) names.append(f.name + QString::number(f.depth));
  EXPECT_EQ(names, (QStringList{"Home1", "Work1", "Plans2"}));
}

}  // namespace
}  // namespace tuvo
