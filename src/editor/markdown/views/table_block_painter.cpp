#include "editor/markdown/views/table_block_painter.h"

#include "editor/markdown/styling/decoration_geometry.h"
#include "editor/markdown/styling/text_measurer.h"
#include "editor/markdown/table_layout_cache.h"

#include <QPainter>
#include <QPainterPath>

namespace tuvo::markdown {
namespace {

constexpr double kTableRadius = 10;
constexpr double kCellLead = TableLayoutCache::kCellInset / 2;

}  // namespace

std::optional<std::pair<double, double>> tableRowBand(const FieldLineLayout &lines, double yOffset, qsizetype start,
                                                      qsizetype end) {
  const int first = lines.lineOf(start);
  const int last = lines.lineOf(std::max(start, end - 1));
  const double top = lines.lineTop(first) + yOffset;
  const double bottom = lines.lineTop(last + 1) + yOffset;
  if (!(top < bottom)) return std::nullopt;
  return std::pair{top, bottom};
}

std::optional<QRectF> paintTableBlock(QPainter &painter, const TableLayoutCache &layout, const TableSpan &table,
                                      const FieldLineLayout &lines, double yOffset, double left,
                                      const DecorationColours &colours) {
  if (layout.columnCount() == 0) return std::nullopt;
  struct Band {
    int row;
    double top;
    double bottom;
  };
  QList<Band> bands;
  for (int i = 0; i < table.rows.size(); ++i) {
    const TableRowSpan &row = table.rows[i];
    const qsizetype end = row.isHeader ? std::max(row.end, table.delimiterEnd) : row.end;
    if (const auto band = tableRowBand(lines, yOffset, row.start, end)) bands.append({i, band->first, band->second});
  }
  if (bands.isEmpty()) return std::nullopt;
  const QRectF rect(QPointF(left, bands.first().top), QPointF(left + layout.totalWidth(), bands.last().bottom));
  QPainterPath frame;
  frame.addRoundedRect(rect, kTableRadius, kTableRadius);

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setClipPath(frame, Qt::IntersectClip);
  for (const Band &band : bands) {
    const TableRowSpan &row = table.rows[band.row];
    if (row.isHeader) {
      painter.fillRect(QRectF(rect.left(), band.top, rect.width(), band.bottom - band.top), colours.table.toQColor());
    } else if (band.top > rect.top()) {
      painter.fillRect(QRectF(rect.left(), band.top, rect.width(), 1), colours.divider.toQColor());
    }
    double columnLeft = left;
    for (int j = 0; j < layout.columnCount(); ++j) {
      const double width = layout.columnWidths[j];
      if (const CellTextLayout *cell = layout.cell(band.row, j)) {
        const double free = std::max(0.0, width - TableLayoutCache::kCellInset - cell->width());
        const MarkdownCellAlign align = table.alignmentOf(j);
        const double shift = align == MarkdownCellAlign::Center ? free / 2 : align == MarkdownCellAlign::End ? free : 0;
        const double y = band.top + (band.bottom - band.top - cell->height()) / 2;
        cell->draw(painter, QPointF(columnLeft + kCellLead + shift, y));
      }
      columnLeft += width;
    }
  }
  painter.restore();

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(colours.divider.toQColor(), 1));
  painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), kTableRadius, kTableRadius);
  painter.restore();
  return rect;
}

}  // namespace tuvo::markdown
