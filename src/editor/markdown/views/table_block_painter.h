#pragma once

#include "editor/markdown/markdown_table_span.h"

#include <QRectF>

#include <optional>

class QColor;
class QPainter;

namespace tuvo::markdown {

class FieldLineLayout;
class TableLayoutCache;
struct DecorationColours;

// The band of full lines that holds [start, end], in layer coordinates; none when the lines
// are not laid out there.
[[nodiscard]] std::optional<std::pair<double, double>> tableRowBand(const FieldLineLayout &lines, double yOffset,
                                                                    qsizetype start, qsizetype end);

// Paints a table as a grid over its hidden rows: a rounded frame as wide as the layout's
// columns, the header row filled, a rule over every other row and each cell's laid-out text
// 14 px into its column (shifted by its alignment), centred in its row. Rows whose lines are
// not laid out are skipped. Answers the painted rectangle; none when nothing was painted.
std::optional<QRectF> paintTableBlock(QPainter &painter, const TableLayoutCache &layout, const TableSpan &table,
                                      const FieldLineLayout &lines, double yOffset, double left,
                                      const DecorationColours &colours);

// The 1 px outline just inside `rect` with round corners of `radius` (at the line's middle),
// filled as a ring: what stroking the rounded rectangle paints, at a fraction of the cost.
void paintRoundedOutline(QPainter &painter, const QRectF &rect, double radius, const QColor &colour);

}  // namespace tuvo::markdown
