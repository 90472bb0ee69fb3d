/*
 * Checks that changes in the folder store, the day tabs store and the lifecycle reach a running
 * home workspace through the wiring. The stores are real and work on one JSON file in a temporary
 * folder, while editors, lock, calendar, scheduler and clock are fakes. SetUp loads the file and
 * creates three notes; start() then builds the library, ports, root, workspace and wiring, so a
 * test can alter stored notes in between. Tests act on a store or the root and read the effect
 * from the workspace or its library.
 */
#include "app/home_wiring.h"

#include "app/app_root.h"
#include "app/stored_exchange_rates.h"
#include "app/update_checker.h"
#include "model/note_store.h"
#include "model/records/day_tabs_store.h"
#include "model/records/folder_store.h"
#include "model/records/note_day_store.h"
#include "model/records/tag_store.h"
#include "settings/app_settings.h"
#include "store/json_file_store.h"
#include "testing/home/fake_home_ports.h"
#include "testing/platform/fake_platform_channels.h"
#include "ui/home/home_workspace.h"
#include "ui/home/workspace/workspace_storage.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "testing/fake_clock.h"
#include "testing/test_environment.h"
#include "testing/wait_for.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// The real stores on one settings file, the home workspace over them, and the wiring between.
class HomeWiringTest : public ::testing::Test {
protected:
  // Members are destroyed in reverse order, so the folder outlives the file store working in it,
  // and the stores outlive the objects built on them.
  QTemporaryDir dir;
  testing::FakeClock clock{Instant::fromMillis(1'700'000'000'000)};
  testing::FakeScheduler scheduler{clock};
  FakePlatformChannels channels;
  std::unique_ptr<JsonFileStore> file;
  std::unique_ptr<NoteStore> notes;
  std::unique_ptr<AppSettings> settings;
  std::unique_ptr<StoredExchangeRates> rates;
  std::unique_ptr<UpdateChecker> updates;
  std::unique_ptr<TagStore> tags;
  std::unique_ptr<FolderStore> folders;
  std::unique_ptr<NoteDayStore> noteDays;
  std::unique_ptr<DayTabsStore> dayTabs;
  std::unique_ptr<NoteStoreHomeLibrary> library;
  std::unique_ptr<AppSettingsHomeSettings> homeSettings;
  std::unique_ptr<StoreHomeDays> homeDays;
  testing::FakeEditors editors;
  testing::FakeLock lock;
  testing::FakeCalendar calendar;
  MemoryWorkspaceStorage storage;
  std::unique_ptr<AppRoot> root;
  std::unique_ptr<HomeWorkspace> home;
  std::unique_ptr<HomeWiring> wiring;
  // The ids of First, Second and Third, in the order they were created.
  QStringList ids;

  void SetUp() override {
    file = std::make_unique<JsonFileStore>(u"tuvo-notes.json"_s,
                                           JsonFileStore::Options{dir.path(), &scheduler, nullptr, {}});
    waitFor(file->load());
    notes = std::make_unique<NoteStore>(*file, clock);
    settings = std::make_unique<AppSettings>(*file, &channels, &clock);
    rates = std::make_unique<StoredExchangeRates>(*file);
    updates = std::make_unique<UpdateChecker>(*file);
    tags = std::make_unique<TagStore>(*file, clock);
    // Not loaded in SetUp: the wiring's constructor starts that load, and the tests that depend on
    // it wait for it themselves.
    folders = std::make_unique<FolderStore>(*file, clock);
    noteDays = std::make_unique<NoteDayStore>(*file, clock);
    dayTabs = std::make_unique<DayTabsStore>(*file, clock);
    waitFor(notes->load());
    settings->load();
    for (const QString &body : {u"First\n"_s, u"Second\n"_s, u"Third\n"_s}) ids.append(notes->createNote(body)->id);
    // The fake calendar counts days from 1970-01-01, so the day after that one is 1. The settings
    // name the day, which makes them and the calendar agree on what today is.
    calendar.day = QDate(1970, 1, 1).daysTo(settings->dayOf(clock.now()));
  }
  void start() {
    NoteStoreHomeLibrary::Extras extras;
    extras.folders = folders.get();
    extras.days = noteDays.get();
    extras.settings = settings.get();
    // None of the three callbacks is set above, so all of them get their defaults: no edit right,
    // not shared, no tasks note.
    addMissingSubsystemDefaults(extras);
    library = std::make_unique<NoteStoreHomeLibrary>(*notes, extras);
    homeSettings = std::make_unique<AppSettingsHomeSettings>(*settings);
    homeDays = std::make_unique<StoreHomeDays>(*noteDays, *dayTabs);
    // The ports carry plain pointers to objects the fixture owns, so those must stay alive for as
    // long as the workspace uses them.
    HomePorts ports;
    ports.library = library.get();
    ports.settings = homeSettings.get();
    ports.editors = &editors;
    ports.lock = &lock;
    ports.calendar = &calendar;
    ports.scheduler = &scheduler;
    ports.days = homeDays.get();
    RootView view{*file, *notes, *rates, *settings, *updates, nullptr, *tags, *folders, *noteDays, *dayTabs};
    AppRootOptions options;
    options.scheduler = &scheduler;
    options.testHarness = true;
    root = std::make_unique<AppRoot>(view, RootServices{}, options);
    home = std::make_unique<HomeWorkspace>(ports, storage, QString(), LaunchIntent{});
    home->start();
    // Runs the work that is already due, so that the wiring is made over a workspace that has
    // started, as its constructor expects.
    scheduler.runDue();
    wiring = std::make_unique<HomeWiring>(*home, *folders, *dayTabs, root.get());
  }
  void TearDown() override {
    // The wiring goes first, which drops its connections before the workspace and the root come
    // apart.
    wiring.reset();
    // A test may already have disposed of the workspace and reset it, which leaves null here.
    if (home) home->dispose();
    home.reset();
    root.reset();
  }
  // Gives the tab order as one comparable string: the first pane's note id for each tab, or the
  // word folder for a folder tab. A tab without panes adds an empty id.
  [[nodiscard]] QString tabNotes() const {
    QStringList out;
    for (const WorkspaceTab &tab : home->workspace().tabs()) {
      out.append(tab.isFolderTab() ? u"folder"_s : tab.panes.value(0).noteId);
    }
    return out.join(' ');
  }
};

