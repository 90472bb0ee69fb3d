/*
 * Checks which key handlers exist in different states of a HomeWorkspace, and what they do when
 * called. Presence is settled while the handlers are built, so tests call keys() again after
 * changing the state; a set stored earlier does not follow. Further tests cover tab cycling, the
 * back and forward steps through folders and visits, the comparison keys against a fake Tasks
 * view, and the making of new drawings.
 */
#include "ui/home/workspace_key_handlers.h"

#include "tasks/task_list_controller.h"
#include "testing/home/home_fixture.h"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

using testing::HomeFixture;

// Answers file and day requests at once as if nothing was picked, but leaves a confirmation
// unanswered. A test can then look at the state while the question is still open.
class KeyDialogs final : public HomeDialogs {
public:
  QList<HomeConfirm> asked;
  void pickFiles(std::function<void(QStringList)> done) override { done({}); }
  void pickDay(QDate, QDate, std::function<void(std::optional<QDate>)> done) override { done(std::nullopt); }
  void confirm(const HomeConfirm &question, std::function<void(bool, bool)> done) override {
    asked.append(question);
    (void)done;
  }
};

class WorkspaceKeysTest : public HomeFixture {
protected:
  KeyDialogs askingDialogs;
  void startWithKeys(bool tasksView = false) {
    HomePorts ports{&library, &settings, &recorder, &editors, &toasts, &askingDialogs, &lock, &calendar, &scheduler, &days};
    // Having a factory is enough for the Tasks destination to exist, even though this one returns
    // no controller.
    if (tasksView) ports.makeTaskController = [](auto) { return std::unique_ptr<TaskListController>(); };
    // Replaces the home held so far; handlers built from that one point to a destroyed object and
    // must not be called.
    home = std::make_unique<HomeWorkspace>(ports, storage, QString(), LaunchIntent{});
    home->start();
    frame();
  }
  // Reads hooks at this moment, so a test has to fill them in before calling it.
  WorkspaceShortcutActions keys() { return workspaceKeyHandlers(*home, hooks); }
  QString tabId(int i) { return QString::number(ws().tabs()[i].id); }
  WorkspaceKeyHooks hooks;
};

TEST_F(WorkspaceKeysTest, PresenceTable) {
  startWithKeys();
  // One tab holding one pane: nothing to close by key; splitting is possible.
  WorkspaceShortcutActions k = keys();
  EXPECT_FALSE(k.closeTab);
  EXPECT_TRUE(k.splitEditor);
  EXPECT_TRUE(k.focusPane[0]);
  EXPECT_FALSE(k.focusPane[1]);
  EXPECT_TRUE(k.newNoteInNewTab);
  EXPECT_TRUE(k.deleteNote);
  EXPECT_FALSE(k.hasTasks);
  EXPECT_FALSE(k.findNotes) << "no finder hook given";

  home->splitPane();
  k = keys();
  EXPECT_TRUE(k.closeTab) << "a split tab closes its pane";
  EXPECT_TRUE(k.focusPane[1]);
  // With two panes the key closes the active pane and the tab stays.
  k.closeTab();
  EXPECT_EQ(ws().activePanes().size(), 1);

  home->splitPane();
  EXPECT_FALSE(keys().splitEditor) << "the new pane is empty: no active note";
  home->focusPane(0);
  home->splitPane();
  // Back on a pane that has a note, so the count of three panes is the one thing that keeps the
  // split key away.
  home->focusPane(0);
  EXPECT_EQ(ws().activePanes().size(), 3);
  EXPECT_FALSE(keys().splitEditor) << "three panes is the most";
  EXPECT_TRUE(keys().focusPane[2]);
  while (ws().activePanes().size() > 1) home->closePane(ws().activePanes().size() - 1);

  // Opens in the background, so the first tab is still the active one and is what the key closes,
  // leaving b.
  ws().openInNewTab("b");
  k = keys();
  ASSERT_TRUE(k.closeTab);
  k.closeTab();
  EXPECT_EQ(tabs(), "b") << "with two tabs the active one closes";

  // In a collection the tab and pane keys are gone.
  home->showCollection(NotesShow::archive);
  k = keys();
  EXPECT_FALSE(k.closeTab);
  EXPECT_FALSE(k.splitEditor);
  EXPECT_FALSE(k.newNoteInNewTab);
  EXPECT_FALSE(k.goBack);
  EXPECT_FALSE(k.focusPane[0]);
  // The tab cycling and archive keys are set regardless of the collection.
  EXPECT_TRUE(k.nextTab);
  EXPECT_TRUE(k.showArchive);
}

