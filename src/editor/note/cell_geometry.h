#pragma once

#include <QList>
#include <QRectF>

#include <optional>
#include <utility>

namespace tuvo {

// How far a column may be dragged: never below its own minimum, never so wide that the
// other columns could not keep theirs.
struct TableColumnLimit {
  double min = 0;
  double max = 0;
  friend bool operator==(const TableColumnLimit &, const TableColumnLimit &) = default;
};

// One laid-out table on screen. Row edges: the first row's top, then every row's bottom.
// Column edges: the field's left edge, then every column's right edge.
struct TableGeometry {
  qsizetype tableStart = 0;
  QList<double> rowEdges;
  QList<double> columnEdges;
  QList<TableColumnLimit> limits;
};

// A row's top and bottom; none when its lines are not laid out.
using RowBand = std::optional<std::pair<double, double>>;

[[nodiscard]] QList<TableColumnLimit> columnWidthLimits(const QList<double> &minimumWidths, double availableWidth);

// None when any row is not laid out (a table half laid out would give a wrong grid).
[[nodiscard]] std::optional<TableGeometry> tableGeometryOf(qsizetype tableStart, const QList<double> &columnWidths,
                                                           const QList<double> &minimumWidths, double availableWidth,
                                                           const QList<RowBand> &rowBands, double left);

// A cell's rectangle; none past the laid-out columns or for a row not laid out.
[[nodiscard]] std::optional<QRectF> cellRectOf(const QList<double> &columnWidths, const RowBand &rowBand, int column,
                                               double left);

// The column under x (relative to the table's left edge); none left of it or past its width.
[[nodiscard]] std::optional<int> columnAtX(const QList<double> &columnWidths, double x);

}  // namespace tuvo
