#pragma once

#include "core/time/scheduler.h"
#include "tasks/views/task_controls.h"

#include <QPointer>

class QVBoxLayout;

namespace tuvo {

class GlyphIcon;

// One way of looking at the tasks, with its count.
class TaskFilterRow final : public TaskSurface {
  Q_OBJECT

public:
  TaskFilterRow(const TaskViewEnv &env, const TaskFilterChoice &choice, bool selected, std::function<void()> onTap,
                QWidget *parent = nullptr);
  [[nodiscard]] bool isSelected() const { return m_selected; }
  [[nodiscard]] TaskText *labelText() const { return m_label; }
  [[nodiscard]] TaskText *countText() const { return m_count; }

protected:
  void hoverChanged() override { update(); }
  void paintEvent(QPaintEvent *event) override;

private:
  TaskViewEnv m_env;
  bool m_selected;
  TaskText *m_label;
  TaskText *m_count;
};

// How the Tasks screens work, inline until "Got it" or as the footer's popover.
class HowTasksWorksCard final : public QWidget {
  Q_OBJECT

public:
  HowTasksWorksCard(const TaskViewEnv &env, std::function<void()> onGotIt, bool popover, QWidget *parent = nullptr);
  [[nodiscard]] TaskPillButton *gotItButton() const { return m_gotIt; }

signals:
  void hoverChanged(bool hovered);

protected:
  void paintEvent(QPaintEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;

private:
  TaskViewEnv m_env;
  bool m_popover;
  TaskPillButton *m_gotIt = nullptr;
};

// The line at the sidebar's foot; hovering or focusing it shows how Tasks works.
class TasksMethodFooter final : public QWidget {
  Q_OBJECT

public:
  static constexpr std::chrono::milliseconds kHideDelay{150};

  explicit TasksMethodFooter(const TaskViewEnv &env, Scheduler *scheduler = nullptr, QWidget *parent = nullptr);
  ~TasksMethodFooter() override;
  [[nodiscard]] HowTasksWorksCard *popover() const { return m_card; }
  [[nodiscard]] bool popoverShown() const;
  void setLineHovered(bool hovered);
  void setCardHovered(bool hovered);

protected:
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  void changed();
  void showPopover();
  void restyle();

  TaskViewEnv m_env;
  Scheduler &m_scheduler;
  TaskText *m_label;
  GlyphIcon *m_info;
  QPointer<HowTasksWorksCard> m_card;
  bool m_lineHovered = false;
  bool m_cardHovered = false;
  bool m_focused = false;
  TimerHandle m_hide;
};

struct TasksSidebarInputs {
  TaskList taskList;
  QList<TaskItem> items;  // the open items counted
  std::function<QString(const Note &)> labelOf;
  TaskFilter activeFilter;
  std::function<void(const TaskFilter &)> onSelect;
  std::function<void()> onSearch;
  QString searchShortcut;
  QString searchLabel = QStringLiteral("Search");
  std::function<void()> onGotIt;  // none once the card was dismissed
};

// The sidebar of the Tasks space: "Today", "Done", the notes that hold tasks and "No note",
// each with its count, the how-it-works card until "Got it", and the method footer.
class TasksSidebar final : public QWidget {
  Q_OBJECT

public:
  TasksSidebar(const TaskViewEnv &env, QWidget *header, Scheduler *scheduler = nullptr, QWidget *parent = nullptr);

  void setInputs(TasksSidebarInputs inputs);
  [[nodiscard]] QList<TaskFilterRow *> rows() const;
  [[nodiscard]] TaskFilterRow *row(const QString &key) const;
  [[nodiscard]] QWidget *fromNotesLabel() const;
  [[nodiscard]] HowTasksWorksCard *inlineCard() const { return m_card; }
  [[nodiscard]] TasksMethodFooter *footer() const { return m_footer; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  TaskViewEnv m_env;
  QWidget *m_list;
  QVBoxLayout *m_listLayout;
  QWidget *m_cardSlot;
  QPointer<HowTasksWorksCard> m_card;
  TasksMethodFooter *m_footer;
};

}  // namespace tuvo
