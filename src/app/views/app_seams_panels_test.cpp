// The assistant panel, the menu-bar panel and the tasks' comparison card in the whole
// application offscreen, as assistive technology, the screen and the keyboard meet them.
#include "app/views/testdata/app_keys_fixture.h"

#include "ai/views/assistant_panel.h"
#include "ui/home/workspace_task_comparison.h"

#include <QAccessible>
#include <QLineEdit>
#include <QPlainTextEdit>


using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

using AppSeamsPanelsTest = AppKeysTest;

// Beside the empty add field, ← and → pick between the two tasks on show; once the field holds
// text they move its caret.
TEST_F(AppSeamsPanelsTest, TheArrowsPickOnTheComparisonCardBesideTheEmptyAddField) {
  HomeWorkspace *home = app->home();
  for (const QString &task : {u"water the plants"_s, u"call the bank"_s, u"book the train"_s}) {
    home->showTasksAndAdd(task);
    spinEvents(60);
  }
  WorkspaceTaskComparison comparison(*home);
  ASSERT_TRUE(spinUntil([&] { return comparison.currentTaskPair().has_value(); }));
  // The add field has the keys, as after adding a task with it.
  QLineEdit *field = nullptr;
  ASSERT_TRUE(spinUntil([&] {
    field = app->window()->findChild<QLineEdit *>(u"tasks-add-field"_s);
    return field && field->isVisible();
  }));
  field->setFocus(Qt::OtherFocusReason);
  ASSERT_TRUE(spinUntil([&] { return field->hasFocus(); }));
  ASSERT_TRUE(field->text().isEmpty());
  const TaskPairChoice first = *comparison.currentTaskPair();

  QTest::keyClicks(field, u"milk"_s);
  pressInFocus(Qt::Key_Left, Qt::NoModifier);
  ASSERT_TRUE(comparison.currentTaskPair());
  EXPECT_EQ(comparison.currentTaskPair()->rightId, first.rightId) << "a key of the field's text picked";
  EXPECT_EQ(field->cursorPosition(), 3);
  field->clear();

  pressInFocus(Qt::Key_Right, Qt::NoModifier);
  ASSERT_TRUE(comparison.currentTaskPair());
  const TaskPairChoice second = *comparison.currentTaskPair();
  EXPECT_EQ(second.leftId, first.rightId);
  pressInFocus(Qt::Key_Left, Qt::NoModifier);
  EXPECT_FALSE(comparison.currentTaskPair());
  EXPECT_TRUE(field->hasFocus());
}

}  // namespace
}  // namespace tuvo
