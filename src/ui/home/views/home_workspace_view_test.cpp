#include "ui/home/views/home_workspace_view.h"

#include "app/workspace/workspace_storage.h"
#include "ui/home/home_workspace.h"
#include "ui/home/testdata/fake_home_ports.h"
#include "ui/home/views/empty_pane.h"
#include "ui/home/views/home_editors_relay.h"
#include "ui/home/views/pane_drop_highlight.h"
#include "ui/home/views/pane_drop_targets.h"
#include "ui/home/views/pane_editor_factory.h"
#include "ui/home/views/pane_header.h"
#include "ui/home/views/pane_splitter.h"
#include "ui/home/views/panes_area.h"
#include "ui/home/views/workspace_empty_state.h"
#include "ui/home/views/workspace_tab_strip.h"

#include "ui/theme/theme_palettes.h"
#include "ui/theme/toolkit_theme.h"
#include "ui/theme/views/toolkit_style.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "testing/fake_clock.h"
#include "testing/test_environment.h"

namespace tuvo {
namespace {

using namespace tuvo::testing;
using Zone = PaneDropZone;

// Plain text editors that count what the panes area asks of them.
class CountingEditors final : public PaneEditorFactory {
public:
  int created = 0;
  QStringList updates;
  QMap<QString, QString> texts;

  QWidget *createEditor(const PaneEditorInputs &inputs, QWidget *parent) override {
    ++created;
    auto *editor = new QPlainTextEdit(texts.value(inputs.noteId, inputs.noteId), parent);
    editor->setObjectName("editor-" + inputs.noteId);
    editor->setFrameShape(QFrame::NoFrame);
    return editor;
  }
  void updateEditor(QWidget *, const PaneEditorInputs &inputs) override {
    updates.append(inputs.noteId + (inputs.active ? "*" : ""));
  }
  void focusEditor(QWidget *editor) override { editor->setFocus(); }
  void releaseEditor(QWidget *editor) override { editor->clearFocus(); }
};

class WorkspaceViewTest : public ::testing::Test {
protected:
  FakeLibrary library;
  FakeSettings settings;
  FakeRecorder recorder;
  HomeEditorsRelay relay;
  FakeToasts toasts;
  FakeDialogs dialogs;
  FakeLock lock;
  FakeCalendar calendar;
  FakeClock clock;
  FakeScheduler scheduler{clock};
  MemoryWorkspaceStorage storage;
  CountingEditors editors;
  std::unique_ptr<HomeWorkspace> home;
  std::unique_ptr<HomeWorkspaceView> view;
  bool listOpen = true;
  int newNotes = 0;

