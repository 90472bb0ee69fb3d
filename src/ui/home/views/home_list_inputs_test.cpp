// What the home workspace hands the notes list: the header's count, the preview and its
// return, the actions a collection leaves out, and emptying a collection.
#include "ui/home/views/home_sidebar_binding.h"

#include "model/records/note_day_store.h"
#include "store/json_file_store.h"
#include "testing/wait_for.h"
#include "ui/home/home_workspace.h"
#include "editor/note/views/note_day_scope.h"
#include "ui/sidebar/views/sidebar.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ui/home/views/testdata/workspace_view_fixture.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

using namespace tuvo::testing;

// Runs the real binding over the fixture's workspace. The services read these fields through
// `this` at each rebuild, so a test can change one after the start and then call rebuild().
class HomeListInputsTest : public WorkspaceViewFixture {
protected:
  Sidebar *sidebar = nullptr;
  NotesGrouping grouping = NotesGrouping::byDate;
  double textScale = 1;
  bool folders = false;

  void startWithSidebar() {
    // The hook is set before start() because create() needs `home`; `sidebar` stays null until the
    // hook has run.
    moreServices = [this](HomeViewServices &services) {
      HomeSidebarServices s;
      s.notes = [](const QStringList &ids) {
        QList<Note> out;
        for (const QString &id : ids) {
          NoteData d;
          d.id = id;
          d.body = u"Note "_s + id;
          // 01:00 UTC on day 20000 since the epoch, one hour before the `now` given below. The
          // product is 1,728,000,000,000 ms, too large for a 32-bit int, hence the qint64.
          d.updatedAt = Instant::fromMillis(qint64(20000) * 86'400'000 + 3'600'000);
          out.append(Note(std::move(d)));
        }
        return out;
      };
      s.now = [] { return Instant::fromMillis(qint64(20000) * 86'400'000 + 7'200'000); };
      s.grouping = [this] { return grouping; };
      s.textScale = [this] { return textScale; };
      s.foldersPresent = [this] { return folders; };
      sidebar = static_cast<Sidebar *>(HomeSidebarBinding::create(*home, std::move(s)));
      services.notesList = sidebar;
    };
    start();
    settle();
  }
  // The scheduler goes first, so that a change it causes can still be drawn by the event loop,
  // where the binding's zero-delay timer fires. Without this step config() would still return the
  // earlier inputs.
  void settle() {
    scheduler.runDue();
    QCoreApplication::processEvents();
  }
  // Setting a plain field of the fixture signals nothing. Typing a query and clearing it makes the
  // workspace report changes and leaves the search as it was, so the next settle() reads the
  // services again.
  void rebuild() {
    home->setSearchQuery(u"x"_s);
    home->setSearchQuery(QString());
    settle();
  }
};

// Of the four notes, b is placed tomorrow and drops out, c is placed tomorrow but pinned, d was
// placed two days ago and a has no placed day: a, c and d make 3. Grouping A to Z brings b back,
// which makes 4.
TEST_F(HomeListInputsTest, HeaderCountLeavesOutNotesPlacedOnALaterDay) {
  const QDate today = calendar.todayDate();
  library.notes[u"b"_s].day = today.addDays(1);
  library.notes[u"b"_s].dayPlaced = true;
  library.notes[u"c"_s].day = today.addDays(1);
  library.notes[u"c"_s].dayPlaced = true;
  library.notes[u"c"_s].pinned = true;
  library.notes[u"d"_s].day = today.addDays(-2);
  library.notes[u"d"_s].dayPlaced = true;
  startWithSidebar();
  EXPECT_EQ(sidebar->config().header.count, 3) << "b waits for tomorrow; c is pinned, so it counts";
  EXPECT_EQ(home->listCount(true), 3);
  EXPECT_EQ(home->listCount(false), 4);
  grouping = NotesGrouping::aToZ;
  rebuild();
  EXPECT_EQ(sidebar->config().header.count, 4) << "only the dated list leaves notes for later";

  home->setPinnedOnly(true);
  settle();
  EXPECT_EQ(sidebar->config().header.title, u"Pinned"_s);
  EXPECT_EQ(sidebar->config().header.count, 1) << "the pinned view counts its notes";
}

