/*
 * Chooses the wording of the task cards and the widths at which their layouts change. The
 * functions here keep no state and read no clock: the day, the present moment and the time zone
 * come in as arguments, so equal input gives equal text. The date labels build on each other, and
 * the longer sentences are put together from the shorter ones.
 */
#include "tasks/views/task_card_texts.h"

#include "core/text/formatters.h"
#include "tasks/views/task_view_rules.h"

#include <QDateTime>

#include <algorithm>
#include <array>

namespace tuvo {
namespace {

// English names whatever the locale: they are part of the interface's text.
constexpr std::array<const char16_t *, 7> kTaskWeekdayNames{u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat", u"Sun"};
// Looked up by month() - 1, so the order must stay January to December.
constexpr std::array<const char16_t *, 12> kTaskMonthNames{u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                                           u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};

}  // namespace

QString taskDayLabel(QDate day) {
  // An invalid date has weekday 0, which would read before the start of the table. Qt counts
  // Monday as 1 and Sunday as 7, so Sunday reads index 6.
  if (!day.isValid()) return {};
  return QString::fromUtf16(kTaskWeekdayNames[day.dayOfWeek() - 1]) + u' ' + QString::number(day.day());
}

QString taskShortDate(QDate day, QDate reference) {
  if (!day.isValid()) return {};
  QString out = taskDayLabel(day) + u' ' + QString::fromUtf16(kTaskMonthNames[day.month() - 1]);
  // Only the year of the reference counts. Monday 5 January 2026 gives "Mon 5 Jan" against a day
  // in 2026 and "Mon 5 Jan 2026" against one in 2025.
  if (day.year() != reference.year()) out += u' ' + QString::number(day.year());
  return out;
}

QString endOfDayLeftoverText(int rows) {
  if (rows == 1) return QStringLiteral("The 1 left waits here for tomorrow.");
  return QStringLiteral("The ") + QString::number(rows) + QStringLiteral(" left wait here for tomorrow, in this order.");
}

// With 3 finished and 1 row: "3 finished. The 1 left waits here for tomorrow."
QString endOfDayBodyText(int finishedCount, int rows) {
  return QString::number(finishedCount) + QStringLiteral(" finished. ") + endOfDayLeftoverText(rows);
}

QString doneTodayLabel(int count) { return QString::number(count) + QStringLiteral(" finished today"); }

QString tasksEmptyMessage(bool anyFinishedToday) {
  return anyFinishedToday ? QStringLiteral("Nothing left to do today.") : QStringLiteral("No tasks yet");
}

QString waitingCountText(int count) {
  if (count == 1) return QStringLiteral("1 task waits for its day");
  return QString::number(count) + QStringLiteral(" tasks wait for their day");
}

std::optional<int> waitingFirstIndex(const QList<std::optional<QDate>> &days) {
  std::optional<int> first;
  for (int i = 0; i < days.size(); ++i) {
    if (!days[i]) continue;
    // The strict comparison keeps the earlier item on a tie. For none, 7 May, 5 May, 5 May the
    // result is index 2.
    if (!first || *days[i] < *days[*first]) first = i;
  }
  return first;
}

QString waitingAccessibleLabel(int count, QDate firstDay) {
  return waitingCountText(count) + QStringLiteral(", the first on ") + taskDayLabel(firstDay);
}

// The limit itself counts as wide: with s16 at 1, 420 is wide and 419 is not.
bool doNowCardIsWide(double width, double s16) { return width >= 420 * s16; }
// A body of exactly 200 at s16 1 still keeps the link beside the text.
bool doneRowLinkBelow(double bodyWidth, double s16) { return bodyWidth < 200 * s16; }
// At zoom 1 a body of 400 gives 160; from 550 upwards the limit of 220 applies.
double doneRowChipMaxWidth(double bodyWidth, double zoom) { return std::min(0.4 * bodyWidth, 220 * zoom); }

QString taskMetaText(const std::optional<QString> &noteLabel, const std::optional<QString> &addedLabel) {
  QStringList parts;
  if (noteLabel) parts.append(*noteLabel);
  if (addedLabel) parts.append(*addedLabel);
  return parts.join(QStringLiteral(" · "));
}

RankingTexts rankingTexts(const UpNextPair &pair, bool explanationFlag) {
  RankingTexts t;
  // The explanation needs the flag and a plain first pair: it is dropped once a champion is picked
  // or when only new tasks are being compared.
  t.firstComparison = explanationFlag && !pair.championPicked && !pair.newOnly;
  t.leftCaption = pair.championPicked ? QStringLiteral("Most important so far") : QStringLiteral("First on your list");
  t.rightCaption = pair.newOnly ? QStringLiteral("New since you started") : QStringLiteral("Next on your list");
  if (t.firstComparison) {
    t.explanation = QStringLiteral(
        "Tasks shows two at a time. Pick the more important one. The most important becomes Do now.");
  }
  // For the last pair the ring stays off, and the chip says so in words instead of counting.
  if (pair.remaining == 0) {
    t.footer = QStringLiteral("Nothing comes off your list. Your pick becomes Do now.");
    t.chipLabel = QStringLiteral("Last one");
  } else {
    t.footer = t.firstComparison ? QStringLiteral("Nothing comes off your list.")
                                 : QStringLiteral("Nothing comes off your list. Earlier picks wait in Up next.");
    // Position 2 of 5 reads "2 of 5 seen", or "2 of 5 new" when only new tasks are compared.
    t.chipLabel = QString::number(pair.position) + QStringLiteral(" of ") + QString::number(pair.total) +
                  (pair.newOnly ? QStringLiteral(" new") : QStringLiteral(" seen"));
    t.showRing = true;
  }
  return t;
}

std::optional<QString> rankingAddedLabel(const TaskItem &item, bool rightCard, bool newOnly, Instant now,
                                         const QTimeZone &zone) {
  const Instant added = Instant::fromMillis(item.entry.addedAt);
  // Comes before the review check, so a new task on the right shows its clock time even if it also
  // needs review. The left card goes on to that check.
  if (rightCard && newOnly) return QStringLiteral("added ") + formatClockTime(added, zone);
  if (taskNeedsReview(item, now)) {
    // Both moments are turned into days in the same zone, so the year is left out by the calendar
    // of that zone.
    return QStringLiteral("added ") + taskShortDate(added.toDateTime(zone).date(), now.toDateTime(zone).date());
  }
  return std::nullopt;
}

QString justDoneText(const TaskItem &item) { return item.text + QStringLiteral(" is done."); }

// Strictly below the limit, so at s16 1 a width of 440 still fits the cards side by side.
bool pickCardsStacked(double width, double s16) { return width < 440 * s16; }

QString stopChoosingAccessibleLabel(const QString &championText) {
  return QStringLiteral("Stop choosing and start ") + championText;
}

}  // namespace tuvo
