/*
 * Drives a notes sidebar with simulated clicks and keys, then checks the workspace selection and
 * what the rows say. The shared fixture fills in the sidebar's services with four in-memory notes
 * and a fixed clock, and builds the sidebar through HomeSidebarBinding when the home view asks for
 * its services. A test therefore sets its own services and shared ids before calling
 * startWithSidebar. Input and service changes reach the rows only after settle has run the
 * scheduled work, so it comes between an action and its checks.
 */
#include "ui/home/home_workspace.h"
#include "ui/home/views/home_sidebar_binding.h"
#include "ui/sidebar/note_presence.h"
#include "ui/sidebar/note_preview_calculator.h"
#include "ui/sidebar/views/notes_list_view.h"
#include "ui/sidebar/views/sidebar.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "testing/calc/calc_notes_testing.h"
#include "testing/test_environment.h"
#include "ui/home/views/testdata/workspace_view_fixture.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

using namespace tuvo::testing;

class SelectionGesturesTest : public WorkspaceViewFixture {
protected:
  // Filled in by the moreServices callback, so it stays null until startWithSidebar has led to
  // that call.
  Sidebar *sidebar = nullptr;
  // Runs after the default services are set, so a test can add to them or replace them.
  std::function<void(HomeSidebarServices &)> moreSidebar;
  QStringList sharedIds;  // notes of a team space

  void startWithSidebar() {
    for (const QString &id : {u"a"_s, u"b"_s, u"c"_s, u"d"_s}) library.notes[id].title = u"Note "_s + id;
    // Has to be installed before start(), which sets the home view up.
    moreServices = [this](HomeViewServices &services) {
      HomeSidebarServices s;
      s.notes = [this](const QStringList &ids) {
        QList<Note> out;
        for (const QString &id : ids) {
          NoteData d;
          d.id = id;
          // Only c gets a calculation as its second line; the calculator test reads its result
          // from the row's preview.
          d.body = u"Note "_s + id + (id == u"c"_s ? u"\n6 * 7"_s : u"\nsecond line"_s);
          // Each note is an hour older than the one before it: out.size() is 0 for the first,
          // which gets the clock's own instant, and 3 for the fourth, which is three hours older.
          d.updatedAt = Instant::fromMillis(1'800'000'000'000 - qint64(out.size()) * 3'600'000);
          if (sharedIds.contains(id)) d.spaceId = u"team"_s;
          out.append(Note(std::move(d)));
        }
        return out;
      };
      // A fixed clock keeps anything worked out from a note's age the same on every run.
      s.now = [] { return Instant::fromMillis(1'800'000'000'000); };
      if (moreSidebar) moreSidebar(s);
      // The services are moved away here, so moreSidebar must have run by now. The cast is
      // unchecked and relies on create returning a Sidebar.
      sidebar = static_cast<Sidebar *>(HomeSidebarBinding::create(*home, std::move(s)));
      services.notesList = sidebar;
    };
    start();
    settle();
  }
  void settle() {
    // Due work goes first, so that events it posts are delivered by the call after it.
    scheduler.runDue();
    QCoreApplication::processEvents();
  }
  // Clicks the list's nth note (headings aside).
  void click(int nth, Qt::KeyboardModifiers mods) {
    NotesListView *list = sidebar->list();
    // nth counts from 0 over the visible notes, while the model's rows include headings, so the id
    // is the link between the two.
    const int row = sidebar->rows()->rowOf(sidebar->visibleNoteIds().value(nth));
    // An item view takes its mouse events on the viewport, and visualRect is in viewport
    // coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, mods, list->visualRect(list->model()->index(row, 0)).center());
    settle();
  }
};

