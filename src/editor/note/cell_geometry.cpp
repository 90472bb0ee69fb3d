#include "editor/note/cell_geometry.h"

#include <algorithm>

namespace tuvo {

QList<TableColumnLimit> columnWidthLimits(const QList<double> &minimumWidths, double availableWidth) {
  double sum = 0;
  for (double w : minimumWidths) sum += w;
  QList<TableColumnLimit> limits;
  limits.reserve(minimumWidths.size());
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
    if (g.rowEdges.isEmpty()) g.rowEdges.append(band->first);
    g.rowEdges.append(band->second);
  }
  double x = left;
  g.columnEdges.append(x);
  for (double w : columnWidths) g.columnEdges.append(x += w);
  QList<double> minimums = minimumWidths;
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
    if (x < right) return i;
  }
  return std::nullopt;
}

}  // namespace tuvo
