#pragma once

#include "editor/field/line_index.h"

#include <QString>

#include <functional>
#include <vector>

namespace tuvo {

// One height per line of the LineIndex (measured or estimated, logical pixels) with a
// Fenwick tree beside it: a line's top and the line at a height are logarithmic.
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
  void rebuild();

  std::vector<double> m_heights;
  std::vector<double> m_tree;  // 1-based; slot 0 unused
};

}  // namespace tuvo
