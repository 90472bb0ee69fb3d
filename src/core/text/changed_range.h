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

}  // namespace tuvo
