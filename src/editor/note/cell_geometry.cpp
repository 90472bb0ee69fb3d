/*
 * Turns column widths and row bands into table edges, drag limits, cell rectangles, the column
 * under a point and selection boxes. Columns are placed by adding up the widths before them, so
 * widths must come in column order. The functions keep no state between calls, and tableGeometryOf
 * takes its limits from columnWidthLimits.
 */
#include "editor/note/cell_geometry.h"

#include <algorithm>

namespace tuvo {

QList<TableColumnLimit> columnWidthLimits(const QList<double> &minimumWidths, double availableWidth) {
  double sum = 0;
  for (double w : minimumWidths) sum += w;
  QList<TableColumnLimit> limits;
  limits.reserve(minimumWidths.size());
  // The others need sum - w at their minimum: with minimums 52 and 60 in 300, the first column may
  // reach 300 - 60 = 240. The max keeps the limit at w when the space is too small.
  for (double w : minimumWidths) limits.append({w, std::max(w, availableWidth - (sum - w))});
  return limits;
}

std::optional<TableGeometry> tableGeometryOf(qsizetype tableStart, const QList<double> &columnWidths,
                                             const QList<double> &minimumWidths, double availableWidth,
                                             const QList<RowBand> &rowBands, double left) {
  if (rowBands.isEmpty() || columnWidths.isEmpty()) return std::nullopt;
  TableGeometry g;
  g.tableStart = tableStart;
  for (const RowBand &band : rowBands) {
    if (!band) return std::nullopt;
    // Only the first band gives its top; later rows add just their bottom, so a gap between two
    // bands would not show in the edges.
    if (g.rowEdges.isEmpty()) g.rowEdges.append(band->first);
    g.rowEdges.append(band->second);
  }
  double x = left;
  g.columnEdges.append(x);
  for (double w : columnWidths) g.columnEdges.append(x += w);
  QList<double> minimums = minimumWidths;
  // Missing minimums become 0 and surplus ones are dropped, giving one limit for each column.
  minimums.resize(columnWidths.size());
  g.limits = columnWidthLimits(minimums, availableWidth);
  return g;
}

std::optional<QRectF> cellRectOf(const QList<double> &columnWidths, const RowBand &rowBand, int column, double left) {
  if (column < 0 || column >= columnWidths.size() || !rowBand) return std::nullopt;
  double x = left;
  for (int i = 0; i < column; ++i) x += columnWidths[i];
  return QRectF(QPointF(x, rowBand->first), QPointF(x + columnWidths[column], rowBand->second));
}

std::optional<int> columnAtX(const QList<double> &columnWidths, double x) {
  if (x < 0) return std::nullopt;
  double right = 0;
  for (int i = 0; i < columnWidths.size(); ++i) {
    right += columnWidths[i];
    // A border belongs to the column on its right: with widths 80 and 120, x = 80 gives column 1.
    if (x < right) return i;
  }
  return std::nullopt;
}

}  // namespace tuvo

namespace tuvo {

QList<QRectF> tableRowSelectionRects(const TableRowSelectionInput &row, qsizetype from, qsizetype to) {
  QList<QRectF> rects;
  if (to <= from) return rects;
  double total = 0;
  for (double w : row.columnWidths) total += w;
  if (from <= 0 && to >= row.rowLength) {
    rects.append(QRectF(row.left, row.top, total, row.rowHeight));
    return rects;
  }
  double x = row.left;
  const qsizetype columns = std::min(row.cells.size(), row.columnWidths.size());
  // x moves on in the loop header so that each continue below still advances it, and it must do so
  // before j grows.
  for (int j = 0; j < columns; x += row.columnWidths[j], ++j) {
    const auto [start, end] = row.cells[j];
    // Tested before the overlap, so an empty cell right at an end of the selection still gets its
    // column box.
    const bool whole = from <= start && to >= end;
    if (!whole && (end <= from || start >= to)) continue;
    if (whole) {
      rects.append(QRectF(x, row.top, row.columnWidths[j], row.rowHeight));
      continue;
    }
    if (!row.cellTextBoxes) continue;
    const double height = row.cellTextHeight ? row.cellTextHeight(j) : 0;
    // Centres the text vertically: a paragraph 20 high in a row 40 high starts 10 below the row's
    // top.
    const QPointF shift(x, row.top + (row.rowHeight - height) / 2);
    for (const QRectF &box : row.cellTextBoxes(j, std::max(from, start) - start, std::min(to, end) - start))
      rects.append(box.translated(shift));
  }
  return rects;
}

}  // namespace tuvo
