/*
 * Drives the workspace view through its model, its child widgets and synthetic mouse events, then
 * reads back what panes, tabs, header, rail and sidebar show. Fixture state such as the selected
 * note, the notes list or the folder path is set before start(), which builds the model and the
 * view from it. Where a test later edits the library or the list flag directly, it calls
 * view->rebuild() or home->onNotesChanged() before checking. Work put off to the fake scheduler
 * runs at scheduler.runDue(), and widgets due for deletion go when the posted events are sent by
 * hand.
 */
#include "ui/home/views/home_workspace_view.h"
#include "kit/views/brand_header.h"
#include "settings/settings_rules.h"

#include "testing/home/fake_home_ports.h"
#include "ui/home/home_workspace.h"
#include "ui/home/views/empty_pane.h"
#include "ui/home/views/home_editors_relay.h"
#include "ui/home/views/pane_drop_highlight.h"
#include "ui/home/views/pane_drop_targets.h"
#include "ui/home/views/pane_editor_factory.h"
#include "ui/home/views/pane_header.h"
#include "ui/home/views/pane_splitter.h"
#include "ui/home/views/sidebar_layout.h"
#include "ui/home/views/panes_area.h"
#include "ui/home/views/workspace_empty_state.h"
#include "ui/home/views/note_tab_strip.h"
#include "ui/home/workspace/workspace_storage.h"
#include "kit/views/app_icon_button.h"
#include "kit/views/path_breadcrumbs.h"
#include "ui/sidebar/views/navigation_rail.h"
#include "ui/sidebar/views/notes_page_header.h"
#include "ui/sidebar/views/rail_destination_button.h"

#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLayout>
#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <utility>

#include <gtest/gtest.h>

#include "testing/fake_clock.h"
#include "testing/test_environment.h"
#include "ui/home/views/testdata/workspace_view_fixture.h"

namespace tuvo {
namespace {

using namespace tuvo::testing;
using Zone = PaneDropZone;

using WorkspaceViewTest = WorkspaceViewFixture;

// Takes one tab from a single pane to two and back. The editor of note a is fetched before the
// split, so comparing pointers later shows that the same widget was kept and not an equal one
// built in its place.
TEST_F(WorkspaceViewTest, PanesAppearSplitAndCloseThroughTheModel) {
  settings.selectedId = "a";
  start();
  ASSERT_EQ(panes().size(), 1);
  EXPECT_EQ(panes()[0]->header(), nullptr) << "a single pane has no header";
  EXPECT_EQ(area().splitter()->dividerCount(), 0);
  // Without a divider the only pane has to fill the area to its full width.
  EXPECT_EQ(area().splitter()->panes()[0]->width(), area().width());
  QWidget *editorA = area().editorOf("a");
  ASSERT_NE(editorA, nullptr);

  // The split adds a pane without a note and makes it the active one. Its title is empty, which is
  // why the joined titles end in a bare comma.
  home->splitPane();
  ASSERT_EQ(panes().size(), 2);
  EXPECT_EQ(titles(), "Title a,");
  EXPECT_EQ(area().splitter()->dividerCount(), 1);
  auto *empty = qobject_cast<EmptyPane *>(panes()[1]->content());
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->buttons().size(), 1) << "the list is open";
  EXPECT_TRUE(panes()[1]->header()->config().active);
  EXPECT_EQ(panes()[1]->header()->accessibleName(), "Empty pane 2 of 2");
  empty->buttons()[0]->click();
  EXPECT_EQ(newNotes, 1);

  // The empty pane is active, so b fills it: there are still two titles and not three.
  home->openBeside("b");
  EXPECT_EQ(titles(), "Title a,Title b");
  EXPECT_EQ(area().editorOf("a"), editorA) << "a rebuild keeps the editor";
  EXPECT_EQ(panes()[1]->content(), area().editorOf("b"));
  // Pane 0 is not active and names no shortcut; pane 1 is active and its tooltip carries the bound
  // keys as well.
  EXPECT_EQ(panes()[0]->header()->closeButton()->toolTip(), "Close pane");
  EXPECT_EQ(panes()[1]->header()->closeButton()->toolTip(), "Close pane  Ctrl + W");

  // A press anywhere in a pane makes it active.
  QTest::mouseClick(static_cast<QPlainTextEdit *>(editorA)->viewport(), Qt::LeftButton, {}, {20, 20});
  // The click went to the viewport, the child widget that receives the mouse in a text edit, and
  // has to activate the pane around it all the same.
  EXPECT_EQ(home->workspace().activePaneIndex(), 0);
  EXPECT_EQ(home->activeNoteId(), "a");
  EXPECT_TRUE(panes()[0]->header()->config().active);

