#pragma once

// What the Tasks screen shows, worked out without drawing anything.

#include "tasks/task_list.h"
#include "tasks/up_next.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace tuvo {

// The list's column: at most 680 wide, 24 from each side while there is room, both lengths at
// the window's zoom.
struct TaskContentColumn {
  double width = 0;
  double inset = 0;
};
[[nodiscard]] TaskContentColumn taskContentColumn(double areaWidth, double zoom = 1);

// The details sheet stands beside the list while the pane holds both at their narrowest, the
// list at `kTaskListNarrowest` (where its add row and cards still fit), both before the
// window's zoom; a narrower pane shows the sheet over the whole pane instead.
enum class TaskDetailsPlacement { beside, covering };
inline constexpr double kTaskListNarrowest = 200;
[[nodiscard]] TaskDetailsPlacement taskDetailsPlacement(double paneWidth, double sheetWidth, double zoom = 1);

enum class TaskSection { upNext, rest, done };
// A task ticked or unticked from a row keeps its place in its section while it is here.
using TaskPinnedPositions = QHash<QString, std::pair<TaskSection, int>>;

struct TaskSectionEntry {
  TaskItem item;
  int index = 0;
};
// The section's items with the pinned ones put back at their places; tasks that the top card
// shows and tasks that are gone are left out.
[[nodiscard]] QList<TaskSectionEntry> taskSectionEntries(const QList<TaskItem> &items, TaskSection section,
                                                         const TaskPinnedPositions &pinned, const TaskList &list,
                                                         const QSet<QString> &topCardIds);
// The ids of the tasks the top card shows.
[[nodiscard]] QSet<QString> taskTopCardIds(const UpNextState &state);

// The tasks of the note (all notes without one) finished at or after `today`, earliest first.
[[nodiscard]] QList<TaskItem> tasksDoneToday(const TaskList &list, const std::optional<QString> &noteId,
                                             const QDateTime &today);
// The notes a new task may go to, in order of first appearance, without the tasks note.
[[nodiscard]] QList<Note> taskAddCandidateNotes(const TaskList &list, const std::function<bool(const Note &)> &canEdit);

// "Today", "Yesterday · Monday, 9 Mar" or "Tuesday, 4 Mar", with the year only for another year.
[[nodiscard]] QString doneDayLabel(QDate day, QDate today);
struct DoneDayGroup {
  QDate day;
  QList<TaskItem> items;
};
// The done list (latest first) grouped by the local day each was finished, in list order.
[[nodiscard]] QList<DoneDayGroup> doneDayGroups(const QList<TaskItem> &done);

// Whether the header offers "Choose again" for this state of Up next.
[[nodiscard]] bool chooseAgainOffered(const UpNextView &view);
// "3 of 5 done today".
[[nodiscard]] QString tasksDoneTodayText(int finished, int total);
// "Today" for no note, a gone note or the tasks note; else the note's label.
[[nodiscard]] QString tasksBandTitleText(const TaskFilter &filter, const TaskList &list,
                                         const std::function<std::optional<Note>(const QString &)> &findNote,
                                         const std::function<QString(const Note &)> &labelOf);
// "tasks-filter-all", "-done", "-no-note" or "-" and the note id.
[[nodiscard]] QString taskFilterRowKey(const TaskFilterChoice &choice);
[[nodiscard]] bool taskFilterRowSelected(const TaskFilterChoice &choice, const TaskFilter &active);

// The add field's note chip: 40 % of the row, at most 200 at the window's zoom.
[[nodiscard]] double taskAddChipMaxWidth(double rowWidth, double zoom = 1);

struct RemoveTaskTexts {
  QString title;
  QString text;
  QString removed;  // the snack bar's text
};
[[nodiscard]] RemoveTaskTexts removeTaskTexts(bool editable, const QString &noteLabel);

// One step of the list's selection by arrow: clamped at both ends.
[[nodiscard]] int taskSelectionStep(int index, int delta, int count);

}  // namespace tuvo
