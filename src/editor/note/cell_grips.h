#pragma once

#include "editor/note/cell_geometry.h"
#include "editor/note/table_commands.h"

#include <QPointF>

#include <optional>

namespace tuvo {

// The index of the band holding v: edge[i] <= v < edge[i + 1]; none outside.
[[nodiscard]] std::optional<int> bandAt(const QList<double> &edges, double v);

// What the pointer is near on one table (window coordinates of the same space as the
// geometry). Gaps and resize edges are edge indices; rows and columns band indices.
struct GripHover {
  std::optional<int> row;
  std::optional<int> column;
  std::optional<int> rowGap;
  std::optional<int> columnGap;
  std::optional<int> resizeEdge;
  [[nodiscard]] bool showsRowGrip(int i) const { return row == i && !rowGap && !resizeEdge; }
  [[nodiscard]] bool showsColumnGrip(int j) const { return column == j && !columnGap && !resizeEdge; }
};

// Distances before the window's zoom.
struct GripZones {
  static constexpr double kHover = 24;  // around the table
  static constexpr double kEdge = 14;   // from the left or top edge
  static constexpr double kGap = 6;     // from an inner border, near an edge
  static constexpr double kResize = 4;  // from a column border
};

// None when the point is not within the hover margin of the table. `zoom` scales the zones.
[[nodiscard]] std::optional<GripHover> gripHoverAt(const TableGeometry &table, QPointF point, double zoom = 1);

// Where a dragged row or column would land; body rows never land on the header row.
[[nodiscard]] int moveDropIndex(const TableGeometry &table, TableAxis axis, int from, QPointF point);

// A resized column's width, within its limits.
[[nodiscard]] double resizedWidth(const TableColumnLimit &limit, double startWidth, double delta);

// The auto-scroll step while dragging near the top or bottom of a view `height` high.
[[nodiscard]] double dragScrollStep(double y, double height, double zoom = 1);

}  // namespace tuvo
