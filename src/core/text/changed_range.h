#pragma once

#include <QStringView>

#include <optional>

namespace tuvo {

// What an edit changed between two texts: [start, oldEnd) of the old text became
// [start, newEnd) of the new one; everything before and after is the same.
struct ChangedRange {
  qsizetype start = 0;
  qsizetype oldEnd = 0;
  qsizetype newEnd = 0;

  [[nodiscard]] qsizetype shift() const { return newEnd - oldEnd; }
  friend bool operator==(const ChangedRange &, const ChangedRange &) = default;
};

// The one replaced range between two texts, from their longest common prefix and then the
// longest common suffix that does not overlap it, by UTF-16 code unit. A hint is used only
// when it is consistent with both texts; both scans then start from its bounds. Equal texts
// give an empty range at their end.
[[nodiscard]] ChangedRange changedRange(QStringView oldText, QStringView newText,
                                        std::optional<ChangedRange> hint = std::nullopt);

// What changedRange(oldText, newText) without a hint answers, found from `known`, a range that
// holds the whole change (the texts agree before its start and after its ends, as an edit made
// at that range ensures; it is trusted, not checked): only the units around it are read.
[[nodiscard]] ChangedRange tightenedRange(QStringView oldText, QStringView newText, const ChangedRange &known);

// What changedRange(oldText, newText, hint) answers, with `known` as above: the hint is
// checked and the scans made around the two ranges only.
[[nodiscard]] ChangedRange changedRangeWithin(QStringView oldText, QStringView newText, const ChangedRange &known,
                                              std::optional<ChangedRange> hint = std::nullopt);

// One range holding two changes made one after the other to a text of `sizeBefore` units:
// `first` from it to a second text, `second` from that to a third; in the first text's and the
// third text's offsets.
[[nodiscard]] ChangedRange composedRange(const ChangedRange &first, qsizetype sizeBefore, const ChangedRange &second);

// Whether oldText[oldFrom, oldFrom + length) equals newText[newFrom, newFrom + length), reading
// only the units that `known` (as above) does not show to be equal.
[[nodiscard]] bool sameUnits(QStringView oldText, QStringView newText, const ChangedRange &known, qsizetype oldFrom,
                             qsizetype newFrom, qsizetype length);

}  // namespace tuvo
