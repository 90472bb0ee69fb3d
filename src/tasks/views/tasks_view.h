#pragma once

#include "tasks/views/task_cards.h"
#include "tasks/views/tasks_screen_rules.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>

class QGraphicsOpacityEffect;
class QScrollArea;
class QVariantAnimation;
class QVBoxLayout;

namespace tuvo {

class DoneListView;
class TaskAddField;
class TaskDetailsSheet;
class TaskListController;
class TaskRow;

// What the home workspace builds the Tasks view with.
struct TasksViewInputs {
  TaskListController *controller = nullptr;
  QWidget *header = nullptr;  // shown above the list; the view takes it
  std::function<QString(const Note &)> noteLabel;
  std::function<void(const QString &noteId)> openNote;
  std::function<void()> showDone;
  // The waiting test of the day plan around the screen, asked at every build; none: nothing waits.
  std::function<std::function<bool(const TaskItem &)>()> waitingTest;
  TaskDayOf dayOf;
  std::optional<QString> newNoteKeyLabel;
  bool howTasksWorksUnseen = false;
};

// The screen of the Tasks space: the add field, the top card, Up next, the rest of today
// with what was finished today, Later, or the Done list; the details sheet beside it. It
// owns no task data: it reads the controller at every build and sends every change to it.
class TasksView final : public QWidget {
  Q_OBJECT

public:
  TasksView(const TaskViewEnv &env, TasksViewInputs inputs, TaskFilter filter, QWidget *parent = nullptr);
  ~TasksView() override;

  void setFilter(const TaskFilter &filter);
  [[nodiscard]] const TaskFilter &filter() const { return m_filter; }
  void setHowTasksWorksUnseen(bool unseen);
  void setNewNoteKeyLabel(const std::optional<QString> &label);

  // The workspace's keys.
  [[nodiscard]] std::optional<UpNextPair> currentPair();
  bool keepChampionCommand();
  bool pickChallengerCommand();
  bool stopChoosingCommand();
  void completeDoNow();

  void openDetails(const TaskItem &item);
  void submitNewTask();
  void confirmRemove(const TaskItem &item);
  void keepTask(const TaskItem &item);
  void takeOutOfUpNext(const TaskItem &item);
  qint64 moveToEnd(const TaskItem &item);
  void notFinished(const TaskItem &item);
  [[nodiscard]] TaskMenuEntries menuEntriesFor(const TaskItem &item, TaskSection section);
  // Pinned places are forgotten and today is worked out again.
  void refreshDay();
  // The application went into the background.
  void onApplicationHidden();
  // Builds now whatever a change asked for.
  void rebuildNow();
  // Shows what `old` showed: the task whose details are open, the note picked for new tasks
  // and the rows held in place. For a view built again in a new theme or at a new zoom.
  void carryOver(const TasksView &old);
  // The page was switched to: the column slides in from the side of the navigation's
  // direction (+1 forward, from the right; -1 back) and fades up. At once with animations off.
  void playEntrance(int direction);
  [[nodiscard]] QVariantAnimation *entranceAnimation() const { return m_entrance; }

  [[nodiscard]] TaskAddField *addField() const { return m_addField; }
  [[nodiscard]] QWidget *listFocus() const { return m_column; }
  [[nodiscard]] QScrollArea *scrollArea() const { return m_scroll; }
  [[nodiscard]] QWidget *contentColumn() const { return m_column; }
  [[nodiscard]] TaskDetailsSheet *detailsSheet() const { return m_sheet; }
  [[nodiscard]] const std::optional<QString> &selectedId() const { return m_selectedId; }
  [[nodiscard]] const std::optional<QString> &justAddedId() const { return m_justAddedId; }
  [[nodiscard]] const TaskPinnedPositions &pinnedPositions() const { return m_pinned; }
  [[nodiscard]] TaskRow *rowFor(const QString &taskId) const;
  [[nodiscard]] const QDateTime &today() const { return m_today; }

signals:
  void rebuilt();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  void scheduleRebuild();
  void placeColumn();
  // Beside the list or over it, by the pane's width; the focus goes with what shows.
  void placeSheet();
  void applyEntrance(double value);
  [[nodiscard]] bool onListKey(QKeyEvent *event);
  void consumeRevealRequest();
  void toggleFromRow(const TaskItem &item, std::optional<std::pair<TaskSection, int>> place);
  [[nodiscard]] std::optional<QString> noteLabelOf(const TaskItem &item) const;
  [[nodiscard]] std::optional<Note> addTargetNote() const;
  [[nodiscard]] std::optional<QString> addTargetNoteId() const;
  TaskRow *buildRow(const TaskItem &item, int index, std::optional<TaskSection> section, QWidget *parent);
  QWidget *buildMainList(const TaskList &list, const UpNextView &view);
  void checkAddedRowInView();
  QCoro::Task<void> addTask(QString text, std::optional<QString> noteId);
  QCoro::Task<void> removeTask(TaskItem item, bool editable);

  TaskViewEnv m_env;
  TasksViewInputs m_inputs;
  TaskListController *m_controller;
  TaskFilter m_filter;
  std::optional<QString> m_selectedId;
  int m_selectedIndex = 0;
  std::optional<QString> m_justAddedId;
  TaskPinnedPositions m_pinned;
  QDateTime m_today;
  std::optional<QString> m_chosenNoteId;
  bool m_chosen = false;
  bool m_rebuildPending = false;
  bool m_started = false;
  bool m_checkAddedRow = false;

  QScrollArea *m_scroll;
  QWidget *m_area;
  QVariantAnimation *m_entrance;
  QGraphicsOpacityEffect *m_entranceFade;
  int m_entranceDirection = 1;
  int m_entranceShift = 0;
  QWidget *m_column;  // the list's focus region, "tasks-list"
  QVBoxLayout *m_columnLayout;
  QWidget *m_addSlot;
  TaskAddField *m_addField;
  TaskText *m_viewOnly;
  QPointer<QWidget> m_dynamic;
  QHash<QString, QPointer<TaskRow>> m_rows;
  QWidget *m_left;  // the header and the list
  QWidget *m_sheetSlot;
  QPointer<TaskDetailsSheet> m_sheet;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The heading above Up next and Later.
class TaskSectionHeader final : public QWidget {
  Q_OBJECT

public:
  TaskSectionHeader(const TaskViewEnv &env, const QString &text, QWidget *parent = nullptr);
  [[nodiscard]] TaskText *text() const { return m_text; }

private:
  TaskText *m_text;
};

// The finished tasks, newest first, grouped by the day each was finished.
class DoneListView final : public QWidget {
  Q_OBJECT

public:
  struct Inputs {
    TaskList list;
    QDate today;
    std::function<std::optional<QString>(const TaskItem &)> noteLabel;
    std::function<bool(const Note &)> canEdit;
    std::function<void(const TaskItem &)> untick;
    std::function<void(const QString &noteId)> openNote;
  };
  DoneListView(const TaskViewEnv &env, Inputs inputs, QWidget *parent = nullptr);

  [[nodiscard]] TaskText *countText() const { return m_count; }
  [[nodiscard]] bool countBelowTitle() const { return m_countBelow; }
  [[nodiscard]] QStringList dayLabels() const;

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  void placeCount();

  TaskText *m_title;
  TaskText *m_count;
  QWidget *m_titleRow;
  bool m_countBelow = false;
  QList<TaskText *> m_dayLabels;
};

}  // namespace tuvo
