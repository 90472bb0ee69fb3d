/*
 * Hands out the pair of tasks to compare as plain ids and flags, and passes a choice about it on
 * to the task controller. The pair is not kept between calls: pairOnShow looks it up afresh, and a
 * choice whose two ids no longer match is dropped without effect.
 */
#include "ui/home/workspace_task_comparison.h"

#include "tasks/task_list_controller.h"
#include "ui/home/home_workspace.h"

namespace tuvo {

std::optional<UpNextPair> WorkspaceTaskComparison::pairOnShow(const TaskPairChoice *expected) const {
  if (!m_home.tasksShown()) return std::nullopt;
  const TaskFilter &filter = m_home.taskFilter();
  if (filter.done) return std::nullopt;
  TaskListController *controller = m_home.taskController();
  if (!controller) return std::nullopt;
  const UpNextView view = controller->upNextView(filter.noteId);
  // Points into view, so the pair is copied out before view goes.
  const auto *pair = std::get_if<UpNextPair>(&view.state);
  if (!pair) return std::nullopt;
  // Sides count too: a choice of 1 against 2 does not match when 2 is now the champion and 1 the
  // challenger.
  if (expected && (pair->champion.id() != expected->leftId || pair->challenger.id() != expected->rightId))
    return std::nullopt;
  return *pair;
}

std::optional<TaskPairChoice> WorkspaceTaskComparison::currentTaskPair() const {
  // No expected pair, so whichever is up qualifies.
  const std::optional<UpNextPair> pair = pairOnShow(nullptr);
  if (!pair) return std::nullopt;
  return TaskPairChoice{pair->champion.id(), pair->challenger.id(), pair->championPicked, pair->newOnly,
                        pair->remaining,     pair->position,         pair->total};
}

void WorkspaceTaskComparison::pickLeft(const TaskPairChoice &choice) {
  if (const std::optional<UpNextPair> pair = pairOnShow(&choice))
    if (TaskListController *controller = m_home.taskController()) controller->keepChampion(*pair);
}

void WorkspaceTaskComparison::pickRight(const TaskPairChoice &choice) {
  if (const std::optional<UpNextPair> pair = pairOnShow(&choice))
    if (TaskListController *controller = m_home.taskController()) controller->pickChallenger(*pair);
}

void WorkspaceTaskComparison::makeLeftDoNow(const TaskPairChoice &choice) {
  if (const std::optional<UpNextPair> pair = pairOnShow(&choice))
    if (TaskListController *controller = m_home.taskController()) controller->makeDoNow(pair->champion);
}

}  // namespace tuvo
