// The Tasks comparison keys through the workspace's key layer.
#include "platform/desktop/shortcut_settings.h"
#include "platform/desktop/views/workspace_shortcut_layer.h"
#include "store/json_file_store.h"
#include "tasks/task_list_controller.h"
#include "testing/home/home_fixture.h"
#include "ui/home/workspace_key_handlers.h"

#include <QTemporaryDir>
#include <QTest>

#include "testing/test_environment.h"

namespace tuvo {
namespace {

// Stands in for the Tasks comparison and logs the calls that reach it, in order.
class ComparisonProbe final : public TaskComparison {
public:
  QStringList calls;
  // There is a pair to compare at every moment, so an empty log means the key was not taken, not
  // that there was nothing to choose.
  std::optional<TaskPairChoice> currentTaskPair() const override { return TaskPairChoice{"L", "R"}; }
  void pickLeft(const TaskPairChoice &) override { calls.append("left"); }
  void pickRight(const TaskPairChoice &) override { calls.append("right"); }
  void makeLeftDoNow(const TaskPairChoice &) override { calls.append("now"); }
};

class WorkspaceKeysViewTest : public testing::HomeFixture {};

TEST_F(WorkspaceKeysViewTest, TasksKeysAreNotTakenWithControlHeld) {
  QTemporaryDir dir;
  JsonFileStore file(QStringLiteral("tuvo-notes.json"), JsonFileStoreOptions{dir.path(), nullptr, nullptr, {}});
  ShortcutSettings shortcuts(file);
  shortcuts.load();
  HomePorts ports{&library, &settings, &recorder, &editors, &toasts, &dialogs, &lock, &calendar, &scheduler, &days};
  // No task list is made here: the comparison the keys act on comes from the hook below.
  ports.makeTaskController = [](auto) { return std::unique_ptr<TaskListController>(); };
  home = std::make_unique<HomeWorkspace>(ports, storage, QString(), LaunchIntent{});
  home->start();
  frame();
  home->showSpace(LibrarySpace::tasks);
  ComparisonProbe probe;
  WorkspaceKeyHooks hooks;
  // The hook hands out a plain pointer, so the probe is declared before the layer and outlives it.
  hooks.taskComparison = [&probe] { return &probe; };
  auto *child = new QWidget;
  WorkspaceShortcutLayer layer(child, workspaceKeyHandlers(*home, hooks), shortcuts);
  layer.resize(300, 200);
  layer.show();
  layer.setFocus();
  // Control with an arrow must leave the log empty. The same arrows follow without Control, which
  // shows that the keys do work in this setup.
  QTest::keyClick(&layer, Qt::Key_Left, Qt::ControlModifier);
  QTest::keyClick(&layer, Qt::Key_Right, Qt::ControlModifier);
  EXPECT_TRUE(probe.calls.isEmpty());
  QTest::keyClick(&layer, Qt::Key_Left);
  QTest::keyClick(&layer, Qt::Key_Right);
  QTest::keyClick(&layer, Qt::Key_Return);
  QTest::keyClick(&layer, Qt::Key_Escape);
  // Return and Escape both end in makeLeftDoNow, hence "now" twice.
  EXPECT_EQ(probe.calls, (QStringList{"left", "right", "now", "now"}));
}

}  // namespace
}  // namespace tuvo
