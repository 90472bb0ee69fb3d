#include "editor/note/cell_grips.h"

#include <algorithm>
#include <cmath>

namespace tuvo {

std::optional<int> bandAt(const QList<double> &edges, double v) {
  for (int i = 0; i + 1 < edges.size(); ++i)
    if (edges[i] <= v && v < edges[i + 1]) return i;
  return std::nullopt;
}

std::optional<GripHover> gripHoverAt(const TableGeometry &table, QPointF point) {
  if (table.rowEdges.size() < 2 || table.columnEdges.size() < 2) return std::nullopt;
  const double l = table.columnEdges.front();
  const double r = table.columnEdges.back();
  const double t = table.rowEdges.front();
  const double b = table.rowEdges.back();
  const double x = point.x();
  const double y = point.y();
  if (x < l - GripZones::kHover || x >= r + GripZones::kHover || y < t - GripZones::kHover ||
      y >= b + GripZones::kHover)
    return std::nullopt;
  GripHover hover;
  hover.row = bandAt(table.rowEdges, y);
  hover.column = bandAt(table.columnEdges, x);
  const bool nearLeft = std::abs(x - l) <= GripZones::kEdge;
  const bool nearTop = std::abs(y - t) <= GripZones::kEdge;
  if (nearLeft)
    for (int i = 1; i + 1 < table.rowEdges.size(); ++i)
      if (std::abs(y - table.rowEdges[i]) <= GripZones::kGap) {
        hover.rowGap = i;
        break;
      }
  if (nearTop)
    for (int j = 1; j + 1 < table.columnEdges.size(); ++j)
      if (std::abs(x - table.columnEdges[j]) <= GripZones::kGap) {
        hover.columnGap = j;
        break;
      }
  if (!nearTop && t < y && y < b)
    for (int j = int(table.columnEdges.size()) - 1; j >= 1; --j)
      if (std::abs(x - table.columnEdges[j]) <= GripZones::kResize) {
        hover.resizeEdge = j;
        break;
      }
  return hover;
}

int moveDropIndex(const TableGeometry &table, TableAxis axis, int from, QPointF point) {
  if (axis == TableAxis::row) {
    const int rows = int(table.rowEdges.size()) - 1;
    if (rows < 2) return from;
    const double y = std::clamp(point.y(), table.rowEdges[1], table.rowEdges.back() - 0.01);
    return std::clamp(bandAt(table.rowEdges, y).value_or(from), 1, rows - 1);
  }
  if (table.columnEdges.size() < 2) return from;
  const double x = std::clamp(point.x(), table.columnEdges.front(), table.columnEdges.back() - 0.01);
  return bandAt(table.columnEdges, x).value_or(from);
}

double resizedWidth(const TableColumnLimit &limit, double startWidth, double delta) {
  return std::clamp(startWidth + delta, limit.min, std::max(limit.min, limit.max));
}

double dragScrollStep(double y, double height) {
  constexpr double kBand = 40;
  constexpr double kStep = 8;
  if (y <= kBand) return -kStep;
  if (y >= height - kBand) return kStep;
  return 0;
}

}  // namespace tuvo
