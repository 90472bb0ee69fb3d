// The note tab strip and the tab keys in the whole application, offscreen: the keys are
// pressed in the real window.

#include "app/views/testdata/in_process_app.h"
#include "platform/desktop/views/workspace_shortcut_layer.h"
#include "testing/app_data_home.h"
#include "testing/platform/fake_platform_channels.h"
#include "ui/home/home_workspace.h"
#include "tasks/task_list_controller.h"
#include "ui/home/views/note_tab_strip.h"
#include "ui/home/workspace_task_comparison.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

#include "testing/wait_for.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

class AppNoteTabsTest : public InProcessAppTest {
protected:
  WorkspaceShortcutLayer *keys() { return app->window()->findChild<WorkspaceShortcutLayer *>(); }
  void press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    WorkspaceShortcutLayer *layer = keys();
    ASSERT_NE(layer, nullptr);
    layer->setFocus();
    QTest::keyClick(layer, key, modifiers);
    spinEvents(60);
  }
  // A key with no modifier, where no text field has the focus.
  void pressBare(Qt::Key key) {
    WorkspaceShortcutLayer *layer = keys();
    ASSERT_NE(layer, nullptr);
    layer->setFocus();
    QTest::keyClick(layer, key);
    spinEvents(60);
  }
  NoteTabStrip *strip() { return app->window()->findChild<NoteTabStrip *>(); }
  qsizetype tabCount() { return app->home()->workspace().tabs().size(); }
};

TEST_F(AppNoteTabsTest, EightTabsInANarrowWindowAndTheTabKeys) {
  // Seven new notes in new tabs through their key.
  for (int i = 0; i < 7; ++i) press(Qt::Key_T, Qt::ControlModifier);
  ASSERT_EQ(tabCount(), 8);
  app->window()->resize(std::max(app->window()->minimumWidth(), 760), 600);
  spinEvents(150);

  NoteTabStrip *tabs = strip();
  ASSERT_NE(tabs, nullptr);
  ASSERT_TRUE(tabs->isVisible());
  EXPECT_EQ(tabs->inputs().tabs.size(), 8);
  const qsizetype hidden = tabs->layoutChoice().hidden.size();
  EXPECT_GT(hidden, 0);
  EXPECT_EQ(tabs->tabViews().size() + hidden, 8);
  ASSERT_NE(tabs->moreButton(), nullptr);
  QPointer<MoreTabsList> list = tabs->openMoreList();
  ASSERT_TRUE(list);
  for (const NoteTabItem &item : tabs->layoutChoice().hidden) {
    EXPECT_NE(list->findChild<QWidget *>(QStringLiteral("more-tab-") + item.id), nullptr);
  }
  list->close();
  spinEvents(60);

  // A middle click closes an inactive shown tab without selecting it.
  const int activeId = app->home()->workspace().activeTab()->id;
  NoteTabView *inactive = nullptr;
  for (NoteTabView *t : strip()->tabViews()) {
    if (t->inputs().item.id != QString::number(activeId)) inactive = t;
  }
  ASSERT_NE(inactive, nullptr);
  QTest::mousePress(inactive, Qt::MiddleButton, {}, QPoint(5, 20));
  spinEvents(60);
  EXPECT_EQ(tabCount(), 7);
  EXPECT_EQ(app->home()->workspace().activeTab()->id, activeId);

  // Ctrl+W closes the active tab; Ctrl+Tab moves to the next, wrapping at the end.
  press(Qt::Key_W, Qt::ControlModifier);
  EXPECT_EQ(tabCount(), 6);
  const int before = app->home()->workspace().activeIndex();
  press(Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(app->home()->workspace().activeIndex(), (before + 1) % 6);
}

// A key typed with its scan code, as a keyboard sends it: Ctrl+Shift+] arrives as "}".
void sendTypedKey(QWidget *to, Qt::Key key, Qt::KeyboardModifiers modifiers, quint32 evdev, const QString &text) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, evdev + 8, 0, 0, text);
  QCoreApplication::sendEvent(to, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, evdev + 8, 0, 0, text);
  QCoreApplication::sendEvent(to, &release);
}

TEST_F(AppNoteTabsTest, TheBraceKeysStepThroughTheTabs) {
  press(Qt::Key_T, Qt::ControlModifier);
  press(Qt::Key_T, Qt::ControlModifier);
  ASSERT_EQ(tabCount(), 3);
  const EditorWorkspace &ws = app->home()->workspace();
  const int start = ws.activeIndex();
  WorkspaceShortcutLayer *layer = keys();
  ASSERT_NE(layer, nullptr);
  layer->setFocus();
  sendTypedKey(layer, Qt::Key_BraceRight, Qt::ControlModifier | Qt::ShiftModifier, 27, u"}"_s);
  spinEvents(60);
  EXPECT_EQ(ws.activeIndex(), (start + 1) % 3);
  keys()->setFocus();
  sendTypedKey(keys(), Qt::Key_BraceLeft, Qt::ControlModifier | Qt::ShiftModifier, 26, u"{"_s);
  spinEvents(60);
  keys()->setFocus();
  sendTypedKey(keys(), Qt::Key_BraceLeft, Qt::ControlModifier | Qt::ShiftModifier, 26, u"{"_s);
  spinEvents(60);
  EXPECT_EQ(ws.activeIndex(), (start + 2) % 3) << "back past the first tab wraps to the last";
}

TEST_F(AppNoteTabsTest, TheComparisonKeysPickBetweenTheTasksOnShow) {
  HomeWorkspace *home = app->home();
  for (const QString &task : {u"water the plants"_s, u"call the bank"_s, u"book the train"_s}) {
    home->showTasksAndAdd(task);
    spinEvents(60);
  }
  TaskListController *tasks = home->taskController();
  ASSERT_NE(tasks, nullptr);
  WorkspaceTaskComparison comparison(*home);
  ASSERT_TRUE(QTest::qWaitFor([&] { return comparison.currentTaskPair().has_value(); }, 5000));
  const TaskPairChoice first = *comparison.currentTaskPair();
  ASSERT_EQ(first.total, 3);
  ASSERT_EQ(first.remaining, 1);

  // Away from Tasks the arrows are not the comparison's.
  home->showSpace(LibrarySpace::notes);
  spinEvents(60);
  pressBare(Qt::Key_Right);
  home->showSpace(LibrarySpace::tasks);
  spinEvents(60);
  ASSERT_TRUE(comparison.currentTaskPair());
  EXPECT_EQ(comparison.currentTaskPair()->rightId, first.rightId) << "nothing was picked";

  // → picks the right task: it stays on the left against the next one.
  pressBare(Qt::Key_Right);
  ASSERT_TRUE(comparison.currentTaskPair());
  const TaskPairChoice second = *comparison.currentTaskPair();
  EXPECT_EQ(second.leftId, first.rightId);
  EXPECT_EQ(second.remaining, 0);
  // ← on the last comparison makes the left task Do now; Return then has nothing to act on.
  pressBare(Qt::Key_Left);
  EXPECT_FALSE(comparison.currentTaskPair());
  const UpNextView view = tasks->upNextView();
  const auto *decided = std::get_if<UpNextDecided>(&view.state);
  ASSERT_NE(decided, nullptr);
  EXPECT_EQ(decided->item.id(), second.leftId);
}

}  // namespace
}  // namespace tuvo
