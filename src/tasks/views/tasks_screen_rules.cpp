/*
 * Works out the Tasks screen's layout numbers, list contents and wording as free functions that
 * draw nothing and keep no state. Each result follows from the arguments, so callers pass in the
 * zoom, the current day and the lookups for notes and labels. Some results feed others: the ids
 * from taskTopCardIds are meant for taskSectionEntries, which leaves those tasks out of the pinned
 * rows.
 */
#include "tasks/views/tasks_screen_rules.h"

#include <QLocale>

#include <algorithm>

namespace tuvo {

// An area of 1000 at zoom 1 leaves 952, capped to 680 with an inset of 160. An area of 47 is
// narrower than both margins, so the width stops at 0 and the inset is 23.5.
TaskContentColumn taskContentColumn(double areaWidth, double zoom) {
  const double width = std::clamp(areaWidth - 48 * zoom, 0.0, 680 * zoom);
  return {width, std::max(0.0, (areaWidth - width) / 2)};
}

// With a sheet of 300 the edge is 500 at zoom 1 and 625 at 1.25; a pane exactly at the edge still
// gets both side by side.
TaskDetailsPlacement taskDetailsPlacement(double paneWidth, double sheetWidth, double zoom) {
  return paneWidth >= (kTaskListNarrowest + sheetWidth) * zoom ? TaskDetailsPlacement::beside
                                                               : TaskDetailsPlacement::covering;
}

QList<TaskSectionEntry> taskSectionEntries(const QList<TaskItem> &items, TaskSection section,
                                           const TaskPinnedPositions &pinned, const TaskList &list,
                                           const QSet<QString> &topCardIds) {
  QList<TaskItem> out;
  // A task pinned in any section is dropped here, not only one pinned in this section, so it
  // cannot show up in two sections at once.
  for (const TaskItem &item : items)
    if (!pinned.contains(item.id())) out.append(item);
  QList<std::pair<int, QString>> places;
  for (auto it = pinned.cbegin(); it != pinned.cend(); ++it)
    if (it.value().first == section) places.append({it.value().second, it.key()});
  // Places go in from lowest to highest, so a later insert does not push an earlier one off its
  // index. Sorting on the pair also settles equal places by id, as a QHash has no fixed order.
  std::sort(places.begin(), places.end());
  for (const auto &[index, id] : places) {
    if (topCardIds.contains(id)) continue;
    const std::optional<TaskItem> item = list.itemById(id);
    if (!item) continue;
    // A place beyond the end is cut to the end: place 9 in a list of two inserts at 2.
    out.insert(std::min<qsizetype>(index, out.size()), *item);
  }
  QList<TaskSectionEntry> entries;
  entries.reserve(out.size());
  // Indexes are numbered afresh from the final order, so they can differ from the pinned places.
  for (qsizetype i = 0; i < out.size(); ++i) entries.append({out[i], int(i)});
  return entries;
}

QSet<QString> taskTopCardIds(const UpNextState &state) {
  QSet<QString> ids;
  // States other than these three show no task, and the set stays empty.
  if (const auto *pair = std::get_if<UpNextPair>(&state)) {
    ids.insert(pair->champion.id());
    ids.insert(pair->challenger.id());
  } else if (const auto *decided = std::get_if<UpNextDecided>(&state)) {
    ids.insert(decided->item.id());
  } else if (const auto *end = std::get_if<UpNextEndOfDay>(&state)) {
    for (const TaskItem &item : end->items) ids.insert(item.id());
  }
  return ids;
}

QList<TaskItem> tasksDoneToday(const TaskList &list, const std::optional<QString> &noteId, const QDateTime &today) {
  const qint64 since = today.toMSecsSinceEpoch();
  QList<TaskItem> out;
  for (const TaskItem &item : list.done) {
    if (noteId && item.note->id != *noteId) continue;
    // Only items with a finish time get into the list, which the sort below relies on when it
    // dereferences that time.
    if (item.entry.doneAt.v && *item.entry.doneAt.v >= since) out.append(item);
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const TaskItem &a, const TaskItem &b) { return *a.entry.doneAt.v < *b.entry.doneAt.v; });
  return out;
}

QList<Note> taskAddCandidateNotes(const TaskList &list, const std::function<bool(const Note &)> &canEdit) {
  QList<Note> out;
  QSet<QString> seen;
  // Marking the tasks note as already seen is what keeps it out of the result.
  if (list.tasksNote) seen.insert((*list.tasksNote)->id);
  const auto take = [&](const QList<TaskItem> &items) {
    for (const TaskItem &item : items) {
      if (seen.contains(item.note->id) || !canEdit(item.note)) continue;
      seen.insert(item.note->id);
      out.append(item.note);
    }
  };
  // Open tasks go first, so notes that have only done tasks come after those with open ones.
  take(list.open);
  take(list.done);
  return out;
}