// The path is a, preview b, preview c, then return: a is active again and c gets a background tab,
// so there is exactly one tab more. The preview of b leaves none behind.
TEST_F(HomeListInputsTest, ReturnFromPreviewPutsTheEarlierNoteBack) {
  startWithSidebar();
  home->openNote(u"a"_s);
  settle();
  ASSERT_EQ(home->activeNoteId(), u"a"_s);
  const int tabsBefore = int(home->workspace().tabs().size());
  sidebar->config().previewNote(u"b"_s);
  settle();
  sidebar->config().previewNote(u"c"_s);
  settle();
  EXPECT_EQ(home->activeNoteId(), u"c"_s);
  EXPECT_EQ(home->previewOrigin(), u"a"_s) << "the origin is the note from before the keys, not the last preview";
  ASSERT_TRUE(sidebar->config().openPreviewInNewTab);
  sidebar->config().openPreviewInNewTab();
  settle();
  EXPECT_EQ(home->activeNoteId(), u"a"_s);
  EXPECT_EQ(int(home->workspace().tabs().size()), tabsBefore + 1);
  EXPECT_GE(home->workspace().tabIndexOfNote(u"c"_s), 0) << "the previewed note waits in a tab";
  EXPECT_NE(home->workspace().tabIndexOfNote(u"c"_s), home->workspace().activeIndex()) << "in the background";
  EXPECT_TRUE(home->previewOrigin().isEmpty());
  EXPECT_FALSE(home->returnFromPreview()) << "nothing left to return to";

  // A plain open forgets the origin.
  sidebar->config().previewNote(u"d"_s);
  settle();
  sidebar->config().openNote(u"b"_s);
  settle();
  EXPECT_TRUE(home->previewOrigin().isEmpty());
}

TEST_F(HomeListInputsTest, CollectionsLeaveOutTabsPinsAndTheReturn) {
  library.notes[u"d"_s].archived = true;
  startWithSidebar();
  // A copy of the config, whose callbacks act on the workspace itself and so still work after
  // later rebuilds. Its plain values do not change, which is why idsInTabs is read from a fresh
  // config below.
  SidebarConfig c = sidebar->config();
  EXPECT_TRUE(c.openToTheSide && c.openInNewTab && c.togglePinned && c.openPreviewInNewTab);
  c.togglePinned(u"a"_s);
  settle();
  EXPECT_TRUE(library.notes[u"a"_s].pinned);
  c.openInNewTab(u"b"_s);
  settle();
  EXPECT_GE(home->workspace().tabIndexOfNote(u"b"_s), 0);
  EXPECT_TRUE(sidebar->config().idsInTabs.contains(u"b"_s));

  home->showCollection(NotesShow::archive);
  settle();
  // Read again: the copy from before the switch still holds the callbacks that the archive must
  // not have.
  c = sidebar->config();
  EXPECT_FALSE(c.openToTheSide);
  EXPECT_FALSE(c.openInNewTab);
  EXPECT_FALSE(c.togglePinned);
  EXPECT_FALSE(c.openPreviewInNewTab);
  EXPECT_TRUE(c.idsInTabs.isEmpty());
  EXPECT_TRUE(c.emptyCollection) << "Archive with a note offers to delete them all";
}

TEST_F(HomeListInputsTest, NoBulkDeleteInAnEmptyRecentlyDeleted) {
  startWithSidebar();
  home->showCollection(NotesShow::trash);
  settle();
  EXPECT_TRUE(sidebar->config().showingTrash);
  EXPECT_FALSE(sidebar->config().emptyCollection);

  // Leaves the collection and enters it again, since writing the flag straight into the library's
  // data does not by itself tell the sidebar to rebuild.
  home->showCollection(NotesShow::all);
  library.notes[u"c"_s].trashed = true;
  home->showCollection(NotesShow::trash);
  settle();
  ASSERT_TRUE(sidebar->config().emptyCollection);
}

