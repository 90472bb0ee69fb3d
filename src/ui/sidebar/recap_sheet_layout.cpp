/*
 * Works out the texts, the selectable periods and the popover position of the recap sheet. A
 * period is stored as a kind and a first day; recapPeriodLast derives its end, and the containment
 * test, the range text and the choices build on that. The caller passes in today's date, so
 * nothing here reads the clock.
 */
#include "ui/sidebar/recap_sheet_layout.h"

#include <QLocale>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

QString fullMonthOf(QDate day) { return QLocale(QLocale::English).standaloneMonthName(day.month()); }

}  // namespace

// The last day is inclusive, so a week ends 6 days after its first. daysInMonth handles leap
// years.
QDate recapPeriodLast(const RecapPeriod &period) {
  const QDate first = period.first;
  switch (period.kind) {
    case RecapPeriodKind::day: return first;
    case RecapPeriodKind::week: return first.addDays(6);
    case RecapPeriodKind::month: return QDate(first.year(), first.month(), first.daysInMonth());
    case RecapPeriodKind::year: return QDate(first.year(), 12, 31);
  }
  return first;
}

bool recapPeriodContains(const RecapPeriod &period, QDate day) {
  // An invalid day is refused first, because it would still take part in the comparisons.
  return day.isValid() && period.first <= day && day <= recapPeriodLast(period);
}

RecapPeriod recapPeriodContaining(QDate day, RecapPeriodKind kind, Qt::DayOfWeek weekStart) {
  switch (kind) {
    case RecapPeriodKind::day: return {kind, day};
    // Steps back to the latest week start on or before the day. Adding 7 keeps the remainder from
    // being negative: with weeks starting on Sunday (7), a Monday (1) gives (1 - 7 + 7) % 7 = 1
    // day back, and a Sunday gives 0.
    case RecapPeriodKind::week: return {kind, day.addDays(-((day.dayOfWeek() - int(weekStart) + 7) % 7))};
    case RecapPeriodKind::month: return {kind, QDate(day.year(), day.month(), 1)};
    case RecapPeriodKind::year: return {kind, QDate(day.year(), 1, 1)};
  }
  return {kind, day};
}

QList<RecapPeriod> recapSheetChoices(const RecapPeriod &opened, QDate today, Qt::DayOfWeek weekStart) {
  // The other kinds are built around today if the opened period holds it, otherwise around its
  // last day. March 2025 opened in June offers the day 31 March, the week around it and the year
  // 2025.
  const QDate reference = recapPeriodContains(opened, today) ? today : recapPeriodLast(opened);
  // An opened week keeps its own first weekday, even if the current setting differs.
  const Qt::DayOfWeek start =
      opened.kind == RecapPeriodKind::week ? Qt::DayOfWeek(opened.first.dayOfWeek()) : weekStart;
  QList<RecapPeriod> out;
  for (const RecapPeriodKind kind :
       {RecapPeriodKind::day, RecapPeriodKind::week, RecapPeriodKind::month, RecapPeriodKind::year}) {
    // The opened period is passed through unchanged, so it is found among the choices by equality.
    out.append(opened.kind == kind ? opened : recapPeriodContaining(reference, kind, start));
  }
  return out;
}

QString recapSheetTitle(const RecapPeriod &chosen) { return recapPeriodLabel(chosen) + u" recap"_s; }

QString recapRangeText(const RecapPeriod &period) {
  const QLocale english(QLocale::English);
  const QDate first = period.first;
  if (period.kind == RecapPeriodKind::day)
    return english.standaloneDayName(first.dayOfWeek()) + u", "_s + QString::number(first.day()) + u' ' +
           fullMonthOf(first);
  const QDate last = recapPeriodLast(period);
  QString out = QString::number(first.day());
  // The first month is named only if the period ends in another: "7 to 13 April", but "28 April to
  // 4 May".
  if (first.month() != last.month() || first.year() != last.year()) out += u' ' + fullMonthOf(first);
  return out + u" to "_s + QString::number(last.day()) + u' ' + fullMonthOf(last);
}

QString recapSheetSubtitle(const RecapPeriod &chosen, QDate today) {
  const QString range = recapRangeText(chosen);
  // Tested before the Yesterday case, so a period that holds today always reads "so far".
  if (recapPeriodContains(chosen, today)) {
    QString sofar;
    switch (chosen.kind) {
      case RecapPeriodKind::day: sofar = u"Today so far"_s; break;
      case RecapPeriodKind::week: sofar = u"This week so far"_s; break;
      case RecapPeriodKind::month: sofar = u"This month so far"_s; break;
      case RecapPeriodKind::year: sofar = u"This year so far"_s; break;
    }
    return sofar + u" · "_s + range;
  }
  // Without the validity check, an invalid today would equal an invalid first day and read as
  // Yesterday.
  if (chosen.kind == RecapPeriodKind::day && today.isValid() && chosen.first == today.addDays(-1))
    return u"Yesterday · "_s + range;
  return range;
}

QPointF recapPopoverPosition(const QRectF &anchor, QSizeF overlay, QSizeF popover) {
  const double w = popover.width();
  const double h = popover.height();
  double x = anchor.right() + 8;
  // Flips to the anchor's left when the right side would break the 12 px margin. In an 800 wide
  // overlay, a 300 wide popover beside an anchor from 580 to 600 would end at 908, so it starts at
  // 272.
  if (x + w > overlay.width() - 12) x = anchor.left() - 8 - w;
  // The lower limit of 12 keeps the clamp's bounds in order when the popover is taller than the
  // overlay; std::clamp is undefined otherwise.
  const double maxY = std::max(12.0, overlay.height() - 12 - h);
  const double y = std::clamp(anchor.top() - 24, 12.0, maxY);
  x = std::clamp(x, 12.0, std::max(overlay.width() - w, 12.0));
  return {x, y};
}

}  // namespace tuvo
