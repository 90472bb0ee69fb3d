// Folds of task details: defaults, stored flags and which lines a fold hides.
#include "editor/note/task_folds.h"

#include "tasks/task_hints.h"
#include "testing/wait_for.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

class TaskFoldsTest : public ::testing::Test {
protected:
  QTemporaryDir dir;
  TaskHints hints{JsonFileStoreOptions{dir.path(), nullptr, nullptr, {}}};
  TaskFolds folds;
  // An open task and a done one, each with two lines of details.
  const QString text = u"☐ open task\n  first detail\n  second\n☑ done task\n  hidden one\n  hidden two\nend"_s;

  void SetUp() override {
    folds.setNoteId(u"n1"_s);
    folds.setHints(&hints);
    (void)folds.taskLines(text);
  }
  void load() {
    QFuture<void> loading = hints.load();
    waitUntil([&] { return hints.isLoaded(); });
  }
  [[nodiscard]] qsizetype lineStart(const QString &words) const { return text.indexOf(words); }
};

TEST_F(TaskFoldsTest, DoneTasksStartFoldedAndTheirDetailsShowAPreviewThenNothing) {
  load();
  const QList<TaskLine> &lines = folds.taskLines(text);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_FALSE(folds.isTaskFolded(lines[0]));
  EXPECT_TRUE(folds.isTaskFolded(lines[1]));
  EXPECT_EQ(folds.lineDisplay(lineStart(u"  first"_s)), FoldedLine::keep);
  EXPECT_EQ(folds.lineDisplay(lineStart(u"  hidden one"_s)), FoldedLine::preview);
  EXPECT_EQ(folds.lineDisplay(lineStart(u"  hidden two"_s)), FoldedLine::hidden);
  EXPECT_EQ(folds.lineDisplay(lineStart(u"end"_s)), FoldedLine::keep);
}

TEST_F(TaskFoldsTest, BeforeTheLoadTicksDecideAndNothingIsStored) {
  const QList<TaskLine> lines = folds.taskLines(text);
  EXPECT_TRUE(folds.isTaskFolded(lines[1]));
  EXPECT_FALSE(folds.toggleTaskFold(lines[1]));
  EXPECT_FALSE(folds.unfoldTaskAt(lineStart(u"  hidden two"_s)));
  EXPECT_TRUE(folds.isTaskFolded(lines[1]));
}

TEST_F(TaskFoldsTest, ToggleAndCaretStoreFlagsUnderTheNoteAndTaskKey) {
  load();
  const QList<TaskLine> lines = folds.taskLines(text);
  ASSERT_TRUE(folds.toggleTaskFold(lines[0]));
  EXPECT_TRUE(folds.isTaskFolded(lines[0]));
  EXPECT_EQ(hints.taskFolds().value(u"n1\n"_s + taskFoldKey(u"open task"_s)), json::Value(true));
  EXPECT_EQ(folds.lineDisplay(lineStart(u"  first"_s)), FoldedLine::preview);

  // The caret inside the done task's details (its end included) opens it and stores false.
  EXPECT_FALSE(folds.unfoldTaskAt(lineStart(u"end"_s) + 1));
  ASSERT_TRUE(folds.unfoldTaskAt(lineStart(u"  hidden two"_s) + 4));
  EXPECT_FALSE(folds.isTaskFolded(lines[1]));
  EXPECT_EQ(hints.taskFolds().value(u"n1\n"_s + taskFoldKey(u"done task"_s)), json::Value(false));
  EXPECT_EQ(folds.lineDisplay(lineStart(u"  hidden two"_s)), FoldedLine::keep);
  EXPECT_FALSE(folds.unfoldTaskAt(lineStart(u"  hidden two"_s)));  // already open
}

TEST_F(TaskFoldsTest, EditingATasksWordsGivesItTheDefaultAgain) {
  load();
  ASSERT_TRUE(folds.toggleTaskFold(folds.taskLines(text)[1]));  // done task opened
  EXPECT_FALSE(folds.isTaskFolded(folds.taskLines(text)[1]));
  QString edited = text;
  edited.replace(u"done task"_s, u"done task!"_s);
  EXPECT_TRUE(folds.isTaskFolded(folds.taskLines(edited)[1]));
}

}  // namespace
}  // namespace tuvo
