/*
 * Does the date arithmetic for a month calendar: a grid padded with blanks to whole weeks, month
 * steps, labels and the look of a day cell. The functions keep no state; monthGrid fills the
 * counts and day list that dayAt reads.
 */
#include "ui/days/month_grid.h"

#include "ui/days/day_labels.h"

using namespace Qt::StringLiterals;

namespace tuvo {

std::optional<QDate> MonthGrid::dayAt(int cell) const {
  const int i = cell - leadingBlanks;
  if (i < 0 || i >= days.size()) return std::nullopt;
  return days[i];
}

MonthGrid monthGrid(QDate anyDayOfMonth, int firstWeekday) {
  MonthGrid g;
  g.firstDay = QDate(anyDayOfMonth.year(), anyDayOfMonth.month(), 1);
  // dayOfWeek runs from 1 to 7, so the difference can be negative; adding 7 keeps the result in 0
  // to 6. August 2026 starts on Saturday: 6 - 7 gives 6 blanks.
  g.leadingBlanks = ((g.firstDay.dayOfWeek() - firstWeekday) % 7 + 7) % 7;
  for (QDate d = g.firstDay; d.month() == g.firstDay.month(); d = d.addDays(1)) g.days.append(d);
  const int filled = g.leadingBlanks + int(g.days.size());
  // The outer remainder turns 7 into 0, so a full last week gets no extra row.
  g.trailingBlanks = (7 - filled % 7) % 7;
  return g;
}

QDate stepMonth(QDate month, int k) {
  const QDate first(month.year(), month.month(), 1);
  return first.addMonths(k);
}

QString monthTitle(QDate month) {
  return longMonthName(month.month()) + u' ' + QString::number(month.year());
}

QList<QString> weekdayLetters(int firstWeekday) {
  static const QList<QString> kLetters{QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("T"), QStringLiteral("W"), QStringLiteral("T"), QStringLiteral("F"), QStringLiteral("S")};
  QList<QString> out;
  for (int j = 0; j < 7; ++j) out.append(kLetters[((j + firstWeekday) % 7 + 7) % 7]);
  return out;
}

QString calendarDayKey(QDate day) {
  return QStringLiteral("day-month-%1-%2-%3").arg(day.year()).arg(day.month()).arg(day.day());
}

CalendarDayLook calendarDayLook(QDate day, QDate today, QDate selected, int noteCount) {
  if (day == selected) return CalendarDayLook::selected;
  if (day == today) return CalendarDayLook::today;
  if (noteCount <= 0) return CalendarDayLook::empty;
  return CalendarDayLook::withNotes;
}

}  // namespace tuvo
