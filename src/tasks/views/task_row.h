#pragma once

#include "core/time/scheduler.h"
#include "tasks/views/task_controls.h"

#include <QPointer>

namespace tuvo {

class MenuView;

// Shows the task menu at `globalPosition` and runs the chosen entry once it has closed;
// closing without a choice runs nothing.
QPointer<MenuView> showTaskMenu(QWidget *context, QPoint globalPosition, const TaskMenuEntries &entries);

// "Keep" and "Remove" of the review prompt.
class TaskReviewButton {
public:
  [[nodiscard]] static TaskPillButton *create(const TaskViewEnv &env, const QString &label,
                                              std::function<void()> action, bool primary, QWidget *parent = nullptr);
};

struct TaskRowInputs {
  explicit TaskRowInputs(TaskItem task) : item(std::move(task)) {}

  QString key;
  TaskItem item;
  bool done = false;
  Instant now;
  std::optional<QString> noteLabel;  // none for a task of the tasks note
  bool flash = false;
  TaskMenuEntries menuEntries;  // empty for a finished task
  std::function<void()> onToggle;  // none when the note cannot be edited
  std::function<void()> onOpenNote;
  std::function<void()> onOpenDetails;
  std::function<void()> onKeep;
  std::function<void()> onRemove;
};

// One task of the list: its tick, words and note, and while hovered when it was added and
// its menu. A task left alone for two weeks asks whether it is still wanted.
class TaskRow final : public TaskSurface {
  Q_OBJECT

public:
  TaskRow(const TaskViewEnv &env, TaskRowInputs inputs, QWidget *parent = nullptr);

  [[nodiscard]] static bool needsReview(const TaskItem &item, Instant now) { return taskNeedsReview(item, now); }

  // New inputs; the same key keeps the hovered flag and never restarts the flash.
  void setInputs(TaskRowInputs inputs);
  [[nodiscard]] const TaskRowInputs &inputs() const { return m_inputs; }
  [[nodiscard]] const TaskRowPlan &plan() const { return m_plan; }
  [[nodiscard]] double bodyWidth() const;
  [[nodiscard]] double flashValue() const { return m_flash; }
  [[nodiscard]] std::optional<Colour> background() const;

  [[nodiscard]] TaskCheckBox *checkBox() const { return m_checkBox; }
  [[nodiscard]] TaskText *rowText() const { return m_text; }
  [[nodiscard]] NoteLinkChip *noteChip() const { return m_noteChip; }
  [[nodiscard]] QWidget *noteColumn() const { return m_noteColumn; }
  [[nodiscard]] QWidget *reviewPrompt() const { return m_prompt; }
  [[nodiscard]] TaskText *stillWantText() const { return m_stillWant; }
  [[nodiscard]] TaskText *addedText() const { return m_added; }
  [[nodiscard]] TaskPillButton *moreButton() const { return m_more; }
  [[nodiscard]] QWidget *requeueGlyph() const { return m_requeue; }
  [[nodiscard]] TaskDetailsBadge *detailsBadge() const { return m_badge; }
  [[nodiscard]] TaskPillButton *keepButton() const { return m_keep; }
  [[nodiscard]] TaskPillButton *removeButton() const { return m_remove; }

  // The menu from the "More" button; nothing before the button is laid out.
  void openMenuFromMore();

protected:
  void hoverChanged() override;
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;

private:
  void replan(bool force);
  void build();
  void startFlash();
  void tickFlash();

  TaskViewEnv m_env;
  TaskRowInputs m_inputs;
  TaskRowPlan m_plan;
  QWidget *m_content = nullptr;
  TaskCheckBox *m_checkBox = nullptr;
  TaskText *m_text = nullptr;
  NoteLinkChip *m_noteChip = nullptr;
  QWidget *m_noteColumn = nullptr;
  QWidget *m_prompt = nullptr;
  TaskText *m_stillWant = nullptr;
  TaskText *m_added = nullptr;
  TaskPillButton *m_more = nullptr;
  QWidget *m_requeue = nullptr;
  TaskDetailsBadge *m_badge = nullptr;
  TaskPillButton *m_keep = nullptr;
  TaskPillButton *m_remove = nullptr;
  double m_flash = 0;
  bool m_flashStarted = false;
  Instant m_flashStart;
  TimerHandle m_flashTimer;
};

}  // namespace tuvo
