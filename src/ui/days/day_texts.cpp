/*
 * Builds the wording for day titles, the message after opening a day's notes, and the change dates
 * of notes. Every function measures the distance in whole calendar days with daysBetween and picks
 * its form from that, so 23:59 and 00:01 the next day are a day apart. The forms differ in how
 * they treat future days and yesterday, so they cannot stand in for one another.
 */
#include "ui/days/day_texts.h"

#include "core/text/formatters.h"
#include "ui/days/day_labels.h"

namespace tuvo {

namespace {

QString weekday(QDate day) { return shortWeekdayName(day.dayOfWeek()); }

QString dayAndMonth(QDate day, int currentYear) {
  QString out = QStringLiteral("%1 %2").arg(day.day()).arg(shortMonthName(day.month()));
  if (day.year() != currentYear) out += QLatin1Char(' ') + QString::number(day.year());
  return out;
}

}  // namespace

// Positive when a is the earlier day, so past days come out positive when b is today.
qint64 daysBetween(QDate a, QDate b) { return a.daysTo(b); }

QString formatDayTitle(QDate day, QDate today) {
  const qint64 d = daysBetween(day, today);
  if (d == 0) return QStringLiteral("Today");
  if (d == 1) return QStringLiteral("Yesterday");
  if (d == -1) return QStringLiteral("Tomorrow");
  if (d >= -6 && d <= 6) return shortDayLabel(day);
  return dayAndMonth(day, today.year());
}

QString dayOpenedMessage(QDate day, QDate today, qsizetype notes, qsizetype tabs) {
  const QString title = formatDayTitle(day, today);
  // Matches the three days that formatDayTitle names with a word. Those read as "yesterday's
  // notes" in lower case, while a weekday or date keeps its capitals and takes "on".
  const bool relative = daysBetween(day, today) >= -1 && daysBetween(day, today) <= 1;
  const QString lower = title.toLower();
  if (notes == 0) return relative ? "No notes " + lower : "No notes on " + title;
  if (notes == 1) return relative ? "Opened " + lower + "'s note" : "Opened the note on " + title;
  // With fewer tabs than notes the message gives both numbers: 3 tabs for 8 notes yesterday reads
  // "Opened 3 of yesterday's 8 notes".
  if (tabs < notes) {
    return relative ? QStringLiteral("Opened %1 of %2's %3 notes").arg(tabs).arg(lower).arg(notes)
                    : QStringLiteral("Opened %1 of the %2 notes on %3").arg(tabs).arg(notes).arg(title);
  }
  return relative ? QStringLiteral("Opened %1's %2 notes").arg(lower).arg(notes)
                  : QStringLiteral("Opened the %1 notes on %2").arg(notes).arg(title);
}

QString formatDayLabel(const QDateTime &at, const QDateTime &now, bool sayToday, bool withClock) {
  const qint64 d = daysBetween(at.date(), now.date());
  // Below 1 covers future days as well, so a time dated tomorrow is labelled like one from today.
  if (d < 1) {
    if (!sayToday) return formatClockTime(at.time());
    return withClock ? "Today, " + formatClockTime(at.time()) : QStringLiteral("Today");
  }
  if (d == 1) return QStringLiteral("Yesterday");
  if (d <= 6) return weekday(at.date());
  return dayAndMonth(at.date(), now.date().year());
}

QString editedLabel(const QDateTime &at, const QDateTime &now) {
  const qint64 d = daysBetween(at.date(), now.date());
  if (d < 1) return "Edited today, " + formatClockTime(at.time());
  if (d == 1) return "Edited yesterday, " + formatClockTime(at.time());
  // At least two days have passed here, so the label is a weekday or a date and has no clock time.
  return "Edited " + formatDayLabel(at, now);
}

QString noteRowDateLabel(const QDateTime &updatedAt, QDate today) {
  const QDate day = updatedAt.date();
  const qint64 d = daysBetween(day, today);
  if (d == 0) return formatClockTime(updatedAt.time());
  if (d >= 1 && d <= 6) return shortDayLabel(day);
  // Reached by future days and those a week or more old, so "Tomorrow" can appear, while yesterday
  // has already got its weekday and date above.
  return formatDayTitle(day, today);
}

}  // namespace tuvo