  // Closing pane 0 through its header's button.
  panes()[0]->header()->closeButton()->click();
  // No event loop runs between these steps, so deferred deletions are delivered by hand before the
  // panes are counted.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(panes().size(), 1);
  EXPECT_EQ(panes()[0]->content(), area().editorOf("b"));
  EXPECT_EQ(area().editorOf("a"), nullptr) << "an editor off screen is let go";
}

// Uses three panes a, b, c, so that a move to the middle can be told from a move to either end.
TEST_F(WorkspaceViewTest, DropsPreviewAndReorderPanesKeepingTheirEditors) {
  settings.selectedId = "a";
  start();
  home->openBeside("b");
  home->openBeside("c");
  ASSERT_EQ(titles(), "Title a,Title b,Title c");
  QWidget *editorA = area().editorOf("a");
  // The last field lists the notes when several are dragged together; empty, the drag is of the
  // one note named first.
  const NoteDragData dragA{"a", "Title a", {}};

  // A onto the left zone of B: nothing; onto its right zone: "Move to the right".
  PaneDropTargets *b = panes()[1];
  // Two pixels from the left edge lies in the left zone. A already stands directly left of B, so a
  // drop there would change nothing and no preview is offered.
  b->dragMovedTo(dragA, 2);
  EXPECT_FALSE(b->currentPreview());
  EXPECT_TRUE(b->highlight()->isHidden());
  // Two pixels from the right edge is the right zone: a, b, c would become b, a, c.
  b->dragMovedTo(dragA, b->width() - 2);
  ASSERT_TRUE(b->currentPreview());
  EXPECT_EQ(b->highlight()->label(), "Move to the right");
  b->droppedAt(dragA, b->width() - 2);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(titles(), "Title b,Title a,Title c");
  // The moved pane still holds the very widget fetched before the drag, so a reorder does not
  // rebuild the editor.
  EXPECT_EQ(panes()[1]->content(), editorA);
  EXPECT_EQ(home->activeNoteId(), "a");

  // A note from outside the tab onto a pane's centre replaces it.
  const NoteDragData dragD{"d", "Title d", {}};
  PaneDropTargets *c = panes()[2];
  // Note d is in none of the panes, so the centre zone offers to open it in place of c.
  c->dragMovedTo(dragD, c->width() / 2.0);
  EXPECT_EQ(c->highlight()->label(), "Open here");
  // Several notes dragged at once show nothing.
  c->dragLeft();
  // The single-note hover was ended first, so the missing preview is the answer to this drag
  // alone. The position is the same as before; only the list of two notes differs.
  c->dragMovedTo({"d", "Title d", {"d", "a"}}, c->width() / 2.0);
  EXPECT_FALSE(c->currentPreview());
}

TEST_F(WorkspaceViewTest, EmptyStatesFollowTheWorkspace) {
  start();
  library.notes.clear();
  library.order.clear();
  // The library was emptied behind the model's back after start(), so the model has to be told
  // before the empty state can appear.
  home->onNotesChanged();
  auto *state = qobject_cast<WorkspaceEmptyState *>(area().shownView());
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->titleText(), "No note selected");
  // The logo and the application's name above the title.
  auto *brand = state->findChild<BrandHeader *>(QStringLiteral("empty-state-brand"));
  auto *title = state->findChild<QWidget *>(QStringLiteral("empty-state-title"));
  ASSERT_NE(brand, nullptr);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(brand->accessibleName(), "Tuvo Notes");
  EXPECT_LT(state->layout()->indexOf(brand), state->layout()->indexOf(title));
  state->newNoteButton()->click();
  EXPECT_EQ(newNotes, 1);
}

TEST_F(WorkspaceViewTest, DeletedNoteShowsAnEmptyPaneAndListClosedOffersShowNotes) {
  settings.selectedId = "a";
  start();
  home->openBeside("b");
  // Only the flag changes; the pane stays in the tab and loses its note, so two panes are still
  // expected.
  library.notes["b"].trashed = true;
  listOpen = false;
  view->rebuild();
  ASSERT_EQ(panes().size(), 2);
  auto *empty = qobject_cast<EmptyPane *>(panes()[1]->content());
  ASSERT_NE(empty, nullptr);
  // With the list closed a second button joins the new-note one, and it comes first: pressing it
  // opens the list again.
  ASSERT_EQ(empty->buttons().size(), 2);
  empty->buttons()[0]->click();
  EXPECT_TRUE(listOpen);
}

