/*
 * Narrows the difference between two texts to one range by growing a common prefix and then a
 * common suffix.
 */
#include "model/diff_edit_range.h"

#include <algorithm>

namespace tuvo {

ChangedRange diffEditRange(QStringView oldText, QStringView newText, std::optional<ChangedRange> known) {
  const qsizetype oldLength = oldText.size();
  const qsizetype newLength = newText.size();
  qsizetype prefix = 0;
  qsizetype suffix = 0;
  if (known) {
    const qsizetype s = known->start;
    const qsizetype d = known->oldEnd;
    const qsizetype a = known->newEnd;
    // Both remaining tails must have equal length and content, as must the heads, before the hint
    // is used.
    const bool usable = s >= 0 && d >= s && a >= s && d <= oldLength && oldLength - d == newLength - a &&
                        s <= newLength && oldText.first(std::min(s, oldLength)) == newText.first(s) &&
                        oldText.sliced(d) == newText.sliced(a);
    if (usable) {
      prefix = s;
      suffix = oldLength - d;
    }
  }
  // Each side stops where the other begins, so they never overlap: "aa" to "aaa" gives {2, 2, 3}.
  const qsizetype shorter = std::min(oldLength, newLength);
  while (prefix < shorter - suffix && oldText[prefix] == newText[prefix]) ++prefix;
  while (suffix < shorter - prefix && oldText[oldLength - 1 - suffix] == newText[newLength - 1 - suffix]) ++suffix;
  return {prefix, oldLength - suffix, newLength - suffix};
}

}  // namespace tuvo