TEST_F(SelectionGesturesTest, ClicksAndKeysDriveTheWorkspaceSelection) {
  settings.selectedId = u"a"_s;
  startWithSidebar();
  ASSERT_NE(sidebar, nullptr);
  ASSERT_EQ(sidebar->visibleNoteIds(), (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s}));

  click(2, Qt::ControlModifier);
  EXPECT_EQ(home->selection().selected(), (QStringList{u"a"_s, u"c"_s})) << "the active note is the seed";
  EXPECT_TRUE(sidebar->config().rows.selectionActive);
  click(1, Qt::NoModifier);
  EXPECT_EQ(home->selection().selected(), (QStringList{u"a"_s, u"c"_s, u"b"_s})) << "a click in selection mode picks";
  EXPECT_EQ(home->activeNoteId(), u"a"_s) << "and opens nothing";

  // The earlier picks keep their order and are not added twice; d, the only note still missing,
  // goes to the end.
  click(3, Qt::ShiftModifier);
  EXPECT_EQ(home->selection().selected(), (QStringList{u"a"_s, u"c"_s, u"b"_s, u"d"_s}));

  QTest::keyClick(sidebar->list(), Qt::Key_Escape);
  settle();
  EXPECT_FALSE(home->selection().active());

  // Escape dropped the earlier picks, so the extension starts again from a and takes in b, the row
  // below.
  QTest::keyClick(sidebar->list(), Qt::Key_Down, Qt::ShiftModifier);
  settle();
  EXPECT_EQ(home->selection().selected(), (QStringList{u"a"_s, u"b"_s}));
  QTest::keyClick(sidebar->list(), Qt::Key_A, Qt::ControlModifier);
  settle();
  EXPECT_EQ(home->selection().count(), 4);
}

TEST_F(SelectionGesturesTest, SelectNotesStartsSelectionModeWithNothingPicked) {
  startWithSidebar();
  // Stops the test here if the callback is empty, as the next line calls it.
  ASSERT_TRUE(sidebar->config().startSelecting);
  sidebar->config().startSelecting();
  settle();
  // Active and empty at the same time: the mode cannot be worked out from the picked ids alone.
  EXPECT_TRUE(home->selection().active());
  EXPECT_TRUE(home->selection().isExplicit());
  EXPECT_TRUE(home->selection().isEmpty());
  EXPECT_TRUE(sidebar->config().rows.selectionActive) << "the rows show their boxes";
}

// Notes of a space are shared; the person may only view them.
class ViewOnlySharing final : public SidebarSharing {
public:
  // A note counts as shared exactly when it carries a space id, which the fixture gives to the ids
  // in sharedIds.
  std::optional<sharing::Space> spaceOfNote(const Note &n) const override {
    if (!n->spaceId) return std::nullopt;
    sharing::Space s;
    s.id = *n->spaceId;
    s.kind = sharing::SpaceKind::team;
    s.role = sharing::SpaceRole::viewer;
    return s;
  }
  // Editing and managing follow the same condition as the viewer role above, so the answers agree
  // for each note.
  bool canEditNote(const Note &n) const override { return !n->spaceId; }
  bool canManageNote(const Note &n) const override { return !n->spaceId; }
  NoteOwnership noteOwnership(const Note &n) const override {
    return n->spaceId ? NoteOwnership::theirs : NoteOwnership::mine;
  }
  std::optional<ShareGroup> shareGroupOf(const Note &) const override { return std::nullopt; }
  bool hasTrustWarnings(const QString &) const override { return false; }
  QString spaceLabel(const sharing::Space &) const override { return u"Team"_s; }
};

