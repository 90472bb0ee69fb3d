#pragma once

// What the story cards compute from a recap story before anything is drawn: captions, the
// summary line, chart and calendar values, the longest run, task segments and the voice card's
// place text.
#include "ai/recaps/recap_story.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace tuvo {

// "", "a", "a and b", "a, b and c".
[[nodiscard]] QString joinWithAnd(const QStringList &items);
// The cover's caption: "Monday, 5 January", "5–11 January", "29 December – 4 January",
// "January 2026" or "Your year in Tuvo Notes".
[[nodiscard]] QString recapCoverDate(const RecapPeriod &period);
// "12 notes, 3 tasks done and 2 voice notes"; a day never tells recorded time, the other kinds
// never the voice notes.
[[nodiscard]] QString recapSummaryLine(RecapKind kind, const RecapCounts &counts);

// The period's first day plus `n` days.
[[nodiscard]] QDate recapDayAt(const RecapPeriod &period, qint64 n);
// The largest count that is at least 1, the earliest of ties; none for all zeros.
[[nodiscard]] std::optional<qsizetype> recapBusiestIndex(const QList<qint64> &counts);
// The first of the smallest counts, zeros included; 0 for none.
[[nodiscard]] qsizetype recapQuietestIndex(const QList<qint64> &counts);
// The first streak of `run` written days in the chart; none for a year or a run of 1 or less.
[[nodiscard]] std::optional<std::pair<QDate, QDate>> recapLongestRun(const Recap &recap);

// Recorded time for the number rows and tiles: {"45", "minutes recorded"}, {"2", "hours"},
// {"3 h 20", "recorded"}.
struct RecapValueLabel {
  QString value;
  QString label;
  friend bool operator==(const RecapValueLabel &, const RecapValueLabel &) = default;
};
[[nodiscard]] RecapValueLabel recapRecordedParts(qint64 minutes, const QString &suffix);
// "2 more notes than Sun 4.", "As many notes as Sun 4.".
[[nodiscard]] QString recapDayComparison(const Recap &recap);

// The bar of a chart value: a 4 px stub at least, the whole area for the largest value.
[[nodiscard]] double recapBarHeight(qint64 value, qint64 max, double area);

// Empty cells before the 1st: how far the month's first weekday lies from `weekStart` (1 Monday
// to 7 Sunday).
[[nodiscard]] int recapCalendarBlanks(QDate firstDay, int weekStart);
// The seven initials over the calendar, from the week's first day ("MTWTFSS" turned).
[[nodiscard]] QString recapWeekdayInitials(int weekStart);
struct RecapHeat {
  int level = 0;     // 0 to 3
  bool top = false;  // above three quarters of the busiest day
  friend bool operator==(const RecapHeat &, const RecapHeat &) = default;
};
[[nodiscard]] RecapHeat recapHeat(qint64 count, qint64 max);

// The tasks card's bar: as many parts as tasks up to 12, the done share of them filled.
struct RecapTaskSegments {
  int segments = 0;
  int filled = 0;
  friend bool operator==(const RecapTaskSegments &, const RecapTaskSegments &) = default;
};
[[nodiscard]] RecapTaskSegments recapTaskSegments(qint64 done, qint64 open);

// "Garden walk · at 1:15".
[[nodiscard]] QString recapVoicePlace(const RecapQuote &quote);
// Where the quote lies in its recording, 0 to 1; none without a stored duration.
[[nodiscard]] std::optional<double> recapVoiceProgress(const RecapQuote &quote, qint64 durationMs);

}  // namespace tuvo
