/*
 * Feeds palette picks to HomeWorkspace::runFinderPick and checks what the workspace shows
 * afterwards. The rows of one table run as separate parameterised tests, each on its own fixture
 * with note "a" open, so a row that still finds "a" shows that the pick opened no other note. The
 * tests after the table cover what needs a different setup: a narrow window, a port that receives
 * settings requests, and a running recording.
 */
#include "testing/home/home_fixture.h"

#include "testing/test_environment.h"

namespace tuvo {
namespace {

using namespace tuvo::testing;

using FinderTest = HomeFixture;

// Only the id is filled in, so the flags a row depends on, such as drawing or hidden, come from
// the HomeNote of the same id that the test adds to the library.
Note noteWithId(const QString &id) {
  NoteData d;
  d.id = id;
  return Note(std::move(d));
}

// The cases below check the workspace from outside the fixture.
class FinderPickTest : public HomeFixture, public ::testing::WithParamInterface<int> {
public:
  using HomeFixture::home;
  using HomeFixture::library;
  using HomeFixture::lock;
  using HomeFixture::ws;
};

// The table is built before a fixture exists, so check takes the running fixture as a parameter
// instead of capturing it.
struct FinderCase {
  const char *name;
  PaletteTarget pick;
  std::function<void(FinderPickTest &)> check;
};

const FinderCase kCases[] = {
    {"note", OpenNoteTarget{noteWithId("c")}, [](FinderPickTest &t) { EXPECT_EQ(t.home->activeNoteId(), "c"); }},
    {"unknown note", OpenNoteTarget{noteWithId("missing")},
     [](FinderPickTest &t) { EXPECT_EQ(t.home->activeNoteId(), "a"); }},
    {"drawing outside the view", OpenNoteTarget{noteWithId("dr")},
     [](FinderPickTest &t) {
       // A drawing without text is not listed among notes, so opening it has to switch the view
       // too.
       EXPECT_TRUE(t.home->drawingsShown());
       EXPECT_EQ(t.home->activeNoteId(), "dr");
     }},
    {"drawing with text stays among notes", OpenNoteTarget{noteWithId("dt")},
     [](FinderPickTest &t) {
       EXPECT_FALSE(t.home->drawingsShown());
       EXPECT_EQ(t.home->activeNoteId(), "dt");
     }},
    {"hidden note asks the lock", OpenNoteTarget{noteWithId("h")},
     [](FinderPickTest &t) {
       // The lock holds the request unanswered here, so the pick must leave both the collection
       // and the open note as they were.
       EXPECT_EQ(t.lock.asked, 1);
       EXPECT_EQ(t.home->currentCollection(), NotesShow::all);
       EXPECT_EQ(t.home->activeNoteId(), "a");
     }},
    {"destination", GoToSpaceTarget{LibrarySpace::drawings},
     [](FinderPickTest &t) { EXPECT_EQ(t.home->currentSpace(), LibrarySpace::drawings); }},
    {"collection", ShowCollectionTarget{PaletteCollection::archive},
     [](FinderPickTest &t) { EXPECT_EQ(t.home->currentCollection(), NotesShow::archive); }},
    {"archive search", ArchiveSearchTarget{"plans"},
     [](FinderPickTest &t) {
       EXPECT_EQ(t.home->currentCollection(), NotesShow::archive);
       EXPECT_EQ(t.home->searchQuery(), "plans");
     }},
    {"tag", TagFilterTarget{"t1"},
     [](FinderPickTest &t) {
       EXPECT_TRUE(t.home->filters().tags.tags.contains("t1"));
       EXPECT_TRUE(t.home->notesListOpen());
     }},
    {"folder", OpenFolderTarget{"f1"},
     [](FinderPickTest &t) {
       const std::optional<WorkspaceTab> tab = t.ws().activeTab();
       ASSERT_TRUE(tab);
       EXPECT_EQ(tab->folder, "f1");
     }},
    {"unknown folder", OpenFolderTarget{"gone"}, [](FinderPickTest &t) { EXPECT_EQ(t.home->activeNoteId(), "a"); }},
    {"new note", NewNoteTarget{"Buy milk"},
     [](FinderPickTest &t) {
       EXPECT_EQ(t.library.texts.value("new1"), "Buy milk");
       EXPECT_EQ(t.home->activeNoteId(), "new1");
     }},
    {"settings without a page to open", SettingsTarget{},
     [](FinderPickTest &t) { EXPECT_EQ(t.home->activeNoteId(), "a"); }},
};

TEST_P(FinderPickTest, ChangesTheWorkspace) {
  const FinderCase &c = kCases[GetParam()];
  SCOPED_TRACE(c.name);
  add("dr", {.drawing = true});
  add("dt", {.drawing = true, .drawingText = true});
  add("h", {.hidden = true});
  library.folders.insert("f1");
  start();
  home->openNote("a");
  frame();
  ASSERT_EQ(home->activeNoteId(), "a");
  home->runFinderPick(c.pick);
  frame();
  c.check(*this);
}

// The end of Range is exclusive: 13 rows give the indices 0 to 12, and a new row joins without a
// change here.
INSTANTIATE_TEST_SUITE_P(Picks, FinderPickTest, ::testing::Range(0, int(std::size(kCases))));

TEST_F(FinderTest, NarrowOverlayClosesBeforeThePick) {
  start();
  home->setWindowWidth(400);
  home->setNotesListOpen(true);
  ASSERT_TRUE(home->sidebarOverlayOpen());
  home->runFinderPick(GoToSpaceTarget{LibrarySpace::notes});
  // No frame() runs in between, so the overlay has to close within the call.
  EXPECT_FALSE(home->sidebarOverlayOpen());
}

TEST_F(FinderTest, SettingsPicksOpenThePageAtTheirEntry) {
  QStringList opened;
  // The ports are filled in by hand because openSettings has to be set before the workspace is
  // constructed from them.
  HomePorts ports{&library, &settings, &recorder, &editors, &toasts, &dialogs, &lock, &calendar, &scheduler, &days};
  ports.openSettings = [&](const QString &section, const std::optional<QString> &row) {
    // A missing row is written as "-", so a pick with neither section nor row reads "/-".
    opened.append(section + '/' + row.value_or("-"));
  };
  home = std::make_unique<HomeWorkspace>(ports, storage, QString(), LaunchIntent{});
  home->start();
  frame();
  home->runFinderPick(SettingsTarget{});
  home->runFinderPick(SettingsEntryTarget{"window", QStringLiteral("reset-panel-widths")});
  home->runFinderPick(SettingsEntryTarget{"notes", std::nullopt});
  EXPECT_EQ(opened, QStringList({"/-", "window/reset-panel-widths", "notes/-"}));
}

TEST_F(FinderTest, NewNoteWaitsForTheRecordingToStop) {
  start();
  recorder.recording = "b";
  home->runFinderPick(NewNoteTarget{"From the palette"});
  EXPECT_EQ(recorder.stops, 1);
  // The stop has only been requested at this point; the note may be created once finish() reports
  // the recording as delivered.
  EXPECT_EQ(library.created, 0);
  recorder.finish();
  EXPECT_EQ(library.texts.value("new1"), "From the palette");
}

}  // namespace
}  // namespace tuvo