QString doneDayLabel(QDate day, QDate today) {
  const qint64 d = day.daysTo(today);
  // A day after today, as when the clock was set back, gives a negative distance and also reads
  // "Today".
  if (d < 1) return QStringLiteral("Today");
  const QLocale english(QLocale::English);
  QString text = english.dayName(day.dayOfWeek(), QLocale::LongFormat) + QStringLiteral(", ") +
                 QString::number(day.day()) + u' ' + english.monthName(day.month(), QLocale::ShortFormat);
  if (day.year() != today.year()) text += u' ' + QString::number(day.year());
  if (d == 1) return QStringLiteral("Yesterday · ") + text;
  return text;
}

QList<DoneDayGroup> doneDayGroups(const QList<TaskItem> &done) {
  QList<DoneDayGroup> groups;
  // Maps a day to its index in groups. An index stays valid when append moves the list's storage,
  // where a pointer might not.
  QHash<QDate, qsizetype> at;
  for (const TaskItem &item : done) {
    // An item without a finish time counts as finished at the epoch and lands in that day's group.
    const QDate day = QDateTime::fromMSecsSinceEpoch(item.entry.doneAt.v.value_or(0)).date();
    const auto it = at.constFind(day);
    if (it == at.cend()) {
      at.insert(day, groups.size());
      groups.append({day, {item}});
    } else {
      groups[*it].items.append(item);
    }
  }
  return groups;
}

bool chooseAgainOffered(const UpNextView &view) {
  if (const auto *pair = std::get_if<UpNextPair>(&view.state)) return pair->championPicked;
  // A decided card offers it if its task is picked or Do now, or if Up next holds anything; a card
  // decided by order alone has nothing to undo.
  if (const auto *decided = std::get_if<UpNextDecided>(&view.state))
    return decided->item.isPicked() || decided->item.isDoNow() || !view.upNext.isEmpty();
  return false;
}

QString tasksDoneTodayText(int finished, int total) {
  return QStringLiteral("%1 of %2 done today").arg(finished).arg(total);
}

QString tasksBandTitleText(const TaskFilter &filter, const TaskList &list,
                           const std::function<std::optional<Note>(const QString &)> &findNote,
                           const std::function<QString(const Note &)> &labelOf) {
  const QString today = QStringLiteral("Today");
  if (!filter.noteId) return today;
  if (list.tasksNote && (*list.tasksNote)->id == *filter.noteId) return today;
  // An empty findNote counts as a note that was not found.
  const std::optional<Note> note = findNote ? findNote(*filter.noteId) : std::nullopt;
  if (!note) return today;
  return labelOf ? labelOf(*note) : note->displayTitle();
}

QString taskFilterRowKey(const TaskFilterChoice &choice) {
  const QString prefix = QStringLiteral("tasks-filter-");
  // The order matters: "no note" wins over a set note id, and a note id wins over the done flag.
  if (choice.isNoNote) return prefix + QStringLiteral("no-note");
  if (choice.filter.noteId) return prefix + *choice.filter.noteId;
  return prefix + (choice.filter.done ? QStringLiteral("done") : QStringLiteral("all"));
}

bool taskFilterRowSelected(const TaskFilterChoice &choice, const TaskFilter &active) {
  return active.noteId == choice.filter.noteId && active.done == choice.filter.done;
}

double taskAddChipMaxWidth(double rowWidth, double zoom) {
  return std::min(0.4 * std::max(0.0, rowWidth), 200 * zoom);
}

RemoveTaskTexts removeTaskTexts(bool editable, const QString &noteLabel) {
  const QString quoted = QStringLiteral("“") + noteLabel + QStringLiteral("”");
  if (editable)
    return {QStringLiteral("Remove this task?"),
            QStringLiteral("Its line comes out of ") + quoted + QStringLiteral(". You can undo this."),
            QStringLiteral("Task removed")};
  return {QStringLiteral("Remove this task from your list?"),
          QStringLiteral("It stays in ") + quoted +
              QStringLiteral(" for you and everyone it’s shared with. You can undo this."),
          QStringLiteral("Removed from your list")};
}

int taskSelectionStep(int index, int delta, int count) {
  // Needed before the clamp, whose upper bound would be -1 for an empty list, below its lower
  // bound of 0.
  if (count <= 0) return 0;
  return std::clamp(index + delta, 0, count - 1);
}

}  // namespace tuvo
