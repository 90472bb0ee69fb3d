#pragma once

#include <QStringView>

#include <algorithm>
#include <cstring>

namespace tuvo {

// What an edit changed between two texts: [start, oldEnd) of the old text became
// [start, newEnd) of the new one; everything before and after is the same.
struct ChangedRange {
  qsizetype start = 0;
  qsizetype oldEnd = 0;
  qsizetype newEnd = 0;
  [[nodiscard]] qsizetype shift() const { return newEnd - oldEnd; }
};

// Compared 64 units at a time with memcmp: editors compare the whole text on every keystroke.
[[nodiscard]] inline ChangedRange changedRange(QStringView a, QStringView b) {
  constexpr qsizetype kBlock = 64;
  constexpr size_t kBytes = kBlock * sizeof(char16_t);
  const qsizetype n = std::min(a.size(), b.size());
  const char16_t *x = a.utf16();
  const char16_t *y = b.utf16();
  qsizetype p = 0;
  while (p + kBlock <= n && std::memcmp(x + p, y + p, kBytes) == 0) p += kBlock;
  while (p < n && x[p] == y[p]) ++p;
  const qsizetype limit = n - p;
  const char16_t *xe = x + a.size();
  const char16_t *ye = y + b.size();
  qsizetype s = 0;
  while (s + kBlock <= limit && std::memcmp(xe - s - kBlock, ye - s - kBlock, kBytes) == 0) s += kBlock;
  while (s < limit && xe[-s - 1] == ye[-s - 1]) ++s;
  return {p, a.size() - s, b.size() - s};
}

}  // namespace tuvo
