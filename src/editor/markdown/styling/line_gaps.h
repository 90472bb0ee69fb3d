#pragma once

#include "editor/markdown/markdown_table_span.h"
#include "editor/markdown/span_list.h"

#include <QList>

#include <limits>

namespace tuvo::markdown {

// Every unit of [start, end) is followed by `spacing` extra logical pixels (may be negative).
struct Gap {
  qsizetype start = 0;
  qsizetype end = 0;
  double spacing = 0;
  friend bool operator==(const Gap &, const Gap &) = default;
};

// The lines starting in [start, end) are inset by `inset` and `lineHeight` high.
struct LineMetrics {
  qsizetype start = 0;
  qsizetype end = 0;
  double inset = 0;
  double lineHeight = 0;
  friend bool operator==(const LineMetrics &, const LineMetrics &) = default;
};

// The whole text as a window of the styling.
inline constexpr TextRange kWholeText{0, std::numeric_limits<qsizetype>::max()};

// Whether one range of a sorted, non-overlapping list covers [a, d].
[[nodiscard]] bool rangeListCovers(const SpanList<TextRange> &ranges, qsizetype a, qsizetype d);

// Gap lists joined, sorted by start, and entries that start inside the one before dropped.
[[nodiscard]] QList<Gap> joinGaps(QList<Gap> gaps);

}  // namespace tuvo::markdown