TEST_F(WorkspaceViewTest, TabStripShowsFromTwoTabsAndDropsMissingNotes) {
  settings.selectedId = "a";
  start();
  EXPECT_FALSE(view->tabStrip()->isVisibleTo(view.get()));
  home->workspace().openInNewTab("c", true);
  home->syncSelection("a");
  ASSERT_EQ(view->tabStrip()->inputs().tabs.size(), 2);
  EXPECT_TRUE(view->tabStrip()->isVisibleTo(view.get()));
  EXPECT_EQ(view->tabStrip()->inputs().tabs[1].title, "Title c");
  // The workspace makes the tab ids, so the active id is compared with that of the second tab
  // instead of a fixed text.
  EXPECT_EQ(view->tabStrip()->inputs().activeTabId, view->tabStrip()->inputs().tabs[1].id);
  // Losing note a takes its tab along at the next rebuild. One tab is left, below the two the
  // strip needs to show.
  library.remove("a");
  view->rebuild();
  EXPECT_EQ(view->tabStrip()->inputs().tabs.size(), 1);
  EXPECT_FALSE(view->tabStrip()->isVisibleTo(view.get()));
}

TEST_F(WorkspaceViewTest, SidebarWidthIsClamped) {
  // Widths from 150 to 420 pass unchanged, both ends included: 100 is raised to 150 and 900
  // lowered to 420. Values that are not finite are not clamped but replaced by 344, so infinity
  // does not end up at 420.
  const QList<std::pair<double, double>> cases = {
      {100, 150}, {150, 150}, {300, 300}, {420, 420}, {900, 420}, {qQNaN(), 344}, {qInf(), 344}};
  for (const auto &[in, out] : cases) EXPECT_EQ(settingsrules::sidebarWidth(in), out) << in;
}

TEST_F(WorkspaceViewTest, RelayFocusesTheEditorOfANote) {
  settings.selectedId = "a";
  start();
  view->show();
  QApplication::setActiveWindow(view.get());
  // A widget reports keyboard focus only while its window is active, so the focus checks below
  // have to wait for that.
  ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
  relay.activate("a");
  EXPECT_TRUE(area().editorOf("a")->hasFocus());
  relay.releaseFocus("a");
  EXPECT_FALSE(area().editorOf("a")->hasFocus());
  relay.activate("missing");  // nothing to focus, nothing breaks
}

TEST_F(WorkspaceViewTest, NarrowWindowLaysTheListOverThePageAndClosesItThroughTheWorkspace) {
  // Set before start(), and without a parent, because the view takes ownership of the list.
  notesList = new QWidget;
  notesList->setObjectName("notes-list");
  settings.selectedId = "a";
  start();

  // 720 is the first wide width and 719, further down, the last narrow one; the pair pins the
  // boundary to the pixel.
  view->resize(720, 600);
  EXPECT_TRUE(view->isWide());
  EXPECT_FALSE(view->sidebarOverlaid());
  EXPECT_TRUE(view->sidebar()->isVisibleTo(view.get()));
  EXPECT_FALSE(view->sidebarLayout()->inputs().overlay) << "beside the page";
  EXPECT_EQ(view->sidebar()->parentWidget()->objectName(), "sidebar-slot");
  EXPECT_EQ(view->header()->showNotesButton(), nullptr) << "the list is open";

  view->resize(719, 600);
  EXPECT_FALSE(view->isWide());
  EXPECT_TRUE(view->sidebarOverlaid());
  EXPECT_TRUE(view->sidebarLayout()->inputs().overlay);
  auto *scrim = view->findChild<QWidget *>("sidebar-overlay-barrier");
  ASSERT_NE(scrim, nullptr);
  EXPECT_TRUE(scrim->isVisibleTo(view.get()));
  // Laid over the page, the list starts at the window's left edge.
  EXPECT_EQ(view->sidebar()->x(), 0);
  EXPECT_GT(view->sidebar()->width(), 0);
  // A press on the page beside the list closes it.
  QTest::mouseClick(scrim, Qt::LeftButton, {}, QPoint(scrim->width() - 5, 100));
  // The press was five pixels from the barrier's right edge, clear of the list. The stored flag
  // has to change, not just the widget's visibility.
  EXPECT_FALSE(listOpen);
  EXPECT_FALSE(view->sidebar()->isVisibleTo(view.get()));
  EXPECT_FALSE(scrim->isVisibleTo(view.get()));
  // The button exists only while the list is closed: it was null in the wide window above.
  ASSERT_NE(view->header()->showNotesButton(), nullptr);
  view->header()->showNotesButton()->click();
  EXPECT_TRUE(listOpen);
  EXPECT_TRUE(view->sidebarOverlaid());
}

