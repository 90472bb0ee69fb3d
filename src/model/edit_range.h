#pragma once

#include "core/text/changed_range.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace tuvo {

// The span of a note body changed since sync last took the note: [start, oldEnd) of the
// text sync took became [start, newEnd) of the current text, in UTF-16 units.
struct EditRange {
  qsizetype start = 0;
  qsizetype oldEnd = 0;
  qsizetype newEnd = 0;

  friend bool operator==(const EditRange &, const EditRange &) = default;
};

// One range taking the text before `stored` to the text after `next`.
[[nodiscard]] EditRange mergeEditRange(const EditRange &stored, const EditRange &next);

// The changed places of a text since sync last took it, as disjoint ranges sorted by start, in
// the current text's offsets: [start, newEnd) of the current text replaced oldEnd - start units
// of the text sync took; between them both texts agree. Edits at two places stay two ranges,
// so that the document receives only the units that changed.
using EditRanges = QList<EditRange>;
// `ranges` followed by `next`, an edit of the current text in its offsets. Past `kMaxEditRanges`
// the ranges become one.
[[nodiscard]] EditRanges addEditRange(const EditRanges &ranges, const EditRange &next);
inline constexpr qsizetype kMaxEditRanges = 256;
// The places as the document takes them; none or empty gives none (compare the texts whole).
[[nodiscard]] QList<ChangedRange> changedPlaces(const std::optional<EditRanges> &ranges);

// The one check for a dated divider line: the trimmed line matches "^// ─+ .+ ─+$" (a blank
// after "//" and after the first run of rules, some text, a blank, a final run of rules).
[[nodiscard]] bool isDividerLine(QStringView line);

// The body ready for the next entry of continued writing: ends with a blank line.
[[nodiscard]] QString ensureTrailingBlankLine(QStringView body);
// Removes a final time-stamp divider line ("// ── … ──") with the blank lines around it.
[[nodiscard]] QString dropTrailingDivider(QStringView body);

}  // namespace tuvo
