/*
 * Computes the store's new tag order after a drag among the shown rows, and words a tag's note
 * count.
 */
#include "ui/sidebar/tag_settings_model.h"

#include <QSet>

#include <algorithm>

namespace tuvo {

QStringList tagOrderAfterMove(const QStringList &storeOrder, const QStringList &shownIds, int from, int to) {
  if (from < 0 || from >= shownIds.size()) return storeOrder;
  QStringList moved = shownIds;
  const QString id = moved.takeAt(from);
  // `to` counts after the row was taken out, so the end is a valid target.
  moved.insert(std::clamp(to, 0, int(moved.size())), id);
  const QSet<QString> shown(shownIds.cbegin(), shownIds.cend());
  QStringList out;
  out.reserve(storeOrder.size());
  qsizetype next = 0;
  for (const QString &tagId : storeOrder) {
    // With store order A, b, C, D and A, C, D shown, moving 0 to 2 gives C, b, D, A.
    if (shown.contains(tagId) && next < moved.size()) out.append(moved[next++]);
    else out.append(tagId);
  }
  return out;
}

QString tagNoteCountText(int count) {
  return count == 1 ? QStringLiteral("1 note") : QString::number(count) + QStringLiteral(" notes");
}

}  // namespace tuvo
