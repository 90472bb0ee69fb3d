#pragma once

#include <QList>
#include <QRectF>

#include <functional>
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

namespace tuvo {

// One drawn table row, for the selection painted over it. Offsets are relative to the
// row's start; the row's cells are given in column order.
struct TableRowSelectionInput {
  QList<double> columnWidths;
  double left = 0;
  double top = 0;
  double rowHeight = 0;
  qsizetype rowLength = 0;
  QList<std::pair<qsizetype, qsizetype>> cells;  // [start, end) of each cell's text
  // The boxes of a range of a cell's painted text (offsets within the cell), relative to
  // the cell paragraph's top left, and the paragraph's height.
  std::function<QList<QRectF>(int column, qsizetype from, qsizetype to)> cellTextBoxes;
  std::function<double(int column)> cellTextHeight;
};

// The rectangles of the selection [from, to) within a row: the whole row gives one box as
// wide as the table; otherwise a partly covered cell gives its text boxes and a fully
// covered one its whole column box.
[[nodiscard]] QList<QRectF> tableRowSelectionRects(const TableRowSelectionInput &row, qsizetype from, qsizetype to);

}  // namespace tuvo