TEST_F(WorkspaceKeysTest, DeleteArchivesOutsideACollectionAndAsksInRecentlyDeleted) {
  startWithKeys();
  const QString active = home->activeNoteId();
  ASSERT_FALSE(active.isEmpty());
  keys().deleteNote();
  EXPECT_TRUE(library.notes[active].archived);
  EXPECT_TRUE(askingDialogs.asked.isEmpty());

  // The fake library is changed directly, so home has to be told before the trash is shown.
  library.notes["c"].trashed = true;
  home->onNotesChanged();
  home->showCollection(NotesShow::trash);
  ASSERT_EQ(home->activeNoteId(), "c");
  ASSERT_TRUE(keys().deleteNote);
  keys().deleteNote();
  ASSERT_EQ(askingDialogs.asked.size(), 1) << "deleting for good asks first";
  // The question was never answered, so the note must still be there.
  EXPECT_TRUE(library.notes.contains("c"));
}

TEST_F(WorkspaceKeysTest, TabCyclingWraps) {
  startWithKeys();
  ws().openInNewTab("b");
  ws().openInNewTab("c");
  // Both tabs opened in the background, so cycling starts at index 0 of 0 to 2 and one step back
  // has to wrap to 2.
  ASSERT_EQ(ws().activeIndex(), 0);
  keys().previousTab();
  EXPECT_EQ(ws().activeIndex(), 2) << "previous from the first goes to the last";
  keys().nextTab();
  EXPECT_EQ(ws().activeIndex(), 0) << "next from the last goes to the first";
  keys().nextTab();
  EXPECT_EQ(ws().activeIndex(), 1);

  home->showCollection(NotesShow::archive);
  // Calls the workspace directly, since the key is present in a collection as well; the active
  // index must stay 1.
  home->cycleTab(1);
  home->showCollection(NotesShow::all);
  EXPECT_EQ(ws().activeIndex(), 1) << "nothing cycles in a collection";
}

TEST_F(WorkspaceKeysTest, FolderBackAndForward) {
  // The third value gives the level in the tree: from low at 3, back leads to mid at 2 and then to
  // top at 1.
  library.folderList = {{"top", "Top", 1}, {"mid", "Mid", 2}, {"low", "Low", 3}, {"other", "Other", 3}};
  library.folders = {"top", "mid", "low", "other"};
  startWithKeys();
  // The steps walk the folder tree only while the folder list is shown, so this has to be on
  // before the first step.
  settings.foldersListShown = true;
  ASSERT_TRUE(ws().openFolder("low"));
  EXPECT_TRUE(home->onPointerStep(BackForwardStep::back));
  EXPECT_EQ(home->folderPage(), "mid");
  EXPECT_EQ(home->lastNavigationStep(), BackForwardStep::back);
  EXPECT_TRUE(home->onPointerStep(BackForwardStep::back));
  EXPECT_EQ(home->folderPage(), "top");
  EXPECT_TRUE(home->onPointerStep(BackForwardStep::forward));
  EXPECT_EQ(home->folderPage(), "mid");
  EXPECT_EQ(home->lastNavigationStep(), BackForwardStep::forward);
  EXPECT_TRUE(home->onPointerStep(BackForwardStep::forward));
  EXPECT_EQ(home->folderPage(), "low");
  EXPECT_FALSE(home->onPointerStep(BackForwardStep::forward)) << "the stack is empty";

  // Back to mid, then into another folder: forward then does nothing and empties the stack.
  EXPECT_TRUE(home->onPointerStep(BackForwardStep::back));
  // The stack still holds low, which does not follow from other. The forward step is refused and
  // drops it.
  ASSERT_TRUE(ws().openFolder("other"));
  EXPECT_FALSE(home->onPointerStep(BackForwardStep::forward));
  EXPECT_EQ(home->folderPage(), "other");
  // Returning to mid, where low was once the next step, must not bring the dropped entry back.
  ASSERT_TRUE(ws().openFolder("mid"));
  EXPECT_FALSE(home->onPointerStep(BackForwardStep::forward)) << "the stack was emptied";

  // At the root the back button hides the folder list, forward shows it again.
  ASSERT_TRUE(ws().openFolder("top"));
  EXPECT_TRUE(home->onPointerStep(BackForwardStep::back));
  EXPECT_FALSE(settings.foldersListShown);
  EXPECT_TRUE(home->onPointerStep(BackForwardStep::forward));
  EXPECT_TRUE(settings.foldersListShown);
  EXPECT_EQ(home->folderPage(), "top");

  // On a note, or with the folder list hidden, the steps go through the visit history.
  settings.foldersListShown = false;
  const int cursor = ws().cursor();
  EXPECT_TRUE(home->onPointerStep(BackForwardStep::back));
  // The cursor counts from the newest visit, so going back raises it by one.
  EXPECT_EQ(ws().cursor(), cursor + 1);
  EXPECT_TRUE(settings.foldersListShown == false);
}

