#pragma once

#include "editor/field/line_index.h"

#include <QString>

#include <functional>
#include <vector>

namespace tuvo {

// One height per line of the LineIndex (measured or estimated, logical pixels) with a
// Fenwick tree of the sums of groups of lines beside it: a line's top and the line at a
// height are logarithmic plus a walk inside one group, and the tree is a small part of the
// heights rather than as large again.
class BlockHeightIndex {
public:
  using Estimate = std::function<double(qsizetype line)>;

  BlockHeightIndex() = default;
  [[nodiscard]] static BlockHeightIndex fromHeights(std::vector<double> heights);

  [[nodiscard]] qsizetype count() const { return qsizetype(m_heights.size()); }
  // The top of line n; prefixSum(0) is 0.
  [[nodiscard]] double prefixSum(qsizetype n) const;
  [[nodiscard]] double total() const { return prefixSum(count()); }
  [[nodiscard]] double heightAt(qsizetype line) const { return m_heights[size_t(line)]; }
  // y at a line's top belongs to it; y below 0 gives line 0, at or past the end the last.
  [[nodiscard]] qsizetype blockAt(double y) const;

  void setHeight(qsizetype line, double height);
  // `estimate` is asked for the new lines by their new index, after the LineIndex changed.
  void splice(const LineSplice &splice, const Estimate &estimate);

  // Throws std::logic_error when a top disagrees with the heights beyond rounding.
  void checkInvariants() const;
  [[nodiscard]] QString debugDump() const;

private:
  static constexpr size_t kGroup = 32;  // lines per slot of the tree

  void rebuild();
  [[nodiscard]] size_t groupCount() const { return (m_heights.size() + kGroup - 1) / kGroup; }

  std::vector<double> m_heights;
  std::vector<double> m_tree;  // over the groups, 1-based; slot 0 unused
};

}  // namespace tuvo
