/*
 * Declares the cards and rows that the Tasks screen shows around its ordinary task rows. A widget
 * here receives its environment, data and callbacks through its constructor and has no setter for
 * them, so changed data calls for a new widget. The getters hand out child widgets as plain
 * pointers or report what was decided while building, such as the first index or the place of the
 * link. The classes that paint for themselves keep a copy of the environment, because painting
 * happens long after construction.
 */
#pragma once

#include "tasks/views/task_row.h"

#include <QDate>

namespace tuvo {

class GlyphIcon;

// The card look shared by the ranking card, the Do now card and the end-of-day card.
void paintRankingCardDecoration(QPainter &painter, const QRectF &box, const TaskViewEnv &env);
// The outline drawn over a control only in high contrast.
void paintHighContrastOutline(QPainter &painter, const QRectF &box, double radius, const TaskViewEnv &env);

// A widget inside the card decoration.
class TaskCardFrame : public TaskSurface {
  Q_OBJECT

public:
  explicit TaskCardFrame(const TaskViewEnv &env, QWidget *parent = nullptr);

protected:
  void paintEvent(QPaintEvent *event) override;
  TaskViewEnv m_env;
};

class EndOfDayCard final : public TaskCardFrame {
  Q_OBJECT

public:
  EndOfDayCard(const TaskViewEnv &env, int finishedCount, QList<QWidget *> rows, std::function<void()> onKeepGoing,
               QWidget *parent = nullptr);
  [[nodiscard]] TaskText *bodyText() const { return m_body; }
  [[nodiscard]] TaskPillButton *keepGoingButton() const { return m_keepGoing; }

private:
  TaskText *m_body;
  TaskPillButton *m_keepGoing;
};

class DoneTodayCard final : public TaskSurface {
  Q_OBJECT

public:
  DoneTodayCard(const TaskViewEnv &env, int count, std::function<void()> onOpenDone, QWidget *parent = nullptr);
  [[nodiscard]] QString label() const { return m_label; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  TaskViewEnv m_env;
  QString m_label;
};

class TasksEmptyMessage final : public QWidget {
  Q_OBJECT

public:
  TasksEmptyMessage(const TaskViewEnv &env, const QString &message, QWidget *parent = nullptr);
  [[nodiscard]] TaskText *text() const { return m_text; }

private:
  TaskText *m_text;
};

class TaskRowGroup final : public QWidget {
  Q_OBJECT

public:
  explicit TaskRowGroup(QList<QWidget *> children, QWidget *parent = nullptr);
};

// The day a waiting task's note is placed on; none when it has no placement.
using TaskDayOf = std::function<std::optional<QDate>(const TaskItem &item)>;

class WaitingTasksRow final : public TaskSurface {
  Q_OBJECT

public:
  // dayOf none: no day plan around the Tasks screen.
  WaitingTasksRow(const TaskViewEnv &env, QList<TaskItem> items, TaskDayOf dayOf,
                  std::function<void(const QString &noteId)> openNote, QWidget *parent = nullptr);
  // Empty when there is no index, so test it before using it as a position; 0 is a value of its
  // own and not the same as none.
  [[nodiscard]] std::optional<int> firstIndex() const { return m_first; }
  [[nodiscard]] TaskText *countText() const { return m_count; }
  // May be null, unlike what countText() returns, because m_day starts as null.
  [[nodiscard]] TaskText *dayText() const { return m_day; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  TaskViewEnv m_env;
  std::optional<int> m_first;
  TaskText *m_count;
  TaskText *m_day = nullptr;
};

// The item, the note label and the open callback are kept as members because buildBody() takes no
// arguments and has to work from them. The untick callback is needed during construction alone and
// has no member.
class DoneTaskRow final : public QWidget {
  Q_OBJECT

public:
  DoneTaskRow(const TaskViewEnv &env, TaskItem item, std::optional<QString> noteLabel, std::function<void()> onUntick,
              std::function<void()> onOpenNote, QWidget *parent = nullptr);
  [[nodiscard]] bool linkBelow() const { return m_linkBelow; }
  [[nodiscard]] TaskCheckBox *checkBox() const { return m_check; }
  [[nodiscard]] TaskText *text() const { return m_text; }
  [[nodiscard]] NoteLinkChip *noteChip() const { return m_chip; }
  [[nodiscard]] TaskText *timeText() const { return m_time; }
  [[nodiscard]] double bodyWidth() const;

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  void buildBody();

  TaskViewEnv m_env;
  TaskItem m_item;
  std::optional<QString> m_noteLabel;
  std::function<void()> m_onOpenNote;
  TaskCheckBox *m_check;
  QWidget *m_body;
  // Null until a body exists, as is m_chip; a row without a note label is a case callers of
  // noteChip() must expect.
  TaskText *m_text = nullptr;
  NoteLinkChip *m_chip = nullptr;
  TaskText *m_time;
  bool m_linkBelow = false;
  // Kept apart from m_linkBelow, whose starting value false would otherwise look the same as a
  // body built with the link beside the text.
  bool m_built = false;
};

}  // namespace tuvo