  WorkspaceViewTest() {
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    for (const char *id : {"a", "b", "c", "d"}) library.add(id);
  }
  void start(bool withEditors = true) {
    HomePorts ports{&library, &settings, &recorder, &relay, &toasts, &dialogs, &lock, &calendar, &scheduler};
    home = std::make_unique<HomeWorkspace>(ports, storage, QString(), LaunchIntent{});
    HomeViewServices services;
    services.library = &library;
    services.editors = withEditors ? &editors : nullptr;
    services.editorsRelay = &relay;
    services.notesListOpen = [this] { return listOpen; };
    services.setNotesListOpen = [this](bool open) { listOpen = open; };
    services.closeTabShortcut = [] { return QStringLiteral("Ctrl + W"); };
    services.newNote = [this] { ++newNotes; };
    view = std::make_unique<HomeWorkspaceView>(*home, services);
    view->resize(1100, 700);
    view->show();
    home->start();
    scheduler.runDue();
  }
  PanesArea &area() { return *view->panesArea(); }
  QList<PaneDropTargets *> panes() { return area().panes(); }
  QString titles() {
    QStringList out;
    for (PaneDropTargets *p : panes()) {
      const PaneHeader *header = p->header();
      out.append(header != nullptr ? QString(header->config().title) : QStringLiteral("(no header)"));
    }
    return out.join(',');
  }
  void TearDown() override {
    view.reset();
    home.reset();
  }
};

TEST_F(WorkspaceViewTest, PanesAppearSplitAndCloseThroughTheModel) {
  settings.selectedId = "a";
  start();
  ASSERT_EQ(panes().size(), 1);
  EXPECT_EQ(panes()[0]->header(), nullptr) << "a single pane has no header";
  EXPECT_EQ(area().splitter()->dividerCount(), 0);
  EXPECT_EQ(area().splitter()->panes()[0]->width(), area().width());
  QWidget *editorA = area().editorOf("a");
  ASSERT_NE(editorA, nullptr);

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

  home->openBeside("b");
  EXPECT_EQ(titles(), "Title a,Title b");
  EXPECT_EQ(area().editorOf("a"), editorA) << "a rebuild keeps the editor";
  EXPECT_EQ(panes()[1]->content(), area().editorOf("b"));
  EXPECT_EQ(panes()[0]->header()->closeButton()->toolTip(), "Close pane");
  EXPECT_EQ(panes()[1]->header()->closeButton()->toolTip(), "Close pane  Ctrl + W");

  // A press anywhere in a pane makes it active.
  QTest::mouseClick(static_cast<QPlainTextEdit *>(editorA)->viewport(), Qt::LeftButton, {}, {20, 20});
  EXPECT_EQ(home->workspace().activePaneIndex(), 0);
  EXPECT_EQ(home->activeNoteId(), "a");
  EXPECT_TRUE(panes()[0]->header()->config().active);

  // Closing pane 0 through its header's button.
  panes()[0]->header()->closeButton()->click();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(panes().size(), 1);
  EXPECT_EQ(panes()[0]->content(), area().editorOf("b"));
  EXPECT_EQ(area().editorOf("a"), nullptr) << "an editor off screen is let go";
}

TEST_F(WorkspaceViewTest, DropsPreviewAndReorderPanesKeepingTheirEditors) {
  settings.selectedId = "a";
  start();
  home->openBeside("b");
  home->openBeside("c");
  ASSERT_EQ(titles(), "Title a,Title b,Title c");
  QWidget *editorA = area().editorOf("a");
  const NoteDragData dragA{"a", "Title a", {}};

  // A onto the left zone of B: nothing; onto its right zone: "Move to the right".
  PaneDropTargets *b = panes()[1];
  b->dragMovedTo(dragA, 2);
  EXPECT_FALSE(b->currentPreview());
  EXPECT_TRUE(b->highlight()->isHidden());
  b->dragMovedTo(dragA, b->width() - 2);
  ASSERT_TRUE(b->currentPreview());
  EXPECT_EQ(b->highlight()->label(), "Move to the right");
  b->droppedAt(dragA, b->width() - 2);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(titles(), "Title b,Title a,Title c");
  EXPECT_EQ(panes()[1]->content(), editorA);
  EXPECT_EQ(home->activeNoteId(), "a");

  // A note from outside the tab onto a pane's centre replaces it.
  const NoteDragData dragD{"d", "Title d", {}};
  PaneDropTargets *c = panes()[2];
  c->dragMovedTo(dragD, c->width() / 2.0);
  EXPECT_EQ(c->highlight()->label(), "Open here");
  // Several notes dragged at once show nothing.
  c->dragLeft();
  c->dragMovedTo({"d", "Title d", {"d", "a"}}, c->width() / 2.0);
  EXPECT_FALSE(c->currentPreview());
}

TEST_F(WorkspaceViewTest, EmptyStatesFollowTheWorkspace) {
  start();
  library.notes.clear();
  library.order.clear();
  home->onNotesChanged();
  auto *state = qobject_cast<WorkspaceEmptyState *>(area().shownView());
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->titleText(), "No note selected");
  state->newNoteButton()->click();
  EXPECT_EQ(newNotes, 1);
}

TEST_F(WorkspaceViewTest, DeletedNoteShowsAnEmptyPaneAndListClosedOffersShowNotes) {
  settings.selectedId = "a";
  start();
  home->openBeside("b");
  library.notes["b"].trashed = true;
  listOpen = false;
  view->rebuild();
  ASSERT_EQ(panes().size(), 2);
  auto *empty = qobject_cast<EmptyPane *>(panes()[1]->content());
  ASSERT_NE(empty, nullptr);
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
  ASSERT_EQ(view->tabStrip()->entries().size(), 2);
  EXPECT_TRUE(view->tabStrip()->isVisibleTo(view.get()));
  EXPECT_EQ(view->tabStrip()->entries()[1].label, "Title c");
  EXPECT_TRUE(view->tabStrip()->entries()[1].active);
  library.remove("a");
  view->rebuild();
  EXPECT_EQ(view->tabStrip()->entries().size(), 1);
  EXPECT_FALSE(view->tabStrip()->isVisibleTo(view.get()));
}

TEST_F(WorkspaceViewTest, SidebarWidthIsClamped) {
  const QList<std::pair<double, double>> cases = {
      {100, 150}, {150, 150}, {300, 300}, {420, 420}, {900, 420}, {qQNaN(), 344}, {qInf(), 344}};
  for (const auto &[in, out] : cases) EXPECT_EQ(HomeWorkspaceView::clampSidebarWidth(in), out) << in;
}

TEST_F(WorkspaceViewTest, RelayFocusesTheEditorOfANote) {
  settings.selectedId = "a";
  start();
  view->show();
  QApplication::setActiveWindow(view.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
  relay.activate("a");
  EXPECT_TRUE(area().editorOf("a")->hasFocus());
  relay.releaseFocus("a");
  EXPECT_FALSE(area().editorOf("a")->hasFocus());
  relay.activate("missing");  // nothing to focus, nothing breaks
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
    installToolkitTheme(*qApp, toToolkitTheme(dark ? ThemePalettes::riverbankDark() : ThemePalettes::riverbankLight()));
    view.reset();
    home.reset();
    storage.value = json::Value(json::Object{});
    start();
    home->openBeside("b");
    home->focusPane(0);
    view->resize(1000, 640);
    view->show();
    QTest::qWait(200);
    const QImage shot = view->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(dir + (dark ? "/workspace-two-panes-dark.png" : "/workspace-two-panes-light.png")));
    view->hide();
  }
  installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
}

}  // namespace
}  // namespace tuvo