TEST_F(WorkspaceViewTest, TheArchiveHidesTheTabStripWhateverTheTabs) {
  settings.selectedId = "a";
  start();
  home->workspace().openInNewTab("c", true);
  home->syncSelection("a");
  EXPECT_TRUE(view->tabStrip()->isVisibleTo(view.get()));
  // Both tabs stay open meanwhile, so the strip is hidden by the collection alone and returns
  // below without any tab being opened again.
  home->showCollection(NotesShow::archive);
  EXPECT_FALSE(view->tabStrip()->isVisibleTo(view.get()));
  EXPECT_EQ(view->header()->breadcrumbs()->config().title.title, "Archive");
  home->showCollection(NotesShow::all);
  EXPECT_TRUE(view->tabStrip()->isVisibleTo(view.get()));
}

// The visits a, b, c allow two steps each way: back from c to b to a, then false; forward to b and
// c, then false.
TEST_F(WorkspaceViewTest, MouseSideButtonsStepTheVisitHistory) {
  settings.selectedId = "a";
  start();
  home->openNoteById("b");
  home->openNoteById("c");
  scheduler.runDue();
  ASSERT_EQ(home->activeNoteId(), "c");
  // The side buttons reach stepHistory through the pointer scope; the steps are driven
  // here directly, one per button press.
  EXPECT_TRUE(view->stepHistory(true));
  EXPECT_EQ(home->activeNoteId(), "b");
  EXPECT_TRUE(view->stepHistory(true));
  EXPECT_EQ(home->activeNoteId(), "a");
  EXPECT_FALSE(view->stepHistory(true)) << "a step past the oldest visit does nothing";
  EXPECT_EQ(home->activeNoteId(), "a");
  EXPECT_TRUE(view->stepHistory(false));
  EXPECT_EQ(home->activeNoteId(), "b");
  EXPECT_TRUE(view->stepHistory(false));
  EXPECT_FALSE(view->stepHistory(false)) << "nor one past the newest";
  EXPECT_EQ(home->activeNoteId(), "c");
  // Visits to a and b still lie behind c, so the refusal comes from the collection on show and not
  // from an empty history.
  home->showCollection(NotesShow::archive);
  EXPECT_FALSE(view->stepHistory(true)) << "nothing moves while a collection is shown";
}

// The history a, b, c makes a doubled step visible: one press must end on b, while two steps for
// one press would end on a.
TEST_F(WorkspaceViewTest, OneSideButtonPressIsOneStep) {
  settings.selectedId = "a";
  start();
  home->openNoteById("b");
  home->openNoteById("c");
  scheduler.runDue();
  ASSERT_EQ(home->activeNoteId(), "c");
  // The press lands deep inside the panes, whose widgets the step rebuilds under it.
  QWidget *target = view->panesArea()->childAt(view->panesArea()->rect().center());
  // childAt() returns null where no child covers the point; the area itself then takes the press.
  if (!target) target = view->panesArea();
  QTest::mousePress(target, Qt::BackButton, {}, target->rect().center());
  QTest::mouseRelease(target, Qt::BackButton, {}, target->rect().center());
  EXPECT_EQ(home->activeNoteId(), "b");
  // Looked up again because the step has rebuilt the widgets under the pointer.
  target = view->panesArea()->childAt(view->panesArea()->rect().center());
  if (!target) target = view->panesArea();
  QTest::mousePress(target, Qt::ForwardButton, {}, target->rect().center());
  QTest::mouseRelease(target, Qt::ForwardButton, {}, target->rect().center());
  EXPECT_EQ(home->activeNoteId(), "c");
}

TEST_F(WorkspaceViewTest, RailClickSwitchesTheDestinationAndTheHeaderFollows) {
  // Gives the Drawings destination a note of its own before the view is built.
  library.notes["d"].drawing = true;
  settings.selectedId = "a";
  start();
  EXPECT_EQ(home->currentSpace(), LibrarySpace::notes);
  EXPECT_EQ(view->header()->breadcrumbs()->config().title.title, "My notes");
  RailDestinationButton *drawings = view->rail()->destination(LibrarySpace::drawings);
  ASSERT_NE(drawings, nullptr);
  QTest::mouseClick(drawings, Qt::LeftButton);
  EXPECT_EQ(home->currentSpace(), LibrarySpace::drawings);
  // The button is asked for anew instead of reusing the pointer, since switching the destination
  // may rebuild the rail.
  EXPECT_TRUE(view->rail()->destination(LibrarySpace::drawings)->config().selected);
  const PageTitle title = view->header()->breadcrumbs()->config().title;
  EXPECT_EQ(title.title, "Drawings");
  EXPECT_EQ(title.icon, iconPen());
  listOpen = false;
  view->rebuild();
  ASSERT_NE(view->header()->newButton(), nullptr);
  // The label follows the destination on show, here Drawings.
  EXPECT_EQ(view->header()->newButton()->text(), "New drawing");
}

