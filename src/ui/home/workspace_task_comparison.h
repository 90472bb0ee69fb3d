#pragma once

#include "ui/home/workspace_key_handlers.h"

#include <optional>

namespace tuvo {

class HomeWorkspace;
struct UpNextPair;

// The comparison the Tasks screen shows, as the keys reach it: read from the workspace's
// task controller for the screen's filter at every call, so a key acts on the pair on show
// at that moment. Nothing while Tasks is not shown or the Done list is.
class WorkspaceTaskComparison final : public TaskComparison {
public:
  explicit WorkspaceTaskComparison(HomeWorkspace &home) : m_home(home) {}

  [[nodiscard]] std::optional<TaskPairChoice> currentTaskPair() const override;
  void pickLeft(const TaskPairChoice &pair) override;
  void pickRight(const TaskPairChoice &pair) override;
  void makeLeftDoNow(const TaskPairChoice &pair) override;

private:
  // The pair on show when it is still the one the key was pressed on.
  [[nodiscard]] std::optional<UpNextPair> pairOnShow(const TaskPairChoice *expected) const;

  HomeWorkspace &m_home;
};

}  // namespace tuvo
