/*
 * Words dates and note counts for the day views, choosing between a relative name, a weekday and a
 * short date by the distance from today. Today comes from the caller, as a date or a flag; no
 * clock is read here.
 */
#include "ui/days/day_labels.h"

using namespace Qt::StringLiterals;

namespace tuvo {

QString formatShortDate(QDate day, QDate today) {
  QString out = shortDayLabel(day) + u' ' + shortMonthName(day.month());
  if (day.year() != today.year()) out += u' ' + QString::number(day.year());
  return out;
}

QString noteCountText(int count) {
  if (count == 0) return QStringLiteral("No notes");
  if (count == 1) return QStringLiteral("1 note");
  return QString::number(count) + u" notes"_s;
}

QString daySemanticLabel(QDate day, int count, bool isToday) {
  QStringList parts;
  if (isToday) parts << QStringLiteral("Today");
  parts << longDayLabel(day) << noteCountText(count);
  return parts.join(u", "_s);
}

std::pair<QString, std::optional<QString>> dayLabel(QDate day, QDate today) {
  // Positive for past days. Future days match none of the three branches below, so tomorrow gets
  // the short date.
  const qint64 d = day.daysTo(today);
  if (d == 0) return {QStringLiteral("Today"), formatShortDate(day, today)};
  if (d == 1) return {QStringLiteral("Yesterday"), shortDayLabel(day)};
  if (d >= 2 && d <= 6) return {shortDayLabel(day), std::nullopt};
  return {formatShortDate(day, today), std::nullopt};
}

QString monthRangeLabel(const QList<QDate> &days, QDate today, bool longNames) {
  const auto name = [longNames](int month) { return longNames ? longMonthName(month) : shortMonthName(month); };
  if (days.isEmpty()) return name(today.month());
  const QDate first = days.first();
  const QDate last = days.last();
  // Just the two ends are read, so the days must be in order. Comparing years keeps January 2026
  // to January 2027 a range.
  if (first.month() != last.month() || first.year() != last.year())
    return name(first.month()) + (longNames ? QStringLiteral(" to ") : QStringLiteral("–")) + name(last.month());
  return name(last.month());
}

}  // namespace tuvo