// A Tasks view whose comparison is or is not on show.
class FakeComparison final : public TaskComparison {
public:
  std::optional<TaskPairChoice> pair;
  // One text per call, the action and then the task id, so order and target are compared together.
  QStringList calls;
  std::optional<TaskPairChoice> currentTaskPair() const override { return pair; }
  void pickLeft(const TaskPairChoice &p) override { calls.append("left " + p.leftId); }
  void pickRight(const TaskPairChoice &p) override { calls.append("right " + p.rightId); }
  void makeLeftDoNow(const TaskPairChoice &p) override { calls.append("now " + p.leftId); }
};

TEST_F(WorkspaceKeysTest, TaskComparisonKeys) {
  FakeComparison view;
  struct Case {
    std::function<bool(TaskComparison *)> op;
    const char *call;
  };
  // Starting now and picking left both act on the left task; only the recorded word tells them
  // apart.
  const Case cases[] = {{startLeftTaskByKey, "now L"}, {pickLeftTaskByKey, "left L"}, {pickRightTaskByKey, "right R"}};
  for (const Case &c : cases) {
    view.calls.clear();
    view.pair.reset();
    EXPECT_FALSE(c.op(&view)) << "no comparison on show";
    EXPECT_FALSE(c.op(nullptr)) << "no Tasks view";
    EXPECT_TRUE(view.calls.isEmpty());
    // Still set after the loop, where the key presses below rely on it.
    view.pair = TaskPairChoice{"L", "R"};
    EXPECT_TRUE(c.op(&view));
    EXPECT_EQ(view.calls, QStringList{c.call});
  }

  // The keys exist only in the Tasks destination, and then go to the view.
  startWithKeys(true);
  EXPECT_TRUE(keys().hasTasks);
  // Home is not in the Tasks space yet, so the arrow key stays unbound although Tasks exists.
  EXPECT_FALSE(keys().arrowLeft);
  // Set before the next keys() call, which copies the hook. The lambda refers to the local view,
  // which lives until the test ends.
  hooks.taskComparison = [&view] { return &view; };
  home->showSpace(LibrarySpace::tasks);
  const WorkspaceShortcutActions k = keys();
  ASSERT_TRUE(k.arrowLeft && k.arrowRight && k.escapeOrReturn);
  // Clears the call left by the last round of the loop.
  view.calls.clear();
  EXPECT_TRUE(k.arrowRight());
  EXPECT_TRUE(k.escapeOrReturn());
  EXPECT_EQ(view.calls, (QStringList{"right R", "now L"}));
  EXPECT_FALSE(k.findInNote);
}

}  // namespace
}  // namespace tuvo

namespace tuvo {
namespace {

TEST_F(WorkspaceKeysTest, NewDrawingPickMakesADrawingAmongDrawings) {
  startWithKeys();
  ASSERT_FALSE(home->drawingsShown());
  home->runFinderPick(NewDrawingTarget{});
  frame();
  const QString created = home->activeNoteId();
  ASSERT_TRUE(library.notes.contains(created));
  EXPECT_TRUE(library.notes[created].drawing);
  EXPECT_TRUE(home->drawingsShown());
  // Being the active note is not enough: the drawing must also appear in the list now shown.
  bool listed = false;
  for (const HomeNote &n : home->listedNotes()) listed = listed || n.id == created;
  EXPECT_TRUE(listed) << "the new drawing is listed among Drawings";

  // The key does the same from anywhere.
  home->showSpace(LibrarySpace::notes);
  keys().newDrawing();
  frame();
  // A different id shows that the key made a second drawing instead of returning to the first.
  EXPECT_NE(home->activeNoteId(), created);
  EXPECT_TRUE(library.notes[home->activeNoteId()].drawing);
}

}  // namespace
}  // namespace tuvo
