/*
 * Works out what the pointer means for a table's grid: what it hovers near, where a moved row or
 * column lands, how wide a dragged column gets and when the view scrolls. Hovering and dropping
 * both turn a coordinate into a row or column index through bandAt. The hover and scroll zones
 * scale with zoom, while the table's edges are used as given.
 */
#include "editor/note/cell_grips.h"

#include <algorithm>
#include <cmath>

namespace tuvo {

std::optional<int> bandAt(const QList<double> &edges, double v) {
  for (int i = 0; i + 1 < edges.size(); ++i)
    if (edges[i] <= v && v < edges[i + 1]) return i;
  return std::nullopt;
}

std::optional<GripHover> gripHoverAt(const TableGeometry &table, QPointF point, double zoom) {
  if (table.rowEdges.size() < 2 || table.columnEdges.size() < 2) return std::nullopt;
  const double l = table.columnEdges.front();
  const double r = table.columnEdges.back();
  const double t = table.rowEdges.front();
  const double b = table.rowEdges.back();
  const double x = point.x();
  const double y = point.y();
  const double margin = GripZones::kHover * zoom;
  const double edge = GripZones::kEdge * zoom;
  const double gap = GripZones::kGap * zoom;
  const double resize = GripZones::kResize * zoom;
  if (x < l - margin || x >= r + margin || y < t - margin || y >= b + margin) return std::nullopt;
  GripHover hover;
  hover.row = bandAt(table.rowEdges, y);
  hover.column = bandAt(table.columnEdges, x);
  const bool nearLeft = std::abs(x - l) <= edge;
  const bool nearTop = std::abs(y - t) <= edge;
  if (nearLeft)
    for (int i = 1; i + 1 < table.rowEdges.size(); ++i)
      if (std::abs(y - table.rowEdges[i]) <= gap) {
        hover.rowGap = i;
        break;
      }
  if (nearTop)
    for (int j = 1; j + 1 < table.columnEdges.size(); ++j)
      if (std::abs(x - table.columnEdges[j]) <= gap) {
        hover.columnGap = j;
        break;
      }
  // Near the top the gap takes the place of resizing. Edge 0 is left out because no column ends
  // there, and the search from the right lets the later column win when two borders are in reach.
  if (!nearTop && t < y && y < b)
    for (int j = int(table.columnEdges.size()) - 1; j >= 1; --j)
      if (std::abs(x - table.columnEdges[j]) <= resize) {
        hover.resizeEdge = j;
        break;
      }
  return hover;
}

int moveDropIndex(const TableGeometry &table, TableAxis axis, int from, QPointF point) {
  if (axis == TableAxis::row) {
    const int rows = int(table.rowEdges.size()) - 1;
    if (rows < 2) return from;
    // rowEdges[1] is the header's bottom, so a point above it counts as the first body row. The
    // 0.01 keeps the point inside the half-open last band: with edges 100, 140, 180, 220, y = 900
    // becomes 219.99 and gives row 2.
    const double y = std::clamp(point.y(), table.rowEdges[1], table.rowEdges.back() - 0.01);
    return std::clamp(bandAt(table.rowEdges, y).value_or(from), 1, rows - 1);
  }
  if (table.columnEdges.size() < 2) return from;
  const double x = std::clamp(point.x(), table.columnEdges.front(), table.columnEdges.back() - 0.01);
  return bandAt(table.columnEdges, x).value_or(from);
}

double resizedWidth(const TableColumnLimit &limit, double startWidth, double delta) {
  // std::clamp needs a low bound not above the high one, which the inner max ensures.
  return std::clamp(startWidth + delta, limit.min, std::max(limit.min, limit.max));
}

double dragScrollStep(double y, double height, double zoom) {
  const double band = 40 * zoom;
  const double step = 8 * zoom;
  // Tested first, so where the two bands overlap in a low view the step goes up.
  if (y <= band) return -step;
  if (y >= height - band) return step;
  return 0;
}

}  // namespace tuvo
