#pragma once

#include "core/observable.h"
#include "core/time/clock.h"
#include "tasks/task_list.h"
#include "tasks/up_next.h"

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tuvo {

class NoteStore;
class TaskTracker;

// The task last made Do now and the latest order time among the open tasks at that moment.
struct ChosenOver {
  QString id;
  qint64 end = 0;
  friend bool operator==(const ChosenOver &, const ChosenOver &) = default;
};
[[nodiscard]] std::optional<ChosenOver> loadChosenOver(TaskTracker &tracker);
void saveChosenOver(TaskTracker &tracker, const ChosenOver &value);

struct LocatedTaskLine {
  Note note;
  ChecklistLine line;
};

struct TaskRevealRequest {
  QString taskId;
  int serial = 0;
};

// The one way the task screens read and change tasks. Text changes go through the note
// store and then wait for the tracker's rescan; register changes go to the task store.
// Each operation that waits reads the list again afterwards and stops when the controller
// is gone. UI thread only.
class TaskListController : public Observable {
  Q_OBJECT

public:
  using CanEditNote = std::function<bool(const Note &)>;
  using UndoAction = std::function<QCoro::Task<void>()>;
  static constexpr QStringView kChosenOverKey = u"tasks.chosenOver.v1";
  static constexpr int kEndOfDayHour = 18;

  TaskListController(CanEditNote canEditNote, TaskTracker &tracker, NoteStore &notes, const Clock &clock,
                     QObject *parent = nullptr);
  void dispose();

  [[nodiscard]] qint64 nowMillis() const { return m_clock.now().toMillis(); }
  [[nodiscard]] const TaskList &taskList();
  [[nodiscard]] NoteDoc *documentOf(const QString &noteId) const;
  [[nodiscard]] TaskItems visibleItems(const std::optional<QString> &noteId = std::nullopt);
  // The test is asked once per note and build: it must read only the task's note.
  void setIsWaiting(std::function<bool(const TaskItem &)> isWaiting) {
    m_isWaiting = std::move(isWaiting);
    ++m_waitingSerial;
  }
  // The visible items that are in Up next or hold Do now, in the open order.
  [[nodiscard]] QList<TaskItem> visiblePicks(const std::optional<QString> &noteId = std::nullopt);
  [[nodiscard]] bool canEditNote(const Note &note) const { return m_canEditNote && m_canEditNote(note); }
  [[nodiscard]] TaskTracker &tracker() { return m_tracker; }
  [[nodiscard]] int noteBuilds() const { return m_cache.noteBuilds; }
  QCoro::Task<void> refresh();

  // Changing tasks.
  void editNoteText(const Note &note, qsizetype start, qsizetype end, const QString &replacement);
  QCoro::Task<std::optional<QString>> addTask(QString text, std::optional<QString> noteId = std::nullopt);
  QCoro::Task<bool> toggleDone(TaskItem item, bool done);
  QCoro::Task<std::optional<LocatedTaskLine>> locateTaskLine(TaskItem item);
  QCoro::Task<std::optional<UndoAction>> removeTask(TaskItem item);
  void updateEntry(const TaskItem &item, const std::function<TaskEntry(const TaskEntry &)> &change);
  void chooseAgain(const std::optional<QString> &noteId = std::nullopt);
  void clearTaskPicks(const QList<TaskItem> &items);

  // Up next.
  [[nodiscard]] UpNextView upNextView(const std::optional<QString> &noteId = std::nullopt);
  void makeDoNow(const TaskItem &item);
  void addToUpNext(const TaskItem &item);
  void keepChampion(const UpNextPair &pair);
  void pickChallenger(const UpNextPair &pair);
  QCoro::Task<void> completeTask(TaskItem item, std::optional<QString> noteId = std::nullopt);
  void continueAfterDone(const std::optional<QString> &noteId = std::nullopt);
  [[nodiscard]] std::optional<TaskItem> justDoneItem();
  void resetPickState();
  // After a task was sent to the end: tasks ordered after newSince are compared as new.
  void restartPickAfter(qint64 newSince);
  void dismissEndOfDay();
  [[nodiscard]] qint64 maxOrderTime();
  // The comparison in progress, for tests that check Up next against a recomputation.
  [[nodiscard]] const std::optional<TaskItem> &scanAfter() const { return m_scanAfter; }
  [[nodiscard]] std::optional<qint64> newSince() const { return m_newSince; }

  void revealTask(const QString &taskId);
  [[nodiscard]] std::optional<TaskRevealRequest> takeRevealRequest();

signals:
  void revealRequested();

private:
  [[nodiscard]] QDateTime localNow() const;
  [[nodiscard]] QDateTime today() const;
  void dropList();

  CanEditNote m_canEditNote;
  TaskTracker &m_tracker;
  NoteStore &m_notes;
  const Clock &m_clock;
  std::optional<TaskList> m_list;
  TaskItemCache m_cache;
  // The store counts the last list was built at.
  struct BuildPoint {
    quint64 noteChanges = 0;
    qint64 entriesRevision = 0;
    qint64 docMarks = -1;
  };
  std::optional<BuildPoint> m_lastBuild;
  std::function<bool(const TaskItem &)> m_isWaiting;
  qint64 m_waitingSerial = 0;
  qint64 m_listSerial = 0;
  // The last visible items asked for: the screens ask several times for one list.
  struct VisibleItems {
    qint64 listSerial = -1;
    qint64 waitingSerial = -1;
    std::optional<QString> noteId;
    TaskItems items;
  };
  VisibleItems m_visible;
  std::optional<TaskItem> m_scanAfter;
  std::optional<qint64> m_newSince;
  std::optional<QString> m_justDoneId;
  std::optional<QDate> m_endOfDayHandledDay;
  std::optional<TaskRevealRequest> m_revealRequest;
  int m_revealCount = 0;
  bool m_disposed = false;
};

}  // namespace tuvo