TEST_F(HomeWiringTest, TheFolderStoreLoadsAndAFolderDeletedElsewhereClosesItsTab) {
  start();
  // The wiring has already started this load, and waiting on it again gives its continuation the
  // chance to tell the workspace.
  waitFor(folders->load());
  EXPECT_TRUE(home->foldersLoaded());

  const std::optional<FolderNode> made = folders->createFolder(u"Work"_s, std::nullopt);
  ASSERT_TRUE(made.has_value());
  const QString folderId = made->id;
  EXPECT_TRUE(library->folderExists(folderId)) << "a folder made in the store reaches the workspace";
  ASSERT_TRUE(home->workspace().openFolderInNewTab(folderId, true));
  ASSERT_GE(home->workspace().tabIndexOfFolder(folderId), 0);

  // Another device deletes the folder: its tab goes without the workspace being asked.
  Folder gone = folders->folders().entry(folderId)->payload;
  // The fake clock has not moved since the folder was made, so the extra 1000 ms makes the
  // deletion later than the creation.
  gone.deleted = StampedValue<bool>{true, clock.now().toMillis() + 1000};
  int rebuilds = 0;
  // Connected only now, so that the changes from making the folder and opening its tab are not
  // counted.
  QObject::connect(home.get(), &HomeWorkspace::changed, home.get(), [&rebuilds] { ++rebuilds; });
  // No event loop runs between this call and the checks, so everything from the store's signal to
  // the closed tab has to happen inside it.
  folders->applyRemoteFolder(gone, clock.now().toMillis() + 1000);
  EXPECT_EQ(home->workspace().tabIndexOfFolder(folderId), -1);
  EXPECT_GT(rebuilds, 0);
}

TEST_F(HomeWiringTest, ADayOrderSavedElsewhereReordersTheDayTabs) {
  start();
  const QDate day = calendar.todayDate();
  home->showDayNotes(day, ids, {}, true);
  const QString natural = tabNotes();
  ASSERT_EQ(home->workspace().dayInTabs(), day);
  QStringList reversed = ids;
  std::reverse(reversed.begin(), reversed.end());
  ASSERT_TRUE(dayTabs->setTabs(day, home->workspace().dayNotes(), reversed, 0));
  // With ids A, B and C the saved order is C, B, A, and the tabs must read "C B A".
  EXPECT_EQ(tabNotes(), reversed.join(' '));
  // If the tabs had stood in the reversed order from the start, the check above would prove
  // nothing.
  EXPECT_NE(tabNotes(), natural);
}

TEST_F(HomeWiringTest, LeavingTheForegroundClosesHiddenNotesAndComingBackDoesNot) {
  start();
  home->showCollection(NotesShow::hidden);
  ASSERT_TRUE(lock.pending);
  // The fake lock keeps the request as a callback; answering true stands for a successful unlock
  // and lets the hidden notes show.
  lock.pending(true);
  ASSERT_EQ(home->collection(), NotesShow::hidden);

  // The wiring passes on only whether the state is resumed: true here leaves the collection alone,
  // and false for the next state falls back to all notes. The hidden lifecycle state and the
  // hidden collection are separate things.
  root->onLifecycleChange(LifecycleState::resumed);
  EXPECT_EQ(home->collection(), NotesShow::hidden);
  root->onLifecycleChange(LifecycleState::hidden);
  EXPECT_EQ(home->collection(), NotesShow::all);
}

TEST_F(HomeWiringTest, WithoutSharingANoteOfASpaceIsReadOnlyAndNotCountedAsShared) {
  // Edits a copy and puts a new note in its place before start(), so the workspace is built with
  // the note already in a space.
  NoteData inSpaceData = notes->notes().at(0).data();
  inSpaceData.spaceId = u"space-1"_s;
  notes->replaceAt(0, Note(inSpaceData));
  start();
  const std::optional<HomeNote> inSpace = library->note(notes->notes().at(0)->id);
  ASSERT_TRUE(inSpace.has_value());
  EXPECT_TRUE(inSpace->inSpace);
  EXPECT_TRUE(inSpace->readOnly);
  EXPECT_FALSE(inSpace->shared);
  EXPECT_FALSE(inSpace->tasksNote);
  EXPECT_FALSE(home->canEdit(inSpace->id));
  // The default edit callback answers false for every id, so this also shows that it does not
  // decide for a note outside a space.
  EXPECT_TRUE(home->canEdit(notes->notes().at(1)->id));
}

TEST_F(HomeWiringTest, TheWiringMayOutliveTheWorkspace) {
  start();
  home->dispose();
  // The wiring's QPointer turns null here, and each handler and call below has to find that and do
  // nothing.
  home.reset();
  wiring->setWindowWidth(500);
  root->onLifecycleChange(LifecycleState::paused);
  (void)folders->createFolder(u"Late"_s, std::nullopt);
  waitFor(folders->load());
  // Getting this far without a crash is the whole test.
  SUCCEED();
}

}  // namespace
}  // namespace tuvo
