#pragma once

#include "core/time/instant.h"
#include "model/note.h"
#include "tasks/task_list.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tuvo {

// One row of the panel's Notes tab.
struct PanelNoteRow {
  bool pinned = false;  // listed under "Pinned" (one of the first three pinned notes)
  QString id;
  QString title;
  Instant updatedAt;
  bool drawing = false;
  friend bool operator==(const PanelNoteRow &, const PanelNoteRow &) = default;
};

// Up to three pinned notes, then the most recently changed others, eight rows in all.
// `visible`: the notes that are neither archived, hidden nor trashed; `keep` leaves out the
// tasks note that holds only tasks.
inline constexpr int kPanelPinnedRows = 3;
inline constexpr int kPanelNoteRows = 8;
[[nodiscard]] QList<PanelNoteRow> panelNoteRows(QList<Note> visible, const QStringList &pinnedIds,
                                                const std::function<bool(const Note &)> &keep);

// "1m" … "59m", then hours while on the same day, then the relative day label. Both times in
// the person's zone.
[[nodiscard]] QString panelRelativeTime(const QDateTime &at, const QDateTime &now);

// What the Tasks tab lists. The order and the Do now task are fixed at their first use and
// kept while the panel shows, so a task ticked here stays in place, struck through.
struct PanelTaskRows {
  QList<TaskItem> rows;
  QString doNowId;    // empty when there is no Do now task
  int moreCount = 0;  // open tasks beyond the unticked rows; the "All tasks" row shows when > 0
  int doneToday = 0;
  int total = 0;  // doneToday plus the open tasks
};

class PanelTaskOrder {
public:
  static constexpr int kOtherRows = 6;

  [[nodiscard]] PanelTaskRows build(const TaskList &list, const QDateTime &midnight);
  // A task added from the capture field goes last at once, when the order was made.
  void append(const QString &taskId);
  [[nodiscard]] bool hasOrder() const { return m_order.has_value(); }

private:
  std::optional<QStringList> m_order;
  std::optional<QString> m_doNowId;
};

}  // namespace tuvo
