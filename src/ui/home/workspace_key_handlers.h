#pragma once

#include "platform/desktop/workspace_shortcuts.h"

#include <QString>

#include <functional>
#include <optional>

namespace tuvo {

class HomeWorkspace;

// Two tasks side by side while the Tasks view asks which matters more.
struct TaskPairChoice {
  QString leftId;
  QString rightId;
  bool leftPicked = false;
  bool rightIsNew = false;
  int remaining = 0;
  int position = 1;
  int total = 2;
};

// The Tasks view as the comparison keys reach it; none when it is not on screen.
class TaskComparison {
public:
  virtual ~TaskComparison() = default;
  // None when the Done list is shown or no comparison is on show.
  [[nodiscard]] virtual std::optional<TaskPairChoice> currentTaskPair() const = 0;
  virtual void pickLeft(const TaskPairChoice &pair) = 0;
  virtual void pickRight(const TaskPairChoice &pair) = 0;
  virtual void makeLeftDoNow(const TaskPairChoice &pair) = 0;
};

// Each answers whether it acted, so that a key it leaves alone keeps its meaning.
[[nodiscard]] bool startLeftTaskByKey(TaskComparison *view);
[[nodiscard]] bool pickRightTaskByKey(TaskComparison *view);
[[nodiscard]] bool pickLeftTaskByKey(TaskComparison *view);

// What the workspace cannot do by itself; an empty one leaves its key unbound.
struct WorkspaceKeyHooks {
  std::function<void()> openFinder;
  std::function<void()> findInNote;
  std::function<void()> openSettings;
  std::function<void()> zoomIn;
  std::function<void()> zoomOut;
  std::function<void()> resetZoom;
  std::function<void()> insertImage;
  std::function<void()> recordVoiceNote;
  std::function<void()> toggleResults;
  std::function<void()> toggleAlwaysOnTop;
  std::function<void()> toggleTuvoAi;  // only when the assistant exists
  std::function<void()> openMenuBarPanel;
  std::function<bool()> tasksCtrlReturn;
  std::function<TaskComparison *()> taskComparison;
};

// The workspace's handler for each key as things stand now; rebuilt whenever the workspace
// changes, so a key whose handler is missing reaches the views below.
[[nodiscard]] WorkspaceShortcutActions workspaceKeyHandlers(HomeWorkspace &home, const WorkspaceKeyHooks &hooks);

}  // namespace tuvo