TEST_F(WorkspaceViewTest, BreadcrumbPartOpensTheFolderPage) {
  library.folders = {"work", "clients"};
  // Folders are listed outermost first, so Clients lies inside Work. Other notes have no path.
  notePath = [](const QString &id) -> QList<PathPart> {
    if (id != "a") return {};
    return {{"work", "Work"}, {"clients", "Clients"}};
  };
  settings.selectedId = "a";
  start();
  PathBreadcrumbs *path = view->header()->breadcrumbs();
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->config().title.parts.size(), 2);
  // The innermost folder is a link in every form the header's width picks.
  auto *clients = path->findChild<PathCrumb *>("page-path-open-clients");
  ASSERT_NE(clients, nullptr);
  QTest::mouseClick(clients, Qt::LeftButton);
  scheduler.runDue();
  EXPECT_EQ(home->folderPage(), "clients");
  EXPECT_EQ(home->workspace().tabs().size(), 1) << "shown in the current tab";
  // A new-tab open of the folder already open adds nothing.
  view->openFolder("clients", true);
  view->openFolder("work", true);
  scheduler.runDue();
  // The count is 1 + 0 + 1: clients was already open and added nothing, work got a tab of its own.
  // That tab was opened last and is the one shown.
  EXPECT_EQ(home->workspace().tabs().size(), 2);
  EXPECT_EQ(home->folderPage(), "work");
}

TEST_F(WorkspaceViewTest, PageTitleShowsTheFolderPathOfTheOwnActiveNote) {
  library.notes["b"].shared = true;
  library.notes["c"].drawing = true;
  library.notes["c"].title = "Sketch";
  // Each note gets the same folder here, so the empty path expected for the shared note b must
  // come from pageTitleFor() and not from this lookup.
  notePath = [](const QString &) -> QList<PathPart> { return {{"work", "Work"}}; };
  start();
  const struct {
    const char *note;
    QList<PathPart> parts;
  } cases[] = {
      {"a", {{"work", "Work"}}},
      {"b", {}},  // another person's space
  };
  for (const auto &c : cases) {
    home->selectNote(c.note);
    EXPECT_EQ(HomeWorkspaceView::pageTitleFor(*home, notePath).parts, c.parts) << c.note;
  }
  // The space is switched before the drawing is selected, so the title is worked out for a drawing
  // within its own destination.
  home->showSpace(LibrarySpace::drawings);
  home->selectNote("c");
  // The drawing's own title names the note, so that it links to it.
  const QList<PathPart> drawing = {{"work", "Work"}, {QString(), "Sketch", "c"}};
  EXPECT_EQ(HomeWorkspaceView::pageTitleFor(*home, notePath).parts, drawing);
}

// Two panes in a light and a dark theme, for a person to look at.
TEST_F(WorkspaceViewTest, ScreenshotOfTwoPanes) {
  editors.texts["a"] = "Groceries\n\n- oat milk\n- lemons\n- 2 × 450 g flour = 900 g";
  editors.texts["b"] = "Plan for Friday\n\nCall the plumber at 9.\nWrite the report.";
  library.notes["a"].title = "Groceries";
  library.notes["b"].title = "Plan for Friday";
  settings.selectedId = "a";
  const QString dir = QStringLiteral(TUVO_ARTEFACT_DIR);
  QDir().mkpath(dir);
  for (const bool dark : {false, true}) {
    // Installed before start(), so that the widgets are built under the theme they are drawn in.
    installToolkitTheme(*qApp, toToolkitTheme(dark ? ThemePalettes::riverbankDark() : ThemePalettes::riverbankLight()));
    // The view goes first because it holds a reference to the workspace.
    view.reset();
    home.reset();
    // Clears the layout stored in the first round; otherwise the second could start from its two
    // panes instead of a fresh workspace.
    storage.value = json::Value(json::Object{});
    start();
    home->openBeside("b");
    // Opening b made its pane active; both pictures show the first pane active instead.
    home->focusPane(0);
    view->resize(1000, 640);
    view->show();
    QTest::qWait(200);
    const QImage shot = view->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(dir + (dark ? "/workspace-two-panes-dark.png" : "/workspace-two-panes-light.png")));
    view->hide();
  }
  // The loop ends on the dark theme, and the application object outlives this test, so the light
  // palette is put back for those that follow.
  installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
}

}  // namespace
}  // namespace tuvo
