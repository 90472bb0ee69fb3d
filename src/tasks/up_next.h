#pragma once

#include "tasks/task_list.h"

#include <QList>

#include <optional>
#include <variant>

namespace tuvo {

struct UpNextEmpty {};
// The end-of-day review, offered with every visible open task.
struct UpNextEndOfDay {
  TaskItems items;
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
  TaskItems rest;          // shares the visible items' blocks: only those it leaves out are copied
};

// items in the open order; picks: those of them in Up next or holding Do now, in the same
// order; scanAfter the last answered challenger; newSince in ms. Costs the picks and a few
// searches of the items, not a walk over them.
[[nodiscard]] UpNextView computeUpNext(const TaskItems &items, const QList<TaskItem> &picks, bool offer,
                                       const std::optional<TaskItem> &scanAfter, std::optional<qint64> newSince);
// The same, finding the picks among the items.
[[nodiscard]] UpNextView computeUpNext(const TaskItems &items, bool offer, const std::optional<TaskItem> &scanAfter,
                                       std::optional<qint64> newSince);

}  // namespace tuvo
