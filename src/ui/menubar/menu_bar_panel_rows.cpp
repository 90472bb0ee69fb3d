/*
 * Turns the notes and tasks into the short row lists of the panel and formats the age of a note.
 * The note rows are computed afresh from their arguments on each call. The task rows depend on
 * state that PanelTaskOrder keeps between calls, so rows hold their place while tasks change.
 */
#include "ui/menubar/menu_bar_panel_rows.h"

#include "ui/days/day_texts.h"

#include <algorithm>

namespace tuvo {

QList<PanelNoteRow> panelNoteRows(QList<Note> visible, const QStringList &pinnedIds,
                                  const std::function<bool(const Note &)> &keep) {
  std::stable_sort(visible.begin(), visible.end(),
                   [](const Note &a, const Note &b) { return b->updatedAt < a->updatedAt; });
  QList<Note> kept;
  for (const Note &n : visible)
    if (!keep || keep(n)) kept.append(n);
  QList<PanelNoteRow> out;
  const auto rowOf = [](const Note &n, bool pinned) {
    return PanelNoteRow{pinned, n->id, n.displayTitle(), n->updatedAt, n->drawing.has_value()};
  };
  // Pinned rows come in order of last change, not in the order of `pinnedIds`. With five pinned
  // notes, the newest three are listed as pinned; the other two compete by age in the second loop
  // and get `pinned` false.
  QStringList listed;
  for (const Note &n : kept) {
    if (out.size() >= kPanelPinnedRows) break;
    if (!pinnedIds.contains(n->id)) continue;
    out.append(rowOf(n, true));
    listed.append(n->id);
  }
  for (const Note &n : kept) {
    if (out.size() >= kPanelNoteRows) break;
    if (!listed.contains(n->id)) out.append(rowOf(n, false));
  }
  return out;
}

// Times under a minute old or in the future give "1m". At 01:00, a time of 00:20 gives "40m",
// while 23:00 the evening before is 120 minutes old but lies before midnight, so it gets the day
// label.
QString panelRelativeTime(const QDateTime &at, const QDateTime &now) {
  const qint64 minutes = at.secsTo(now) / 60;
  if (minutes < 60) return QString::number(std::max<qint64>(minutes, 1)) + u'm';
  if (at >= now.date().startOfDay(now.timeZone())) return QString::number(minutes / 60) + u'h';
  return formatDayLabel(at, now);
}

PanelTaskRows PanelTaskOrder::build(const TaskList &list, const QDateTime &midnight) {
  if (!m_order) {
    QStringList order;
    for (const TaskItem &i : list.open)
      if (i.isDoNow()) order.append(i.id());
    for (const TaskItem &i : list.open)
      if (!i.isDoNow()) order.append(i.id());
    m_order = order;
  }
  for (const TaskItem &i : list.open)
    if (!m_order->contains(i.id())) m_order->append(i.id());
  // An empty string records that there was no such task at first use, which differs from not
  // having looked yet; a task marked later does not take the slot.
  if (!m_doNowId) {
    const auto first = std::find_if(list.open.begin(), list.open.end(), [](const TaskItem &i) { return i.isDoNow(); });
    m_doNowId = first == list.open.end() ? QString() : first->id();
  }
  PanelTaskRows out;
  out.doNowId = *m_doNowId;
  int others = 0;
  for (const QString &id : *m_order) {
    const std::optional<TaskItem> item = list.itemById(id);
    if (!item) continue;
    if (id != out.doNowId) {
      if (others == kOtherRows) break;
      ++others;
    }
    out.rows.append(*item);
  }
  // Ticked rows are not open, so they must not count as shown: 10 open tasks and 7 rows, one of
  // them ticked, leave 10 - 6 = 4 more.
  const auto unticked = std::count_if(out.rows.begin(), out.rows.end(), [](const TaskItem &i) { return !i.line.checked; });
  out.moreCount = std::max(0, int(list.open.size() - unticked));
  out.doneToday = list.doneCountSince(midnight, std::nullopt);
  out.total = out.doneToday + int(list.open.size());
  return out;
}

void PanelTaskOrder::append(const QString &taskId) {
  if (m_order && !m_order->contains(taskId)) m_order->append(taskId);
}

}  // namespace tuvo
