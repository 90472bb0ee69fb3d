// New notes, filing refusals, moving notes into folders and removing shared notes, over the
// real note and folder stores on a temporary settings file.
#include "model/note_store.h"
#include "model/records/folder_store.h"
#include "store/json_file_store.h"
#include "testing/home/fake_home_ports.h"
#include "ui/home/home_workspace.h"
#include "ui/home/store_home_ports.h"
#include "ui/home/workspace/workspace_storage.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "testing/fake_clock.h"
#include "testing/test_environment.h"
#include "testing/wait_for.h"

namespace tuvo {
namespace {

using namespace tuvo::testing;

// Runs the workspace over real note and folder stores, with fakes for the rest. Member order
// matters: `scheduler` takes `clock`, the stores take `file`, and `home` comes after what its
// ports point to, so it is destroyed before them. gtest builds a new fixture for each test, so
// each has its own folder and stores.
class NewNotesTest : public ::testing::Test {
protected:
  QTemporaryDir dir;
  FakeClock clock;
  FakeScheduler scheduler{clock};
  std::unique_ptr<JsonFileStore> file;
  std::unique_ptr<NoteStore> notes;
  std::unique_ptr<FolderStore> folders;
  std::unique_ptr<NoteStoreHomeLibrary> library;
  QSet<QString> sharedIds;  // notes sharing classes as another person's
  FakeSettings settings;
  FakeRecorder recorder;
  FakeEditors editors;
  FakeToasts toasts;
  FakeDialogs dialogs;
  FakeLock lock;
  FakeCalendar calendar;
  MemoryWorkspaceStorage storage;
  // Stays null until start(), so a test can prepare folders and notes first or work on the library
  // alone.
  std::unique_ptr<HomeWorkspace> home;
  QString first;  // a note with text, the newest at start

