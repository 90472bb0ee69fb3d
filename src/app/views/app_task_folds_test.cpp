// The fold flags of task details reach their file when the application saves before quitting,
// even inside the 250 ms the file store waits after a change.
#include "app/views/app_entry.h"

#include "store/json_file_store.h"
#include "tasks/task_hints.h"
#include "testing/app_data_home.h"
#include "testing/platform/fake_platform_channels.h"
#include "testing/wait_for.h"

#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

TEST(AppTaskFolds, AFoldChosenJustBeforeQuittingIsSaved) {
  ScopedAppDataHome home;
  FakePlatformChannels channels;
  AppEntryOptions options;
  options.channels = &channels;
  options.testHarness = true;
  auto entry = std::make_unique<AppEntry>(QStringList{}, options);
  waitFor(entry->start());
  TaskHints *hints = resultOf(loadTaskHints());
  ASSERT_TRUE(hints);
  ASSERT_EQ(madeTaskHints(), hints);
  saveTaskFold(*hints, u"note-1"_s, taskFoldKey(u"pack bags"_s), false);
  ASSERT_TRUE(hints->store().isDirty());

  const QFuture<bool> saved = entry->saveBeforeQuit();
  waitFor(saved);
  EXPECT_TRUE(saved.result());
  EXPECT_FALSE(hints->store().isDirty());
  QFile file(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u"/task-folds.json"_s);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  EXPECT_TRUE(bytes.contains("taskFolds.v1")) << bytes.toStdString();
  EXPECT_TRUE(bytes.contains(taskFoldKey(u"pack bags"_s).toUtf8())) << bytes.toStdString();
  entry.reset();
}

}  // namespace
}  // namespace tuvo
