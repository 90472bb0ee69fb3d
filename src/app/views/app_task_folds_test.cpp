// The fold flags of task details reach their file when the application saves before quitting,
// even inside the 250 ms the file store waits after a change.
#include "app/desktop_shell.h"
#include "app/views/app_entry.h"
#include "platform/system_shutdown.h"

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

class RecordedShutdown final : public SystemShutdownChannel {
public:
  QList<int> quits;
  void quit(int status) override { quits.append(status); }
  void end() { emit shutdownRequested(); }
};

// The tray's Quit and the end of the session quit through the shell, not the window's close:
// they save everything the close saves.
TEST(AppTaskFolds, AFoldChosenJustBeforeTheTraysQuitOrTheSessionsEndIsSaved) {
  for (const bool fromTray : {true, false}) {
    SCOPED_TRACE(fromTray ? "the tray's Quit" : "the end of the session");
    ScopedAppDataHome home;
    FakePlatformChannels channels;
    RecordedShutdown shutdown;
    AppEntryOptions options;
    options.channels = &channels;
    options.testHarness = true;
    options.shutdown = &shutdown;
    auto entry = std::make_unique<AppEntry>(QStringList{}, options);
    waitFor(entry->start());
    TaskHints *hints = resultOf(loadTaskHints());
    ASSERT_TRUE(hints);
    // The hints live as long as the process: each run folds a task of its own.
    const QString task = fromTray ? u"book the train"_s : u"water the plants"_s;
    saveTaskFold(*hints, u"note-1"_s, taskFoldKey(task), false);
    ASSERT_TRUE(hints->store().isDirty());

    if (fromTray) {
      (void)entry->shell()->quit();  // what the tray's menu runs
    } else {
      shutdown.end();
    }
    waitUntil([&] { return !shutdown.quits.isEmpty(); });
    EXPECT_EQ(shutdown.quits, QList<int>{0});
    EXPECT_FALSE(hints->store().isDirty());
    // Where the process's hints write, which the first start in this process chose.
    QFile file(hints->store().path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    EXPECT_TRUE(file.readAll().contains(taskFoldKey(task).toUtf8()));
    entry.reset();
  }
}

}  // namespace
}  // namespace tuvo
