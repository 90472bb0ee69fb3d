/*
 * Turns one recap period into what its sheet needs: the periods to switch between, the texts above
 * them and the place of the popover. These are free functions that keep no state and take today as
 * an argument, so equal arguments bring equal answers. The subtitle builds on the range text, and
 * both ask the period itself for its last day.
 */
#include "ai/recaps/recap_sheet_layout.h"

#include "core/time/date_names.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tuvo {

QList<RecapPeriod> recapSheetChoices(const RecapPeriod &opened, QDate today, Qt::DayOfWeek weekStart) {
  const QDate reference = opened.contains(today) ? today : opened.last();
  const Qt::DayOfWeek start =
      opened.kind == RecapKind::week ? Qt::DayOfWeek(opened.first.dayOfWeek()) : weekStart;
  QList<RecapPeriod> out;
  for (const RecapKind kind :
       {RecapKind::day, RecapKind::week, RecapKind::month, RecapKind::year}) {
    out.append(opened.kind == kind ? opened : RecapPeriod::containing(reference, kind, start));
  }
  return out;
}

QString recapSheetTitle(const RecapPeriod &chosen) { return chosen.label() + u" recap"_s; }

QString recapRangeText(const RecapPeriod &period) {
  const QDate first = period.first;
  if (period.kind == RecapKind::day) return longDayLabel(first);
  const QDate last = period.last();
  QString out = QString::number(first.day());
  // The month joins the first day only when the two ends differ in it: 8 to 14 February names it
  // once, 29 December to 4 January twice.
  if (first.month() != last.month() || first.year() != last.year()) out += u' ' + monthName(first);
  return out + u" to "_s + QString::number(last.day()) + u' ' + monthName(last);
}

QString recapSheetSubtitle(const RecapPeriod &chosen, QDate today) {
  const QString range = recapRangeText(chosen);
  if (chosen.contains(today)) {
    QString sofar;
    switch (chosen.kind) {
      case RecapKind::day: sofar = u"Today so far"_s; break;
      case RecapKind::week: sofar = u"This week so far"_s; break;
      case RecapKind::month: sofar = u"This month so far"_s; break;
      case RecapKind::year: sofar = u"This year so far"_s; break;
    }
    return sofar + u" · "_s + range;
  }
  // An invalid today would give an invalid day before it, which equals an invalid first day, hence
  // the check.
  if (chosen.kind == RecapKind::day && today.isValid() && chosen.first == today.addDays(-1))
    return u"Yesterday · "_s + range;
  return range;
}

QPointF recapPopoverPosition(const QRectF &anchor, QSizeF overlay, QSizeF popover) {
  const double w = popover.width();
  const double h = popover.height();
  double x = anchor.right() + 8;
  if (x + w > overlay.width() - 12) x = anchor.left() - 8 - w;
  // An overlay of 200 and a popover of 300 would give -112 here. The floor of 12 keeps the upper
  // bound from falling below the lower, which std::clamp does not allow.
  const double maxY = std::max(12.0, overlay.height() - 12 - h);
  const double y = std::clamp(anchor.top() - 24, 12.0, maxY);
  x = std::clamp(x, 12.0, std::max(overlay.width() - w, 12.0));
  return {x, y};
}

}  // namespace tuvo
