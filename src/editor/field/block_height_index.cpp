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

void BlockHeightIndex::rebuild() {
  const size_t n = m_heights.size();
  m_tree.assign(n + 1, 0.0);
  for (size_t j = 1; j <= n; ++j) {
    m_tree[j] += m_heights[j - 1];
    const size_t parent = j + (j & (~j + 1));
    if (parent <= n) m_tree[parent] += m_tree[j];
  }
}

double BlockHeightIndex::prefixSum(qsizetype n) const {
  double sum = 0;
  for (qsizetype i = std::min(n, count()); i > 0; i -= i & -i) sum += m_tree[size_t(i)];
  return sum;
}

qsizetype BlockHeightIndex::blockAt(double y) const {
  const qsizetype n = count();
  if (n == 0) return 0;
  qsizetype step = qsizetype(std::bit_floor(size_t(n)));
  qsizetype pos = 0;
  double remaining = y;
  for (; step > 0; step >>= 1) {
    // A NaN entry or y compares false and never subtracts.
    if (pos + step <= n && m_tree[size_t(pos + step)] <= remaining) {
      remaining -= m_tree[size_t(pos + step)];
      pos += step;
    }
  }
  return std::min(pos, n - 1);
}

void BlockHeightIndex::setHeight(qsizetype line, double height) {
  const double diff = height - m_heights[size_t(line)];
  if (diff == 0) return;
  m_heights[size_t(line)] = height;
  // A NaN or infinite difference would stay in the tree for good; rebuild from the heights.
  if (!std::isfinite(diff)) {
    rebuild();
    return;
  }
  const qsizetype n = count();
  for (qsizetype j = line + 1; j <= n; j += j & -j) m_tree[size_t(j)] += diff;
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
  if (m_tree.size() != m_heights.size() + 1) throw std::logic_error("height tree size");
  double sum = 0;
  for (qsizetype i = 0; i < count(); ++i) {
    const double top = prefixSum(i);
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
