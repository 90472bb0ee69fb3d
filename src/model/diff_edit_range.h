#pragma once

#include <QStringView>

#include <optional>

namespace tuvo {

// The range of a text changed between two versions, in UTF-16 units: [start, oldEnd) of
// the old text became [start, newEnd) of the new one.
struct ChangedRange {
  qsizetype start = 0;
  qsizetype oldEnd = 0;
  qsizetype newEnd = 0;

  friend bool operator==(const ChangedRange &, const ChangedRange &) = default;
};

// The changed range between two texts. A known edit seeds the common prefix and suffix
// when it is consistent with both texts; otherwise the search starts from nothing. Equal
// texts give an empty range at their end.
[[nodiscard]] ChangedRange diffEditRange(QStringView oldText, QStringView newText,
                                         std::optional<ChangedRange> known = std::nullopt);

}  // namespace tuvo