TEST_F(SelectionGesturesTest, PresenceAndTheCalculatorFeedTheRows) {
  ViewOnlySharing sharing;
  sharedIds = {u"a"_s};
  NotePresenceBoard presence;
  Observable calculatorChanged;
  PreviewCalculatorSource previews;
  auto calculator = std::make_shared<Calculator>(calctest::pinnedCalculator());
  // The services keep references and pointers to the locals above, which must outlive the view and
  // the home workspace.
  moreSidebar = [&](HomeSidebarServices &s) {
    s.presence = &presence;
    s.sharing = [&sharing] { return &sharing; };
    s.calculatorChanged = &calculatorChanged;
    // Reads the local variable at the time of the call, so the calculator swapped in later is
    // picked up without new services.
    s.previewCalculator = [&] { return previews.previewFor(calculator); };
  };
  startWithSidebar();
  SidebarNoteRowModel *rows = sidebar->rows();
  const int c = rows->rowOf(u"c"_s);
  ASSERT_GE(c, 0);
  EXPECT_EQ(rows->texts(c).preview.text, u"6 * 7 = 42"_s);

  // Four entries but three people: u1 appears under k1 and k4 and counts once, which leaves two
  // others besides Ann. The unnamed u2 still counts.
  presence.setPresence(u"a"_s, {{u"k1"_s, u"u1"_s, u"Ann"_s, false},
                                {u"k2"_s, u"u2"_s, u""_s, false},
                                {u"k3"_s, u"u3"_s, u"Cy"_s, false},
                                {u"k4"_s, u"u1"_s, u"Ann"_s, false}});  // Ann on a second device
  settle();
  const int a = rows->rowOf(u"a"_s);
  EXPECT_EQ(rows->texts(a).rowText, u"Ann and 2 others are here"_s);
  // Typing wins over the text about who is here, and u2 has no name to show, hence "Someone".
  presence.setPresence(u"a"_s, {{u"k1"_s, u"u1"_s, u"Ann"_s, false}, {u"k2"_s, u"u2"_s, u""_s, true}});
  settle();
  EXPECT_EQ(rows->texts(a).rowText, u"Someone is typing…"_s);
  presence.clear();
  settle();
  EXPECT_NE(rows->texts(a).rowText, u"Someone is typing…"_s);

  // Only shared notes name the people in them; a shared note the person may not edit says so.
  presence.setPresence(u"b"_s, {{u"k1"_s, u"u1"_s, u"Ann"_s, false}});
  settle();
  const int b = rows->rowOf(u"b"_s);
  ASSERT_GE(b, 0);
  EXPECT_NE(rows->texts(b).rowText, u"Ann is here"_s);
  const SidebarRowContext &context = rows->context();
  ASSERT_TRUE(context.isShared && context.viewOnly);
  EXPECT_TRUE(context.isShared(*rows->noteById(u"a"_s)));
  EXPECT_TRUE(context.viewOnly(*rows->noteById(u"a"_s)));
  EXPECT_FALSE(context.isShared(*rows->noteById(u"b"_s)));

  // A running total, so the checks compare differences rather than absolute counts.
  const qint64 before = rows->summaries().computations();
  for (int i = 0; i < rows->rowCount(); ++i) (void)rows->texts(i);
  EXPECT_EQ(rows->summaries().computations(), before) << "an unchanged calculator keeps every summary";
  // The swap comes before the signal, so that whatever reacts to it finds the new calculator.
  calculator = std::make_shared<Calculator>(calctest::pinnedCalculator());
  emit calculatorChanged.changed();
  settle();
  for (int i = 0; i < rows->rowCount(); ++i) (void)rows->texts(i);
  EXPECT_EQ(rows->summaries().computations(), before + rows->notes().size()) << "a new calculator re-summarises all";
  view.reset();  // the services above refer to this test's locals
  home.reset();
}

TEST_F(SelectionGesturesTest, RowsNameTheFoldersOfTheNotesTheListCanFile) {
  ViewOnlySharing sharing;
  sharedIds = {u"c"_s};
  moreSidebar = [&](HomeSidebarServices &s) {
    s.sharing = [&sharing] { return &sharing; };
    s.foldersPresent = [] { return true; };
    // c is given folders too, so its missing path further down comes from being shared and not
    // from lacking a folder.
    s.folderNamesOf = [](const QString &id) {
      return id == u"b"_s ? QStringList() : QStringList{u"Work"_s, u"Plans & more"_s};
    };
  };
  startWithSidebar();
  SidebarNoteRowModel *rows = sidebar->rows();
  const SidebarRowContext &context = rows->context();
  ASSERT_TRUE(context.folderPathOf);
  EXPECT_EQ(context.folderPathOf(*rows->noteById(u"a"_s)), u"Work › Plans & more"_s);
  EXPECT_EQ(context.folderPathOf(*rows->noteById(u"b"_s)), std::nullopt) << "in no folder";
  EXPECT_EQ(context.folderPathOf(*rows->noteById(u"c"_s)), std::nullopt) << "someone else's note is not filed";
  // The sharing object lives on this test's stack, so its users go first.
  view.reset();
  home.reset();
}

}  // namespace
}  // namespace tuvo
