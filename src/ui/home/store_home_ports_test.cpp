/*
 * Runs the home workspace and the library, settings and days ports over real stores that write one
 * JSON file in a temporary folder. The clock, scheduler, recorder, editors, toasts and calendar
 * are fakes, so a test moves time and runs due work by hand. The fixture's start() builds the
 * whole stack from the file, and a second call acts as an app restart. The fixture's own library
 * has no extras; tests that need days, tags or folders build another library over the same note
 * store and compare what it answers. The fixture connects no store signal to the workspace, so
 * tests call onNotesChanged() after changing notes.
 */
#include "ui/home/store_home_ports.h"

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

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "testing/fake_clock.h"
#include "testing/test_environment.h"
#include "testing/wait_for.h"

namespace tuvo {
namespace {

// The home workspace over the real note store, app settings and settings file.
class StoreHomeTest : public ::testing::Test {
protected:
  QTemporaryDir dir;
  testing::FakeClock clock;
  testing::FakeScheduler scheduler{clock};
  FakePlatformChannels channels;
  testing::FakeRecorder recorder;
  testing::FakeEditors editors;
  testing::FakeToasts toasts;
  testing::FakeCalendar calendar;
  // Each object below refers to ones above it. Members are destroyed in reverse order, so the
  // workspace goes first and the file store last.
  std::unique_ptr<JsonFileStore> file;
  std::unique_ptr<NoteStore> notes;
  std::unique_ptr<AppSettings> settings;
  std::unique_ptr<NoteStoreHomeLibrary> library;
  std::unique_ptr<AppSettingsHomeSettings> homeSettings;
  std::unique_ptr<JsonFileWorkspaceStorage> storage;
  std::unique_ptr<HomeWorkspace> home;

