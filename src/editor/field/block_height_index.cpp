/*
 * Answers where a line starts and which line lies at a height, from a list of heights and a
 * Fenwick tree over groups of kGroup lines. The two must agree after each change: a new height for
 * one line is added along its path in the tree, while a change in the number of lines rebuilds the
 * tree.
 */
#include "editor/field/block_height_index.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <stdexcept>

namespace tuvo {

BlockHeightIndex BlockHeightIndex::fromHeights(std::vector<double> heights) {
  BlockHeightIndex index;
  index.m_heights = std::move(heights);
  index.rebuild();
  return index;
}

// Linear in the lines. j & (~j + 1) is the lowest set bit, so slot 6 passes its sum on to slot 8.
// Slots go upwards because a slot must have received its children's sums before it hands on its
// own.
void BlockHeightIndex::rebuild() {
  const size_t n = m_heights.size();
  const size_t groups = groupCount();
  m_tree.assign(groups + 1, 0.0);
  for (size_t j = 1; j <= groups; ++j) {
    for (size_t i = (j - 1) * kGroup; i < std::min(n, j * kGroup); ++i) m_tree[j] += m_heights[i];
    const size_t parent = j + (j & (~j + 1));
    if (parent <= groups) m_tree[parent] += m_tree[j];
  }
}

double BlockHeightIndex::prefixSum(qsizetype n) const {
  const size_t lines = size_t(std::clamp<qsizetype>(n, 0, count()));
  double sum = 0;
  for (size_t i = lines / kGroup; i > 0; i -= i & (~i + 1)) sum += m_tree[i];
  for (size_t i = lines / kGroup * kGroup; i < lines; ++i) sum += m_heights[i];
  return sum;
}

qsizetype BlockHeightIndex::blockAt(double y) const {
  const qsizetype n = count();
  if (n == 0) return 0;
  const size_t groups = groupCount();
  size_t step = std::bit_floor(groups);
  size_t pos = 0;
  double remaining = y;
  // A NaN entry or y compares false and never subtracts.
  for (; step > 0; step >>= 1) {
    if (pos + step <= groups && m_tree[pos + step] <= remaining) {
      remaining -= m_tree[pos + step];
      pos += step;
    }
  }
  size_t line = pos * kGroup;
  const size_t groupEnd = std::min(size_t(n), line + kGroup);
  while (line < groupEnd && m_heights[line] <= remaining) remaining -= m_heights[line++];
  // A y past the end walks off the last line and is brought back to it.
  return std::min(qsizetype(line), n - 1);
}

// The line must exist; the index is not checked.
void BlockHeightIndex::setHeight(qsizetype line, double height) {
  const double diff = height - m_heights[size_t(line)];
  if (diff == 0) return;
  m_heights[size_t(line)] = height;
  // A NaN or infinite difference would stay in the tree for good; rebuild from the heights.
  if (!std::isfinite(diff)) {
    rebuild();
    return;
  }
  const size_t groups = groupCount();
  for (size_t j = size_t(line) / kGroup + 1; j <= groups; j += j & (~j + 1)) m_tree[j] += diff;
}

void BlockHeightIndex::splice(const LineSplice &s, const Estimate &estimate) {
  if (s.removed == s.inserted) return;
  const size_t n = m_heights.size();
  const size_t start = size_t(s.start);
  const size_t tailFrom = std::min(n, start + size_t(s.removed));
  std::vector<double> heights;
  heights.reserve(n + size_t(s.inserted) - (tailFrom - start));
  heights.insert(heights.end(), m_heights.begin(), m_heights.begin() + qsizetype(std::min(start, n)));
  for (qsizetype j = s.start; j < s.start + s.inserted; ++j) heights.push_back(estimate(j));
  heights.insert(heights.end(), m_heights.begin() + qsizetype(tailFrom), m_heights.end());
  m_heights = std::move(heights);
  rebuild();
}

void BlockHeightIndex::checkInvariants() const {
  if (m_tree.size() != groupCount() + 1) throw std::logic_error("height tree size");
  double sum = 0;
  for (qsizetype i = 0; i < count(); ++i) {
    const double top = prefixSum(i);
    // The tolerance grows with the sum, as rounding does; once the sum is not finite there is
    // nothing to compare.
    if (std::isfinite(sum) && std::abs(top - sum) > 1e-6 * std::max(1.0, std::abs(sum))) {
      throw std::logic_error("line top disagrees with the heights");
    }
    sum += m_heights[size_t(i)];
  }
}

QString BlockHeightIndex::debugDump() const {
  QString out;
  for (qsizetype i = 0; i < count(); ++i) {
    out += QStringLiteral("%1 top %2 height %3\n").arg(i).arg(prefixSum(i)).arg(m_heights[size_t(i)]);
  }
  return out;
}

}  // namespace tuvo
