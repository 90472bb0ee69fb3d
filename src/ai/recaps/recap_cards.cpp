/*
 * Turns a recap's dates, counts and quote into the words and numbers its cards show. The functions
 * keep no changing state and can be called in any order. Those that divide by a maximum, a total
 * or a duration deal with zero first, so an empty period gives a plain result.
 */
#include "ai/recaps/recap_cards.h"

#include "ai/recaps/recap_note_text.h"
#include "core/text/formatters.h"
#include "core/time/date_names.h"

#include <algorithm>
#include <chrono>
#include <cmath>

using namespace Qt::StringLiterals;

namespace tuvo {

QString joinWithAnd(const QStringList &items) {
  if (items.isEmpty()) return {};
  if (items.size() == 1) return items.first();
  return items.mid(0, items.size() - 1).join(u", "_s) + u" and "_s + items.last();
}

QString recapCoverDate(const RecapPeriod &period) {
  const QDate first = period.first;
  const QDate last = period.last();
  switch (period.kind) {
    case RecapKind::day: return longDayLabel(first);
    case RecapKind::week:
      if (first.month() == last.month() && first.year() == last.year())
        return u"%1–%2 %3"_s.arg(first.day()).arg(last.day()).arg(monthName(last));
      return u"%1 %2 – %3 %4"_s.arg(first.day()).arg(monthName(first)).arg(last.day()).arg(monthName(last));
    case RecapKind::month: return u"%1 %2"_s.arg(monthName(first)).arg(first.year());
    case RecapKind::year: return u"Your year in Tuvo Notes"_s;
  }
  return {};
}

QString recapSummaryLine(RecapKind kind, const RecapCounts &counts) {
  // The notes are named even at zero, so the line is never empty.
  QStringList parts{recapCountText(counts.notes, u"note", u"notes")};
  if (counts.done >= 1) parts.append(recapCountText(counts.done, u"task done", u"tasks done"));
  if (kind == RecapKind::day) {
    if (counts.voice == 1) parts.append(u"a voice note"_s);
    else if (counts.voice > 1) parts.append(QString::number(counts.voice) + u" voice notes"_s);
  } else if (counts.minutes > 0) {
    parts.append(recapMinutesText(counts.minutes) + u" recorded"_s);
  }
  return joinWithAnd(parts);
}

QDate recapDayAt(const RecapPeriod &period, qint64 n) { return period.first.addDays(n); }

std::optional<qsizetype> recapBusiestIndex(const QList<qint64> &counts) {
  std::optional<qsizetype> best;
  for (qsizetype i = 0; i < counts.size(); ++i)
    if (counts[i] >= 1 && (!best || counts[i] > counts[*best])) best = i;
  return best;
}

// For an empty list the 0 is not a valid index, so a caller has to rule that out before using it.
qsizetype recapQuietestIndex(const QList<qint64> &counts) {
  qsizetype quietest = 0;
  for (qsizetype i = 1; i < counts.size(); ++i)
    if (counts[i] < counts[quietest]) quietest = i;
  return quietest;
}

std::optional<std::pair<QDate, QDate>> recapLongestRun(const Recap &recap) {
  const qint64 run = recap.facts.run;
  // Chart positions are turned into days below, which is why a year is left out.
  if (run <= 1 || recap.period.kind == RecapKind::year) return std::nullopt;
  qint64 streak = 0;
  const QList<qint64> &chart = recap.facts.chart;
  for (qsizetype i = 0; i < chart.size(); ++i) {
    streak = chart[i] == 0 ? 0 : streak + 1;
    // With a run of 2 and the chart 1, 0, 2, 1 the streak goes 1, 0, 1, 2 and stops at i = 3; the
    // run began at 3 - 2 + 1 = 2, so it covers the third and fourth day.
    if (streak == run) return std::pair{recapDayAt(recap.period, i - run + 1), recapDayAt(recap.period, i)};
  }
  return std::nullopt;
}

RecapValueLabel recapRecordedParts(qint64 minutes, const QString &suffix) {
  if (minutes < 60) return {QString::number(minutes), (minutes == 1 ? u"minute"_s : u"minutes"_s) + suffix};
  const qint64 hours = minutes / 60;
  if (minutes % 60 == 0) return {groupThousands(hours), (hours == 1 ? u"hour"_s : u"hours"_s) + suffix};
  // The suffix follows a unit elsewhere and may start with a blank; here it stands alone and is
  // trimmed. 200 minutes give "3 h 20", and 185 give "3 h 5" without padding.
  return {u"%1 h %2"_s.arg(hours).arg(minutes % 60), suffix.isEmpty() ? u"recorded"_s : suffix.trimmed()};
}

QString recapDayComparison(const Recap &recap) {
  const qint64 d = recap.facts.counts.notes - recap.facts.before.notes;
  const QString previous = shortDayLabel(recap.period.previous().first);
  if (d == 0) return u"As many notes as "_s + previous + u"."_s;
  const qint64 size = d < 0 ? -d : d;
  return u"%1 %2 %3 than %4."_s.arg(size)
      .arg(d < 0 ? u"fewer"_s : u"more"_s, size == 1 ? u"note"_s : u"notes"_s, previous);
}

double recapBarHeight(qint64 value, qint64 max, double area) {
  if (max <= 0) return 4;
  // A value of 1 against 100 in an area of 80 would be 0.8 high and is raised to 4.
  return std::max(4.0, area * double(value) / double(max));
}

int recapCalendarBlanks(QDate firstDay, int weekStart) {
  // % keeps the sign in C++, hence the second turn: a month starting on Monday (1) in a week from
  // Sunday (7) gives -6, then 1 blank.
  return ((firstDay.dayOfWeek() - weekStart) % 7 + 7) % 7;
}

QString recapWeekdayInitials(int weekStart) {
  static const QString initials = u"MTWTFSS"_s;
  QString out;
  // weekStart counts from 1 and the string from 0; 7 gives "SMTWTFS".
  for (int j = 0; j < 7; ++j) out.append(initials[((weekStart - 1 + j) % 7 + 7) % 7]);
  return out;
}

RecapHeat recapHeat(qint64 count, qint64 max) {
  if (count <= 0 || max <= 0) return {};
  // Rounded up, so any count above zero reaches level 1. With a maximum of 8, 1 gives level 1, 3
  // gives 2 and 6 gives 3; 6 is exactly three quarters and not yet top, 7 is.
  const int level = int(std::min<qint64>(3, (3 * count + max - 1) / max));
  return {level, 4 * count > 3 * max};
}

RecapTaskSegments recapTaskSegments(qint64 done, qint64 open) {
  const qint64 total = done + open;
  if (total <= 0) return {};
  // Up to 12 tasks each segment is one task, and the filled ones equal those done.
  const qint64 segments = std::min<qint64>(total, 12);
  // Rounded half away from zero, in whole numbers: 2 × d × s ÷ t, plus one, halved.
  const qint64 filled = (2 * done * segments + total) / (2 * total);
  // With 5 done and 11 open, (2 × 5 × 12 + 16) / 32 gives 4 of 12 segments, from an exact 3.75.
  return {int(segments), int(std::clamp<qint64>(filled, 0, segments))};
}

QString recapVoicePlace(const RecapQuote &quote) {
  return quote.title + u" · at "_s + formatDuration(std::chrono::milliseconds(std::max<qint64>(0, quote.atMs)));
}

std::optional<double> recapVoiceProgress(const RecapQuote &quote, qint64 durationMs) {
  if (durationMs <= 0) return std::nullopt;
  // Clamped because the quote's time may lie beyond the stored duration.
  return std::clamp(double(quote.atMs) / double(durationMs), 0.0, 1.0);
}

}  // namespace tuvo