  void start() {
    // Writes still waiting must reach the disk, or the stack built below would load older
    // contents. On the first call there is no file yet.
    if (file) waitFor(file->flush());
    // Users go before what they use: the library holds a reference to the note store, and the home
    // settings hold one to the app settings.
    home.reset();
    storage.reset();
    library.reset();
    homeSettings.reset();
    settings.reset();
    notes.reset();
    file = std::make_unique<JsonFileStore>(QStringLiteral("tuvo-notes.json"),
                                           JsonFileStore::Options{dir.path(), &scheduler, nullptr, {}});
    // The file has to be loaded before the stores read from it, and each store before the next
    // layer is built on it.
    waitFor(file->load());
    notes = std::make_unique<NoteStore>(*file, clock);
    waitFor(notes->load());
    settings = std::make_unique<AppSettings>(*file, &channels, &clock);
    settings->load();
    library = std::make_unique<NoteStoreHomeLibrary>(*notes);
    homeSettings = std::make_unique<AppSettingsHomeSettings>(*settings);
    storage = std::make_unique<JsonFileWorkspaceStorage>(*file);
    HomePorts ports{library.get(), homeSettings.get(), &recorder, &editors, &toasts, nullptr, nullptr, &calendar,
                    &scheduler};
    home = std::make_unique<HomeWorkspace>(ports, *storage, QString(), LaunchIntent{});
    home->start();
    // Runs what the start left due, so a test begins with a settled workspace.
    scheduler.runDue();
  }
  void TearDown() override {
    // The temporary folder is removed after this, when the fixture is destroyed, so pending writes
    // finish first. A test that never called start() has no file.
    if (file) waitFor(file->flush());
  }
};

TEST_F(StoreHomeTest, ARestartRestoresTabsPanesWeightsClosedTabsAndSelection) {
  start();
  const QString a = notes->createNote(QStringLiteral("alpha\n"))->id;
  // Separate times give the notes a definite order of change.
  clock.advance(std::chrono::seconds(1));
  const QString b = notes->createNote(QStringLiteral("beta\n"))->id;
  clock.advance(std::chrono::seconds(1));
  const QString c = notes->createNote(QStringLiteral("gamma\n"))->id;
  home->onNotesChanged();
  home->openNote(a);
  home->openBeside(b);
  home->setPaneWidths({0.6, 0.4});
  // The note c gets a tab of its own at index 1, behind the tab that shows a beside b. Closing it
  // leaves one open tab and one closed tab for the restart to bring back.
  home->workspace().openInNewTab(c, true);
  home->closeTab(QString::number(home->workspace().tabs()[1].id));
  EXPECT_EQ(home->activeNoteId(), b);
  EXPECT_EQ(library->note(a)->title, "alpha");

  // Everything checked from here on was read back from the file, as no object of the first run is
  // left.
  start();
  ASSERT_EQ(home->workspace().tabs().size(), 1);
  EXPECT_EQ(home->workspace().tabs()[0].noteIds(), (QStringList{a, b}));
  EXPECT_EQ(home->paneWeights(), (QList<double>{0.6, 0.4}));
  EXPECT_EQ(home->activeNoteId(), b);
  ASSERT_EQ(home->workspace().closed().size(), 1);
  EXPECT_EQ(home->workspace().closed()[0].notes, QStringList{c});

  // A deleted note leaves the tabs, and the blank sweep deletes for good in the store.
  notes->deleteNotes({b});
  home->onNotesChanged();
  EXPECT_EQ(home->workspace().tabs()[0].noteIds(), QStringList{a});
  // The new note takes the tab at index 1. Switching to a and running due work leaves that tab in
  // place; only after it is closed and due work runs again must the blank note be gone.
  const QString fresh = home->createNote();
  EXPECT_TRUE(library->note(fresh)->blank);
  home->openNote(a);
  scheduler.runDue();
  home->closeTab(QString::number(home->workspace().tabs()[1].id));
  scheduler.runDue();
  EXPECT_FALSE(library->note(fresh).has_value());
}

TEST_F(StoreHomeTest, ANoteWithoutAPlacedDayTakesTheDayOfItsLastChange) {
  start();
  NoteDayStore noteDays(*file, clock);
  waitFor(noteDays.load());
  DayTabsStore dayTabs(*file, clock);
  waitFor(dayTabs.load());
  TagStore tags(*file, clock);
  waitFor(tags.load());
  const QString id = notes->createNote(QStringLiteral("made\n"))->id;
  const QDate created = settings->dayOf(clock.now());
  // Three days are enough to land on another calendar day in every time zone, which the check
  // below relies on.
  clock.advance(std::chrono::hours(24 * 3));
  notes->updateContent(id, QStringLiteral("changed\n"), {}, std::nullopt, std::nullopt, false);
  const QDate changed = settings->dayOf(clock.now());
  ASSERT_NE(created, changed);

  NoteStoreHomeLibrary::Extras extras;
  extras.tags = &tags;
  extras.days = &noteDays;
  extras.settings = settings.get();
  // This library shares the note store with the fixture's but also reads tags, placed days and the
  // time zone through its extras.
  NoteStoreHomeLibrary full(*notes, extras);
  EXPECT_EQ(full.note(id)->day, changed);  // not the day it was made

  StoreHomeDays homeDays(noteDays, dayTabs);
  // Ten days before creation matches neither the day of creation nor that of the change, so this
  // answer can only come from the placed day.
  ASSERT_TRUE(homeDays.setDay(id, created.addDays(-10)));
  EXPECT_EQ(full.note(id)->day, created.addDays(-10));
  // True means there was a placed day to remove. The note then falls back to the day of its last
  // change.
  EXPECT_TRUE(homeDays.clearDay(id));
  EXPECT_EQ(full.note(id)->day, changed);
  // With no saved order the ids come back as given, with zero pinned tabs.
  EXPECT_EQ(homeDays.orderedTabs(changed, {id}), (HomeDayTabs{{id}, 0}));
  // Pinning moves the id to the front and counts it: {other, id} becomes {id, other} with 1
  // pinned. The ids need not belong to notes, as "other" shows.
  EXPECT_TRUE(homeDays.pinTab(changed, {QStringLiteral("other"), id}, id));
  EXPECT_EQ(homeDays.orderedTabs(changed, {QStringLiteral("other"), id}), (HomeDayTabs{{id, QStringLiteral("other")}, 1}));
  // Asks the tab store itself, to show that the port wrote through to it.
  EXPECT_EQ(dayTabs.tabsFor(changed)->pinned, 1);
  EXPECT_TRUE(homeDays.unpinTab(changed, {QStringLiteral("other"), id}, id));
  EXPECT_EQ(dayTabs.tabsFor(changed)->pinned, 0);

  const std::optional<Tag> tag = tags.createTag(u"work");
  ASSERT_TRUE(tag);
  ASSERT_TRUE(tags.setNoteTags(id, {tag->id}));
  EXPECT_EQ(full.note(id)->tagIds, QStringList{tag->id});
  ASSERT_EQ(full.tags().size(), 1);
  EXPECT_EQ(full.tags()[0].name, "work");
  QStringList all;
  for (const HomeNote &n : full.allNotes()) all.append(n.id);
  EXPECT_TRUE(all.contains(id));
}

TEST_F(StoreHomeTest, NotesInsideAFolderTreeCountForItsDayStrip) {
  start();
  FolderStore folders(*file, clock);
  waitFor(folders.load());
  const std::optional<FolderNode> top = folders.createFolder(QStringLiteral("Work"), std::nullopt);
  ASSERT_TRUE(top);
  const std::optional<FolderNode> inner = folders.createFolder(QStringLiteral("Plans"), top->id);
  ASSERT_TRUE(inner);
  const QString deep = notes->createNote(QStringLiteral("deep\n"))->id;
  const QString loose = notes->createNote(QStringLiteral("loose\n"))->id;
  // The result is a refusal, so an empty one means the note was filed.
  ASSERT_FALSE(folders.fileNotes({deep}, inner->id));
  NoteStoreHomeLibrary::Extras extras;
  extras.folders = &folders;
  NoteStoreHomeLibrary withFolders(*notes, extras);
  // The note is filed in the inner folder alone, yet it counts for the folder above as well.
  EXPECT_TRUE(withFolders.inFolderTree(deep, top->id));
  EXPECT_TRUE(withFolders.inFolderTree(deep, inner->id));
  EXPECT_FALSE(withFolders.inFolderTree(loose, top->id));
  // An empty id names no folder, so even a filed note is not inside it.
  EXPECT_FALSE(withFolders.inFolderTree(deep, QString()));
  EXPECT_FALSE(library->inFolderTree(deep, top->id));  // no folder store: no folders
}

// The library keeps every note's entry between changes and redoes only the note a change
// replaced; after each change its list must equal one built from scratch.
TEST_F(StoreHomeTest, KeptNoteEntriesMatchAFullRebuild) {
  start();
  NoteDayStore noteDays(*file, clock);
  waitFor(noteDays.load());
  TagStore tags(*file, clock);
  waitFor(tags.load());
  // Both sharing answers read this flag. Flipping it sends no signal from any store, so the kept
  // library has to notice the new answers by itself.
  bool editable = true;
  NoteStoreHomeLibrary::Extras extras;
  extras.tags = &tags;
  extras.days = &noteDays;
  extras.settings = settings.get();
  extras.canEdit = [&](const QString &) { return editable; };
  extras.isShared = [&](const QString &) { return !editable; };
  // Made before the notes and used through every change, so its kept entries go through each kind
  // of update. The library named fresh below starts with nothing kept each time.
  const NoteStoreHomeLibrary kept(*notes, extras);
  const QString a = notes->createNote(QStringLiteral("alpha\n"))->id;
  const QString b = notes->createNote(QStringLiteral("beta\n"))->id;
  const QString c = notes->createNote(QStringLiteral("gamma\n"))->id;
  // One line of text per entry lets a failed comparison print which field differs.
  const auto entry = [](const HomeNote &n) {
    return QStringList{n.id, n.title, QString::number(int(n.archived)), QString::number(int(n.hidden)),
                       QString::number(int(n.trashed)), QString::number(int(n.blank)), QString::number(int(n.readOnly)),
                       QString::number(int(n.shared)), QString::number(int(n.pinned)), n.day.toString(Qt::ISODate),
                       n.tagIds.join(u','), QString::number(int(n.dayPlaced)), QString::number(n.createdAt)}
        .join(u'|');
  };
  const auto listed = [&](const QList<HomeNote> &list) {
    QStringList out;
    for (const HomeNote &n : list) out.append(entry(n));
    return out;
  };
  const std::optional<Tag> tag = tags.createTag(u"work");
  ASSERT_TRUE(tag);
  // The changes build on each other, so their order matters: c is archived before it is typed in
  // as an archived note, and b is held before it is typed in as a held one.
  const std::vector<std::pair<const char *, std::function<void()>>> changes{
      {"typing in the newest note", [&] { notes->updateContentFromEditor(c, QStringLiteral("gamma\nmore"), {}); }},
      {"typing in an older note", [&] { notes->updateContentFromEditor(a, QStringLiteral("Alpha\n"), {}); }},
      {"emptying a note", [&] { notes->updateContentFromEditor(b, QString(), {}); }},
      {"touching in place", [&] { notes->touchNote(c); }},
      {"pinning", [&] { notes->setPinned({b}, true); }},
      {"tagging", [&] { tags.setNoteTags(a, {tag->id}); }},
      {"placing on a day", [&] { noteDays.setDay(a, QDate(2020, 1, 2)); }},
      {"archiving", [&] { notes->archiveNotes({c}); }},
      {"typing in an archived note", [&] { notes->updateContentFromEditor(c, QStringLiteral("archived"), {}); }},
      {"holding back for deletion", [&] { notes->holdForErase({b}); }},
      {"typing in a held note", [&] { notes->updateContentFromEditor(b, QStringLiteral("held"), {}); }},
      {"a new note", [&] { notes->createNote(QStringLiteral("delta\n")); }},
      {"two changes between looks", [&] {
         // Two notes are replaced with no read in between. Redoing the entry of c alone would
         // leave a with its former title.
         notes->updateContentFromEditor(a, QStringLiteral("one"), {});
         notes->updateContentFromEditor(c, QStringLiteral("two"), {});
       }},
      {"moving to a space, then losing edit rights", [&] {
         ASSERT_TRUE(notes->moveToSpace(a, std::nullopt, QStringLiteral("space")));
         (void)kept.allNotes();
         editable = false;
       }},
  };
  // Titles and blank flags left out: what the stamp speaks for.
  const auto apartFromText = [](QList<HomeNote> list) {
    // The list was passed by value, so clearing these fields leaves the caller's entries alone.
    for (HomeNote &n : list) {
      n.title.clear();
      n.blank = false;
    }
    return list;
  };
  for (const auto &[what, change] : changes) {
    SCOPED_TRACE(what);
    const QList<HomeNote> before = kept.allNotes();  // the entries as they were, kept
    const std::optional<quint64> stampBefore = kept.notesStamp();
    // The change has to carry a later time than the entries already kept.
    clock.advance(std::chrono::seconds(1));
    change();
    const NoteStoreHomeLibrary fresh(*notes, extras);
    EXPECT_EQ(listed(kept.allNotes()), listed(fresh.allNotes()));
    // The check runs one way: a difference outside the text must move the stamp, while the stamp
    // may also move without one.
    if (apartFromText(kept.allNotes()) != apartFromText(before)) {
      EXPECT_NE(kept.notesStamp(), stampBefore);
    }
    // The newest note keeps its place when typed in, so only its text differs and the stamp has to
    // stay. The string_view compares the words and not the pointers.
    if (std::string_view(what) == "typing in the newest note") {
      EXPECT_EQ(kept.notesStamp(), stampBefore);
    }
    EXPECT_EQ(kept.allIds(), fresh.allIds());
    EXPECT_EQ(kept.liveIdSet(), fresh.liveIdSet());
    EXPECT_EQ(QStringList(kept.liveIdSet().cbegin(), kept.liveIdSet().cend()).size(), kept.liveIds().size());
    // One id asked about answers as the whole set does, for notes in every state.
    QSet<QString> asked = fresh.allIds();
    // The three notes are added by name so that an archived or held one is asked about whatever
    // allIds() answers. The empty and the unknown id must both come out as not live.
    asked.unite(QSet<QString>{a, b, c, QString(), QStringLiteral("no such note")});
    for (const QString &id : asked) EXPECT_EQ(kept.isLiveId(id), fresh.liveIdSet().contains(id)) << id.toStdString();
  }
}

// The strip's notes are read again only when a note's day or the filters change.
TEST_F(StoreHomeTest, TheDayStripKeepsItsNotesWhileANoteIsTypedIn) {
  start();
  const QString a = notes->createNote(QStringLiteral("alpha\n"))->id;
  const QString b = notes->createNote(QStringLiteral("beta\n"))->id;
  home->onNotesChanged();
  const auto strip = [&] {
    const std::optional<HomeWorkspace::DayStripInputs> in = home->dayStripBar();
    EXPECT_TRUE(in);
    // A missing strip fails the expectation above and then gives empty inputs, so the test goes on
    // without reading an empty optional.
    return in.value_or(HomeWorkspace::DayStripInputs{});
  };
  const HomeWorkspace::DayStripInputs first = strip();
  EXPECT_EQ(first.noteIds, (QStringList{b, a}));
  // The note b is already first, so typing in it changes neither the order nor the set of notes.
  notes->updateContentFromEditor(b, QStringLiteral("beta\nmore"), {});
  home->onNotesChanged();
  EXPECT_EQ(strip().notesRevision, first.notesRevision);

  // Typing in the older note brings it to the front: {b, a} becomes {a, b}, which needs a new
  // revision.
  notes->updateContentFromEditor(a, QStringLiteral("alpha\nmoved up"), {});
  home->onNotesChanged();
  const HomeWorkspace::DayStripInputs reordered = strip();
  EXPECT_NE(reordered.notesRevision, first.notesRevision);
  EXPECT_EQ(reordered.noteIds, (QStringList{a, b}));

  notes->archiveNotes({a});
  home->onNotesChanged();
  const HomeWorkspace::DayStripInputs archived = strip();
  EXPECT_NE(archived.notesRevision, reordered.notesRevision);
  EXPECT_EQ(archived.noteIds, QStringList{b});

  // Neither note has a voice recording, so this filter leaves the strip empty.
  ListFilters voiceOnly;
  voiceOnly.media = {NoteMedia::voice};
  home->setFilters(voiceOnly);
  const HomeWorkspace::DayStripInputs filtered = strip();
  EXPECT_NE(filtered.notesRevision, archived.notesRevision);
  EXPECT_TRUE(filtered.noteIds.isEmpty());
}

}  // namespace
}  // namespace tuvo
