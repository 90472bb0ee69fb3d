/*
 * Runs TaskHints on a real file in a temporary folder and checks what survives a reopen, an
 * unreadable file and calls made before the load. Tests that reopen or inspect the folder go
 * through open() and close(), so that the load has ended before flags change and the writes are on
 * disk before the file is read.
 */
#include "tasks/task_hints.h"

#include "testing/wait_for.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

class TaskHintsTest : public ::testing::Test {
protected:
  QTemporaryDir dir;

  std::unique_ptr<TaskHints> open() {
    auto hints = std::make_unique<TaskHints>(JsonFileStoreOptions{dir.path(), nullptr, nullptr, {}});
    QFuture<void> loading = hints->load();
    waitUntil([&] { return loading.isFinished() && hints->isLoaded(); });
    EXPECT_TRUE(hints->isLoaded());
    return hints;
  }
  // Writes are delayed, so the store is flushed while the object still lives; it is destroyed on
  // return.
  void close(std::unique_ptr<TaskHints> hints) {
    waitFor(hints->store().flush());
  }
  [[nodiscard]] QString path() const { return dir.filePath(u"task-folds.json"_s); }
};

TEST_F(TaskHintsTest, HintsAndFoldsSurviveAReopen) {
  auto hints = open();
  EXPECT_FALSE(hints->detailsHintSeen());
  EXPECT_FALSE(hints->howTasksWorksSeen());
  EXPECT_TRUE(hints->taskFolds().isEmpty());
  hints->markDetailsHintSeen();
  const QString key = taskFoldKey(u"  Plan the trip "_s);
  EXPECT_EQ(key, taskFoldKey(u"Plan the trip"_s));
  EXPECT_EQ(key.size(), 16);
  // Stores false and later reads it with a fallback of true, so the result can only come from the
  // file.
  saveTaskFold(*hints, u"n1"_s, key, false);
  close(std::move(hints));

  hints = open();
  EXPECT_TRUE(hints->detailsHintSeen());
  EXPECT_FALSE(hints->howTasksWorksSeen());
  const json::Object folds = hints->taskFolds();
  ASSERT_TRUE(folds.contains(u"n1\n"_s + key));
  EXPECT_FALSE(taskFoldOf(folds, u"n1"_s, key, true));
  EXPECT_TRUE(taskFoldOf(folds, u"n2"_s, key, true));  // another note: the default
}

TEST_F(TaskHintsTest, UnreadableFileReadsEmptyAndIsNeverOverwritten) {
  {
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{not json");
  }
  auto hints = open();
  EXPECT_FALSE(hints->detailsHintSeen());
  EXPECT_TRUE(hints->taskFolds().isEmpty());
  // Gives the store something to write, the moment at which the broken file could be lost.
  hints->markDetailsHintSeen();
  close(std::move(hints));
  // The unreadable bytes are kept somewhere in the folder.
  bool kept = false;
  // Looks through the whole folder, so the test does not depend on the name the old bytes are kept
  // under.
  for (const QString &name : QDir(dir.path()).entryList(QDir::Files)) {
    QFile file(dir.filePath(name));
    if (file.open(QIODevice::ReadOnly) && file.readAll() == "{not json") kept = true;
  }
  EXPECT_TRUE(kept);
}

TEST(TaskFolds, ValuesThatAreNotBooleansReadAsAbsent) {
  // The fallbacks are chosen to expose a conversion: "yes" taken as true or 0 taken as false would
  // give the opposite result.
  const json::Object folds{{u"n\nk1"_s, true}, {u"n\nk2"_s, u"yes"_s}, {u"n\nk3"_s, 0}};
  EXPECT_TRUE(taskFoldOf(folds, u"n"_s, u"k1"_s, false));
  EXPECT_FALSE(taskFoldOf(folds, u"n"_s, u"k2"_s, false));
  EXPECT_TRUE(taskFoldOf(folds, u"n"_s, u"k3"_s, true));
}

// load() is not called here, so both changes have to be dropped and the store stays clean.
TEST_F(TaskHintsTest, NothingIsStoredBeforeTheLoad) {
  TaskHints hints(JsonFileStoreOptions{dir.path(), nullptr, nullptr, {}});
  saveTaskFold(hints, u"n"_s, u"k"_s, true);
  hints.markDetailsHintSeen();
  EXPECT_FALSE(hints.store().isDirty());
}

}  // namespace
}  // namespace tuvo
