#pragma once

#include "tasks/views/task_controls.h"

#include <QPointer>

namespace tuvo {

class DoneProgressRing;
class TaskListController;

// What the Tasks list shows and today's date, on the left of the pane header.
class TasksBandTitle final : public QWidget {
  Q_OBJECT

public:
  TasksBandTitle(const TaskViewEnv &env, QWidget *parent = nullptr);
  void setInputs(const QString &title, const QDateTime &day);
  [[nodiscard]] TaskText *titleText() const { return m_title; }
  [[nodiscard]] TaskText *dayText() const { return m_day; }

private:
  TaskText *m_title;
  TaskText *m_day;
};

// Today's progress as a ring and "3 of 5 done today", and "Choose again".
class TasksProgressHeader final : public QWidget {
  Q_OBJECT

public:
  TasksProgressHeader(const TaskViewEnv &env, TaskListController &controller, std::function<void()> onChooseAgain,
                      QWidget *parent = nullptr);
  void setFilter(const TaskFilter &filter);
  void rebuild();
  [[nodiscard]] TaskText *doneTodayText() const { return m_text; }
  [[nodiscard]] DoneProgressRing *ring() const { return m_ring; }
  [[nodiscard]] TaskPillButton *chooseAgainButton() const { return m_chooseAgain; }

private:
  TaskViewEnv m_env;
  QPointer<TaskListController> m_controller;
  TaskFilter m_filter;
  DoneProgressRing *m_ring;
  TaskText *m_text;
  QWidget *m_gap;
  TaskPillButton *m_chooseAgain;
};

}  // namespace tuvo
