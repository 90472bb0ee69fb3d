/*
 * Decides which tabs fit a given width, working only on numbers and ids so that no real font or
 * widget is needed. It first adds up the width of all tabs; only if that is too much does it
 * reserve room for the "more" pill and hide tabs one by one.
 */
#include "ui/home/note_tab_layout.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace tuvo {

QString noteTabsMoreLabel(qsizetype count) { return QString::number(count) + QStringLiteral(" more"); }

QString compactKeyLabel(const QString &label) {
  QString out = label;
  out.replace(QStringLiteral(" + "), QStringLiteral("+"));
  return out;
}

NoteTabLayout layoutNoteTabs(const QList<NoteTabItem> &items, const std::optional<QString> &activeId,
                             const QStringList &recentIds, double stripWidth, const NoteTabMeasure &measureTitle,
                             const NoteTabMeasure &measureMore) {
  using M = NoteTabMetrics;
  NoteTabLayout out;
  QList<NoteTabShown> all;
  all.reserve(items.size());
  QHash<QString, qsizetype> indexOf;
  double needed = 0;
  for (const NoteTabItem &item : items) {
    const double title = measureTitle ? measureTitle(item.title) : 0;
    NoteTabShown shown{item.id, std::clamp(title, 0.0, M::kTitleMax), title > M::kTitleMax};
    indexOf.insert(item.id, all.size());
    needed += shown.tabWidth();
    all.append(shown);
  }
  // Gaps lie only between tabs: two tabs of 158 need 318.
  if (!all.isEmpty()) needed += M::kGap * double(all.size() - 1);
  const double available = stripWidth - M::kSidePaddings - M::kNewTabReserve;
  if (needed <= available) {
    out.shown = all;
    return out;
  }
  // The label counts all items, so its width is known before it is settled how many get hidden.
  out.moreLabelWidth = measureMore ? measureMore(noteTabsMoreLabel(items.size())) : 0;
  const double reserve = out.moreLabelWidth + M::kMoreChrome + M::kGap;

  // Least recently used first: unpinned, then pinned. Tabs missing from the recency list
  // (should not happen) count as least recent.
  QStringList order;
  QSet<QString> inRecent;
  for (auto it = recentIds.crbegin(); it != recentIds.crend(); ++it) {
    if (indexOf.contains(*it) && !inRecent.contains(*it)) {
      inRecent.insert(*it);
      order.append(*it);
    }
  }
  for (const NoteTabItem &item : items) {
    // Prepending puts the last unlisted tab of the strip at the very front, so it is the first of
    // them to leave.
    if (!inRecent.contains(item.id)) order.prepend(item.id);
  }
  QStringList candidates;
  for (const QString &id : std::as_const(order)) {
    if (!items[indexOf.value(id)].pinned.value_or(false)) candidates.append(id);
  }
  for (const QString &id : std::as_const(order)) {
    if (items[indexOf.value(id)].pinned.value_or(false)) candidates.append(id);
  }

  QList<bool> hidden(all.size(), false);
  qsizetype shownCount = all.size();
  double shownWidth = needed;  // tab widths plus gaps
  // With five tabs of 158, needed is 798. If 732 is available and the reserve is 94, hiding one
  // tab leaves 638 + 94 = 732, which just fits, and the loop stops.
  for (const QString &id : std::as_const(candidates)) {
    if (shownCount <= 1) break;
    if (shownWidth + reserve <= available) break;
    if (activeId && *activeId == id) continue;
    const qsizetype i = indexOf.value(id);
    hidden[i] = true;
    --shownCount;
    shownWidth -= all[i].tabWidth() + M::kGap;
  }
  // Tabs were marked in order of use; walking by index restores strip order in both lists.
  for (qsizetype i = 0; i < all.size(); ++i) {
    if (hidden[i]) out.hidden.append(items[i]);
    else out.shown.append(all[i]);
  }
  return out;
}

}  // namespace tuvo
