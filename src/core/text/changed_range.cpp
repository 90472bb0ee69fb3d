/*
 * Finds the span in which two texts differ by growing a common prefix, then a common suffix. The
 * searches share one scan and differ in what they already know, which sets where it starts. A hint
 * is compared with the texts before use, so a wrong one costs time but not correctness. A known
 * range is trusted: what lies outside it is taken as equal without a look.
 */
#include "core/text/changed_range.h"

#include <algorithm>
#include <cstring>

namespace tuvo {
namespace {

// Compared 64 units at a time with memcmp: editors compare whole texts on every keystroke.
constexpr qsizetype kBlock = 64;
constexpr size_t kBlockBytes = kBlock * sizeof(char16_t);

// Checks bounds and that equally much text follows both ends; the callers compare the contents.
bool hintFits(QStringView oldText, QStringView newText, const ChangedRange &h) {
  const qsizetype n = oldText.size();
  const qsizetype m = newText.size();
  return h.start >= 0 && h.oldEnd >= h.start && h.newEnd >= h.start && h.oldEnd <= n && h.start <= m &&
         n - h.oldEnd == m - h.newEnd;
}

// The common prefix from `prefix` on, kept clear of the last `prefixStop` units, then the
// common suffix from `suffix` on, kept clear of the prefix.
ChangedRange scan(QStringView oldText, QStringView newText, qsizetype prefix, qsizetype prefixStop, qsizetype suffix) {
  const qsizetype n = oldText.size();
  const qsizetype m = newText.size();
  const qsizetype shorter = std::min(n, m);
  const char16_t *x = oldText.utf16();
  const char16_t *y = newText.utf16();
  // Keeps the prefix from running past the hint's end. For "aa" to "aaa" with the hint {0, 0, 1}
  // it stays at 0 and the hint is returned; unhinted, the prefix takes both units and gives {2, 2,
  // 3}.
  qsizetype limit = shorter - prefixStop;
  while (prefix + kBlock <= limit && std::memcmp(x + prefix, y + prefix, kBlockBytes) == 0) prefix += kBlock;
  while (prefix < limit && x[prefix] == y[prefix]) ++prefix;
  limit = shorter - prefix;
  // The prefix may have grown into the suffix passed in; without the cut the two would overlap in
  // the shorter text.
  suffix = std::min(suffix, limit);
  const char16_t *xe = x + n;
  const char16_t *ye = y + m;
  while (suffix + kBlock <= limit && std::memcmp(xe - suffix - kBlock, ye - suffix - kBlock, kBlockBytes) == 0) {
    suffix += kBlock;
  }
  while (suffix < limit && xe[-suffix - 1] == ye[-suffix - 1]) ++suffix;
  return {prefix, n - suffix, m - suffix};
}

}  // namespace

ChangedRange changedRange(QStringView oldText, QStringView newText, std::optional<ChangedRange> hint) {
  const qsizetype n = oldText.size();
  if (hint && hintFits(oldText, newText, *hint) && oldText.first(hint->start) == newText.first(hint->start) &&
      oldText.sliced(hint->oldEnd) == newText.sliced(hint->newEnd)) {
    return scan(oldText, newText, hint->start, n - hint->oldEnd, n - hint->oldEnd);
  }
  return scan(oldText, newText, 0, 0, 0);
}

ChangedRange tightenedRange(QStringView oldText, QStringView newText, const ChangedRange &known) {
  const qsizetype shorter = std::min(oldText.size(), newText.size());
  return scan(oldText, newText, std::clamp<qsizetype>(known.start, 0, shorter), 0,
              std::max<qsizetype>(oldText.size() - known.oldEnd, 0));
}

// Checks the hint through sameUnits, which compares just the parts that the known range leaves
// open, not the whole texts.
ChangedRange changedRangeWithin(QStringView oldText, QStringView newText, const ChangedRange &known,
                                std::optional<ChangedRange> hint) {
  const qsizetype n = oldText.size();
  if (hint && hintFits(oldText, newText, *hint) && sameUnits(oldText, newText, known, 0, 0, hint->start) &&
      sameUnits(oldText, newText, known, hint->oldEnd, hint->newEnd, n - hint->oldEnd)) {
    return scan(oldText, newText, hint->start, n - hint->oldEnd, n - hint->oldEnd);
  }
  return tightenedRange(oldText, newText, known);
}

// Works from sizes alone. With size 10, {2, 4, 5} then {7, 8, 8}: the middle text has 11 units,
// the untouched end is min(6, 3) = 3, and the result is {2, 7, 8}.
ChangedRange composedRange(const ChangedRange &first, qsizetype sizeBefore, const ChangedRange &second) {
  const qsizetype middle = sizeBefore + first.shift();
  // Each keeps its untouched end: the shorter of the two is untouched by both.
  const qsizetype suffix = std::min(sizeBefore - first.oldEnd, middle - second.oldEnd);
  return {std::min(first.start, second.start), sizeBefore - suffix, middle + second.shift() - suffix};
}

bool sameUnits(QStringView oldText, QStringView newText, const ChangedRange &known, qsizetype oldFrom,
               qsizetype newFrom, qsizetype length) {
  if (length <= 0) return true;
  if (oldFrom < 0 || newFrom < 0 || oldFrom + length > oldText.size() || newFrom + length > newText.size()) {
    return false;
  }
  // Aligned before the change, or aligned by its shift after it: equal there.
  qsizetype from = 0;
  qsizetype to = length;
  // With known {5, 6, 8}, 10 units from old 4 and new 6 are aligned by the shift of 2, so `to`
  // becomes 2 and two units are compared.
  if (oldFrom == newFrom) from = std::clamp<qsizetype>(known.start - oldFrom, 0, length);
  if (newFrom - oldFrom == known.shift()) to = std::clamp<qsizetype>(known.oldEnd - oldFrom, 0, length);
  if (from >= to) return true;
  return oldText.sliced(oldFrom + from, to - from) == newText.sliced(newFrom + from, to - from);
}

}  // namespace tuvo
