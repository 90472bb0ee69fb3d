#include "core/text/changed_range.h"

#include <algorithm>
#include <cstring>

namespace tuvo {
namespace {

// Compared 64 units at a time with memcmp: editors compare whole texts on every keystroke.
constexpr qsizetype kBlock = 64;
constexpr size_t kBlockBytes = kBlock * sizeof(char16_t);

bool hintFits(QStringView oldText, QStringView newText, const ChangedRange &h) {
  const qsizetype n = oldText.size();
  const qsizetype m = newText.size();
  return h.start >= 0 && h.oldEnd >= h.start && h.newEnd >= h.start && h.oldEnd <= n && h.start <= m &&
         n - h.oldEnd == m - h.newEnd && oldText.first(h.start) == newText.first(h.start) &&
         oldText.sliced(h.oldEnd) == newText.sliced(h.newEnd);
}

}  // namespace

ChangedRange changedRange(QStringView oldText, QStringView newText, std::optional<ChangedRange> hint) {
  const qsizetype n = oldText.size();
  const qsizetype m = newText.size();
  qsizetype prefix = 0;
  qsizetype suffix = 0;
  if (hint && hintFits(oldText, newText, *hint)) {
    prefix = hint->start;
    suffix = n - hint->oldEnd;
  }
  const qsizetype shorter = std::min(n, m);
  const char16_t *x = oldText.utf16();
  const char16_t *y = newText.utf16();
  qsizetype limit = shorter - suffix;
  while (prefix + kBlock <= limit && std::memcmp(x + prefix, y + prefix, kBlockBytes) == 0) prefix += kBlock;
  while (prefix < limit && x[prefix] == y[prefix]) ++prefix;
  limit = shorter - prefix;
  const char16_t *xe = x + n;
  const char16_t *ye = y + m;
  while (suffix + kBlock <= limit && std::memcmp(xe - suffix - kBlock, ye - suffix - kBlock, kBlockBytes) == 0) {
    suffix += kBlock;
  }
  while (suffix < limit && xe[-suffix - 1] == ye[-suffix - 1]) ++suffix;
  return {prefix, n - suffix, m - suffix};
}

}  // namespace tuvo
