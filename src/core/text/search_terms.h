#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace tuvo {

// The distinct, lower-cased terms of a typed query in order of first occurrence: words,
// or phrases in double quotes with their inner white space collapsed.
[[nodiscard]] QStringList splitSearchTerms(QStringView query);

// One run of a result line: [start, end) in UTF-16 units of the displayed text.
struct HighlightRun {
  qsizetype start = 0;
  qsizetype end = 0;
  bool highlighted = false;

  friend bool operator==(const HighlightRun &, const HighlightRun &) = default;
};

// The text cut into maximal runs of equal highlight: a unit is highlighted when it lies in
// any occurrence (overlapping ones too) of any term, ignoring case. Empty terms never
// match. An empty text or no terms give one unhighlighted run (none for an empty text).
// Offsets are those of `text` itself even where lower-casing would lengthen it.
[[nodiscard]] QList<HighlightRun> highlightRuns(QStringView text, const QStringList &terms);

}  // namespace tuvo