  void SetUp() override {
    file = std::make_unique<JsonFileStore>(QStringLiteral("tuvo-notes.json"),
                                           JsonFileStore::Options{dir.path(), &scheduler, nullptr, {}});
    // The stores are built on a loaded file and then load their own records, so each wait must end
    // before the next step.
    waitFor(file->load());
    notes = std::make_unique<NoteStore>(*file, clock);
    waitFor(notes->load());
    folders = std::make_unique<FolderStore>(*file, clock);
    waitFor(folders->load());
    NoteStoreHomeLibrary::Extras extras;
    extras.folders = folders.get();
    // Looks in `sharedIds` at the time of the call, so a test may add ids after the library is
    // built.
    extras.isShared = [this](const QString &id) { return sharedIds.contains(id); };
    library = std::make_unique<NoteStoreHomeLibrary>(*notes, extras);
    first = notes->createNote(QStringLiteral("Groceries\nmilk\n"))->id;
  }
  void TearDown() override {
    // A test that never calls start() has no workspace to dispose of. The flush comes after
    // disposal and before the temporary folder goes, so the last writes still have a place to
    // land.
    if (home) home->dispose();
    waitFor(file->flush());
  }
  void start() {
    // The ports are plain pointers into the fixture, which keeps ownership of the objects behind
    // them.
    HomePorts ports{library.get(), &settings, &recorder, &editors, &toasts, &dialogs, &lock, &calendar, &scheduler};
    home = std::make_unique<HomeWorkspace>(ports, storage, QString(), LaunchIntent{});
    // Connected before home->start(), so changes made during the start are reported too. With
    // `home` as the context object, Qt drops the connection when the workspace is destroyed.
    QObject::connect(notes.get(), &Observable::changed, home.get(), [this] { home->onNotesChanged(); });
    home->start();
    frame();
  }
  // Runs only what is due at the fake clock's present time. The clock doesn't move here; a test
  // advances it itself.
  void frame() { scheduler.runDue(); }
  // The active tab shows the folder's page, as opening it from the list does.
  void showFolderTab(const QString &folderId) {
    // Read before the tab opens, because opening it can change the active note and syncSelection()
    // needs the one from before.
    const QString previous = home->activeNoteId();
    home->workspace().openFolderInNewTab(folderId, true);
    home->syncSelection(previous);
  }
  QString folderNamed(const QString &name) { return folders->createFolder(name, std::nullopt)->id; }
  [[nodiscard]] std::optional<QString> folderOf(const QString &noteId) const {
    return folders->tree().shownFolderOfNote(noteId);
  }
  [[nodiscard]] QString lastToast() const { return toasts.shown.isEmpty() ? QString() : toasts.shown.last().text; }
};

// Filing may fail, but the note must not be lost. The first part files without a toast; each case
// then makes the folder refuse and expects an unfiled, active note and an error toast.
TEST_F(NewNotesTest, ANewNoteOnAFolderTabIsFiledAndARefusalKeepsTheNoteUnfiled) {
  const QString a = folderNamed("A");
  start();
  showFolderTab(a);
  const QString filed = home->createNote();
  EXPECT_EQ(folderOf(filed), a);
  EXPECT_TRUE(toasts.shown.isEmpty());

  struct Case {
    const char *name;
    // A function rather than an id, so that the folders are filled only when the "full" case runs.
    // Filling them earlier would affect the "gone" case before it.
    std::function<QString()> folderTab;  // the folder the active tab shows
    QString text;
  };
  const QList<Case> cases = {
      {"gone", [] { return QStringLiteral("deleted-meanwhile"); }, "That folder was deleted"},
      {"full",
       [&] {
         const QString b = folderNamed("B");
         QStringList others;
         // Takes up each free slot with a made-up note id: with 3 free slots the ids are other-3,
         // other-2 and other-1. The filing itself must pass, so that the refusal comes from the
         // next note.
         for (qsizetype i = folders->freeSlots(); i > 0; --i) others.append(QStringLiteral("other-%1").arg(i));
         EXPECT_FALSE(folders->fileNotes(others, b).has_value());
         return b;
       },
       "Folders are full. Take some notes out of folders to file more."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    showFolderTab(c.folderTab());
    const QString made = home->createNote();
    frame();  // past the sweep of blank notes left behind
    EXPECT_TRUE(notes->findNote(made).has_value());
    EXPECT_FALSE(folderOf(made).has_value());
    // Stops the test here if there is no toast, since last() on an empty list is not allowed.
    ASSERT_FALSE(toasts.shown.isEmpty());
    EXPECT_EQ(lastToast(), c.text);
    EXPECT_TRUE(toasts.shown.last().error);
    EXPECT_EQ(home->activeNoteId(), made);
  }
}

// With a recording running, newNote() only stops the recorder. The note is made when
// recorder.finish() delivers the recording, so the count is checked on both sides of that call.
TEST_F(NewNotesTest, ARunningRecordingIsDeliveredBeforeTheNewNote) {
  start();
  recorder.recording = first;
  const qsizetype before = notes->notes().size();
  QString created;
  // Returns true although the note doesn't exist yet; its id arrives later through `onCreated`.
  EXPECT_TRUE(home->newNote({.onCreated = [&](const QString &id) { created = id; }}));
  EXPECT_EQ(recorder.stops, 1);
  EXPECT_EQ(notes->notes().size(), before);  // nothing yet
  recorder.finish();
  ASSERT_EQ(notes->notes().size(), before + 1);
  EXPECT_EQ(created, home->activeNoteId());
  EXPECT_EQ(notes->findNote(created).value()->body, "New Note\n");

  // Gone from the screen while the recording was delivered: nothing is made.
  recorder.recording = first;
  EXPECT_TRUE(home->newNote());
  // Disposed between the request and the delivery, so finish() reaches a workspace that is gone.
  // The count stays at `before + 1` from the first half. TearDown() calls dispose() once more, so
  // a second call has to be harmless.
  home->dispose();
  recorder.finish();
  EXPECT_EQ(notes->notes().size(), before + 1);
}

// Starts on the same kind of folder tab as the filing test, but a drawing stays out of the folder,
// and no toast reports that.
TEST_F(NewNotesTest, ANewDrawingIsNotFiledAndTakesNoFocus) {
  const QString a = folderNamed("A");
  start();
  showFolderTab(a);
  EXPECT_TRUE(home->newNote({.drawing = true}));
  const QString drawing = home->activeNoteId();
  const std::optional<Note> made = notes->findNote(drawing);
  ASSERT_TRUE(made.has_value());
  EXPECT_TRUE((*made)->drawing.has_value());
  EXPECT_TRUE((*made)->body.isEmpty());
  EXPECT_FALSE(folderOf(drawing).has_value());
  EXPECT_TRUE(home->drawingsShown());
  EXPECT_TRUE(home->autofocusBlocked());
  // Lets due work run first; without this the two focus checks below would pass merely because
  // nothing had happened yet.
  frame();
  EXPECT_FALSE(editors.activated.contains(drawing));
  EXPECT_FALSE(editors.ready.contains(drawing));
  EXPECT_TRUE(toasts.shown.isEmpty());
}

// Sets up both things that could keep a new note out of view, the archive and a search, and
// expects createNote() to clear them.
TEST_F(NewNotesTest, ANewNoteLeavesTheArchiveAndTheSearchAndABodyIsNeverReused) {
  start();
  const QString blank = home->createNote();
  EXPECT_EQ(home->createNote(), blank);  // New twice on a blank "New Note" reuses it
  notes->archiveNotes({first});
  home->showCollection(NotesShow::archive);
  // "milk" is in the body of `first`, so the search has a match in the archive and the new note
  // doesn't fit it.
  home->setSearchQuery("milk");
  const QString made = home->createNote({.body = QStringLiteral("From the palette")});
  EXPECT_NE(made, blank);
  EXPECT_EQ(home->collection(), NotesShow::all);
  EXPECT_TRUE(home->searchQuery().isEmpty());
  EXPECT_EQ(home->activeNoteId(), made);
  EXPECT_EQ(notes->findNote(made).value()->body, "From the palette");
}

// The same command is run twice: on a folder tab it files the note, and on a day it records a wait
// for that day.
TEST_F(NewNotesTest, ANewTabOnAShownDayWaitsForTheDayAndIsFiledInTheFolderTab) {
  const QString a = folderNamed("A");
  start();
  const QDate day = calendar.todayDate().addDays(-2);
  showFolderTab(a);
  home->newNoteInTab();
  const QString inFolder = home->activeNoteId();
  EXPECT_EQ(folderOf(inFolder), a);
  EXPECT_TRUE(home->autofocusBlocked());

  home->pickDayInTabs(day, {first});
  // Checks that the tabs really show the day; otherwise the second note would prove nothing about
  // days.
  ASSERT_EQ(home->workspace().dayInTabs(), day);
  home->newNoteInTab();
  const QString onDay = home->activeNoteId();
  EXPECT_NE(onDay, first);
  const auto &pending = home->pendingNoteDays();
  // Entries pair a note id with its day, and both must match, so the note can't pass with another
  // day's entry.
  EXPECT_TRUE(std::any_of(pending.cbegin(), pending.cend(),
                          [&](const auto &entry) { return entry.first == onDay && entry.second == day; }));
}

// `first` starts in A and `second` in no folder, so a move to A changes only one of them. The
// toast and the undo must cover that one alone.
TEST_F(NewNotesTest, MovingNotesFilesOnlyThoseNotThereYetWithUndo) {
  const QString a = folderNamed("A");
  const QString second = notes->createNote(QStringLiteral("Trip\n"))->id;
  ASSERT_FALSE(folders->fileNotes({first}, a).has_value());
  start();
  home->moveNotesToFolder({first, second, QStringLiteral("unknown")}, QRectF(10, 20, 30, 40));
  ASSERT_TRUE(dialogs.folderPick.has_value());
  // The unknown id is dropped before the picker opens. `current` then holds just A, the one folder
  // in which the two notes are found.
  EXPECT_EQ(dialogs.folderPick->noteIds, (QStringList{first, second}));
  EXPECT_EQ(dialogs.folderPick->current, QSet<QString>{a});
  // check() gives the reason a folder can't take the notes, or none when it can.
  EXPECT_EQ(dialogs.folderPick->check(QStringLiteral("gone")), FolderRefusal::gone);
  EXPECT_FALSE(dialogs.folderPick->check(a).has_value());

  dialogs.pendingFolder(HomeFolderChoice{a});
  EXPECT_EQ(lastToast(), "Moved to \u201CA\u201D");
  EXPECT_EQ(toasts.shown.last().actionLabel, "Undo");
  EXPECT_EQ(folderOf(second), a);
  // Runs the toast's action by hand, as a press on Undo would.
  toasts.shown.last().action();
  EXPECT_FALSE(folderOf(second).has_value());
  EXPECT_EQ(folderOf(first), a);  // it was there before the move

  // "My notes" takes them out of every folder.
  ASSERT_FALSE(folders->fileNotes({second}, a).has_value());
  // Both notes are in A again by now, so both count as moved and the toast says 2.
  home->moveNotesToFolder({first, second});
  dialogs.pendingFolder(HomeFolderChoice{std::nullopt});
  EXPECT_EQ(lastToast(), "Moved 2 notes to My notes");
  EXPECT_FALSE(folderOf(first).has_value());
  EXPECT_FALSE(folderOf(second).has_value());

  // Dismissing the picker does nothing; a folder gone meanwhile is an error toast.
  const qsizetype shown = toasts.shown.size();
  home->moveNotesToFolder({first});
  // An empty answer means the picker was dismissed. It differs from a HomeFolderChoice holding no
  // folder, which means "My notes".
  dialogs.pendingFolder(std::nullopt);
  EXPECT_EQ(toasts.shown.size(), shown);
  home->moveNotesToFolder({first});
  dialogs.pendingFolder(HomeFolderChoice{QStringLiteral("gone")});
  EXPECT_EQ(lastToast(), "That folder was deleted");
  EXPECT_TRUE(toasts.shown.last().error);
}

// Removing a shared note must not record a deletion for its space, which would concern the others
// too. It leaves a dismissal, while the person's own note leaves a tombstone.
TEST_F(NewNotesTest, ARemovedSharedNoteIsDismissedWhileOwnNotesLeaveTombstones) {
  const QString shared = notes->createNote(QStringLiteral("Team plan\n"))->id;
  ASSERT_TRUE(notes->moveToSpace(shared, QByteArray(32, 'k'), QStringLiteral("team")).has_value());
  sharedIds.insert(shared);
  // Trashed beforehand, so that deleteNotes() below deletes it for good instead of moving it to
  // the trash.
  const QString own = notes->createNote(QStringLiteral("Old list\n"))->id;
  (void)library->trashNotes({own});
  start();
  // Matches the space as well as the id; a tombstone of the same note under another space doesn't
  // count.
  const auto tombstoneOf = [this](const QString &id, const std::optional<QString> &space) {
    const QList<NoteTombstone> &stones = notes->tombstones();
    return std::any_of(stones.cbegin(), stones.cend(),
                       [&](const NoteTombstone &t) { return t.id == id && t.spaceId == space; });
  };

  home->deleteNotes({shared, own});
  EXPECT_EQ(lastToast(), "Note deleted, and 1 removed from your notes");
  EXPECT_FALSE(library->note(shared).has_value());  // held out of every list until the toast closes
  EXPECT_FALSE(tombstoneOf(shared, QStringLiteral("team")));
  // Closing the toast is what carries out the deletion. Up to here it could still be undone, so
  // the stores are checked only after this call.
  toasts.shown.last().onDismissed();

  EXPECT_FALSE(notes->findNote(shared).has_value());
  EXPECT_FALSE(notes->findNote(own).has_value());
  EXPECT_FALSE(tombstoneOf(shared, QStringLiteral("team")));
  EXPECT_TRUE(notes->isDismissed(shared, QStringLiteral("team")));
  ASSERT_EQ(notes->dismissalSync().size(), 1);
  // `owed` is the standing right after the removal, before the test has let any sync take it up.
  EXPECT_EQ(notes->dismissalSync().first().second.standing, DismissalStanding::owed);
  EXPECT_TRUE(tombstoneOf(own, std::nullopt));
  EXPECT_FALSE(notes->isDismissed(own, std::nullopt));
}

// Works on the library without a workspace. An undo must carry a later time than the trashing
// already sent, or the trashed copy would read as the newer one.
TEST_F(NewNotesTest, UndoingADeletionThatSyncAlreadySentStillReadsAsNewer) {
  const Note synced = *notes->findNote(first);
  notes->markStaged({synced});
  const Instant former = synced->updatedAt;
  clock.advance(std::chrono::seconds(5));
  const std::function<void()> undo = library->trashNotes({first});
  // Sync pushed the trashing while the toast was up: syncedAt is the trash time now.
  clock.advance(std::chrono::seconds(2));
  const Note trashed = *notes->findNote(first);
  const Instant pushed = trashed->updatedAt;
  ASSERT_GT(pushed.toMillis(), former.toMillis());
  // Index 0 is `first`, the only note in the store.
  notes->replaceAt(0, trashed.withSyncedAt(pushed));
  undo();
  const Note back = *notes->findNote(first);
  EXPECT_FALSE(back->trashedAt.has_value());
  // One millisecond past the sent time is enough. If the trashing was stamped at 5000 ms, the note
  // comes back with 5001, though the clock already stands at 7000.
  EXPECT_EQ(back->updatedAt.toMillis(), pushed.toMillis() + 1);
}

}  // namespace
}  // namespace tuvo
