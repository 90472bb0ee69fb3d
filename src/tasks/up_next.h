#pragma once

#include "tasks/task_list.h"

#include <QList>

#include <optional>
#include <variant>

namespace tuvo {

struct UpNextEmpty {};
// The end-of-day review, offered with every visible open task.
struct UpNextEndOfDay {
  QList<TaskItem> items;
};
// Two tasks to compare: the left one (the latest pick, or the first task) and the next candidate.
struct UpNextPair {
  TaskItem champion;
  bool championPicked = false;
  TaskItem challenger;
  bool newOnly = false;
  int remaining = 0;
  int position = 0;
  int total = 0;
};
struct UpNextDecided {
  TaskItem item;
};
using UpNextState = std::variant<UpNextEmpty, UpNextEndOfDay, UpNextPair, UpNextDecided>;

struct UpNextView {
  UpNextState state;
  QList<TaskItem> upNext;  // latest pick first
  QList<TaskItem> rest;
};

// items in the open order; scanAfter the last answered challenger; newSince in ms.
[[nodiscard]] UpNextView computeUpNext(const TaskItems &items, bool offer,
                                       const std::optional<TaskItem> &scanAfter, std::optional<qint64> newSince);

}  // namespace tuvo