TEST_F(HomeListInputsTest, TheDayTestFollowsTheShownDay) {
  const QDate today = calendar.todayDate();
  library.notes[u"a"_s].day = today;
  library.notes[u"b"_s].day = today.addDays(-1);
  library.notes[u"c"_s].day = today.addDays(-3);
  startWithSidebar();
  EXPECT_FALSE(sidebar->config().inShownDay) << "no day shown: no test";
  // The list names the day's opened notes. It holds c, whose own day is two days earlier, so c can
  // pass only through the list, while b passes by its day as well.
  home->pickDayInTabs(today.addDays(-1), {u"b"_s, u"c"_s});
  settle();
  const auto test = sidebar->config().inShownDay;
  ASSERT_TRUE(test);
  EXPECT_TRUE(test(u"b"_s)) << "its day";
  EXPECT_TRUE(test(u"c"_s)) << "among the day's opened notes";
  EXPECT_FALSE(test(u"a"_s));
}

// Reads the workspace directly, so no settle() is needed between the steps.
TEST_F(HomeListInputsTest, SidebarTabChangeClearsTheSelection) {
  startWithSidebar();
  home->selection().toggle(u"a"_s);
  home->setSidebarTab(SidebarTab::mine);
  EXPECT_FALSE(home->selection().isEmpty()) << "the current tab keeps the selection";
  home->setSidebarTab(SidebarTab::shared);
  EXPECT_EQ(home->sidebarTab(), SidebarTab::shared);
  EXPECT_TRUE(home->selection().isEmpty());
}

TEST_F(HomeListInputsTest, TextScaleAndFoldersComeFromTheWorkspace) {
  startWithSidebar();
  EXPECT_EQ(sidebar->config().textScale, 1.0);
  ASSERT_FALSE(sidebar->model().visibleNotes().isEmpty());
  // Kept by value, so that the same note is asked about before and after the rebuild and only the
  // folders setting differs.
  const Note first = sidebar->model().visibleNotes().first();
  std::optional<SidebarDragData> drag = sidebar->model().dragData(first);
  EXPECT_TRUE(!drag || drag->fileableIds.isEmpty()) << "no folders: nothing to file";

  textScale = 1.4;
  folders = true;
  rebuild();
  EXPECT_EQ(sidebar->config().textScale, 1.4);
  drag = sidebar->model().dragData(first);
  ASSERT_TRUE(drag.has_value());
  EXPECT_EQ(drag->fileableIds, QStringList{first->id}) << "with folders a note of one's own can be filed";
}

// The scope is found by going up from a widget: `view` sits two levels below `root` and finds the
// store, while `outside` has no such ancestor and gets null.
TEST(NoteDayScopeTest, ViewsBelowFindTheStoreAndFollowIt) {
  QTemporaryDir dir;
  FakeClock clock;
  FakeScheduler scheduler{clock};
  JsonFileStore file(u"tuvo-notes.json"_s, JsonFileStore::Options{dir.path(), &scheduler, nullptr, {}});
  tuvo::waitFor(file.load());
  NoteDayStore days(file, clock);
  QWidget root;
  QWidget outside;
  auto *middle = new QWidget(&root);
  auto *view = new QWidget(middle);
  EXPECT_EQ(NoteDayScope::storeOf(view), nullptr) << "no scope above: no store";
  NoteDayScope *scope = NoteDayScope::install(root, days);
  EXPECT_EQ(NoteDayScope::install(root, days), scope) << "one scope a root";
  EXPECT_EQ(NoteDayScope::storeOf(view), &days);
  EXPECT_EQ(NoteDayScope::storeOf(&outside), nullptr);
  int rebuilds = 0;
  scope->watch(*view, [&] { ++rebuilds; });
  days.setDay(u"a"_s, QDate(2026, 1, 2));
  // At least one call is required, not exactly one, so the store may report a single change more
  // than once.
  EXPECT_GE(rebuilds, 1);
  const int before = rebuilds;
  // Deleting a child takes it out of its parent, so `root` does not delete it a second time. The
  // watch must end with the view, or the next setDay() would still raise the count.
  delete view;
  days.setDay(u"a"_s, QDate(2026, 1, 3));
  EXPECT_EQ(rebuilds, before) << "a view that went is not rebuilt";
}

}  // namespace
}  // namespace tuvo
