#pragma once

#include "editor/markdown/lines/task_lines.h"
#include "tasks/task_list.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

namespace tuvo {

class TaskListController;

// The body with the task's details block replaced by `detailsText`. Lines that did not change
// keep their own indentation; changed lines take the block's common indent; an empty text
// removes the block with the right line feed.
[[nodiscard]] QString writeTaskDetails(const QString &body, const ChecklistLine &line, const QString &detailsText);

// One replaced range of a note's text.
struct TaskTextEdit {
  qsizetype start = 0;
  qsizetype end = 0;
  QString replacement;
  friend bool operator==(const TaskTextEdit &, const TaskTextEdit &) = default;
};

// The line of blanks "Add details" puts under a task; none when it already has details.
[[nodiscard]] std::optional<TaskTextEdit> addTaskDetailsEdit(const QString &body, const ChecklistLine &line);
// The one middle range that turns `before` into `after`; none when they are equal.
[[nodiscard]] std::optional<TaskTextEdit> taskTextEditBetween(const QString &before, const QString &after);

// Writes one task's details into its note as the person types. Writes run one at a time and
// each takes the latest text asked for, so a slow earlier write never lands after a newer one.
class TaskDetailsWriter {
public:
  TaskDetailsWriter(TaskListController &controller, TaskItem item);
  ~TaskDetailsWriter();
  TaskDetailsWriter(const TaskDetailsWriter &) = delete;
  TaskDetailsWriter &operator=(const TaskDetailsWriter &) = delete;

  void setItem(TaskItem item) { m_state->item = std::move(item); }
  void write(const QString &text);
  // The line of blanks under the task; nothing when its line is gone or it has details.
  void addDetails();
  [[nodiscard]] bool busy() const { return m_state->running; }
  // How many edits reached the note, for tests.
  [[nodiscard]] int edits() const { return m_state->edits; }

private:
  struct State {
    explicit State(TaskItem task) : item(std::move(task)) {}
    QPointer<TaskListController> controller;
    TaskItem item;
    std::optional<QString> pending;
    bool addPending = false;
    bool running = false;
    bool alive = true;
    int edits = 0;
  };
  static QCoro::Task<void> run(std::shared_ptr<State> state);

  std::shared_ptr<State> m_state;
};

}  // namespace tuvo
