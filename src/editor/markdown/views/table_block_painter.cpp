/*
 * Paints a table in steps that build on each other: the text offsets of each row become a vertical
 * band, the bands give the table's rectangle, and fills, rules and cell texts are then drawn under
 * a clip to it. The outline comes last, over the fills. Cells are looked up by a row's index in
 * the span, so the layout has to belong to the same table.
 */
#include "editor/markdown/views/table_block_painter.h"

#include "editor/markdown/styling/decoration_geometry.h"
#include "editor/markdown/styling/text_measurer.h"
#include "editor/markdown/table_layout_cache.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tuvo::markdown {
namespace {

constexpr double kTableRadius = 10;
// The inset counts both sides of a cell, so half of it lies before the text.
constexpr double kCellLead = TableLayoutCache::kCellInset / 2;

// A row's band with the table's round corners where it meets the table's top or bottom.
QPainterPath bandShape(const QRectF &f, bool roundTop, bool roundBottom) {
  // arcTo takes the box of the whole circle, hence the diameter. Angles start at three o'clock and
  // grow counterclockwise, so the sweeps of -90 go clockwise round the band.
  const double d = 2 * kTableRadius;
  QPainterPath shape;
  if (roundTop) {
    shape.arcMoveTo(QRectF(f.left(), f.top(), d, d), 180);
    shape.arcTo(QRectF(f.left(), f.top(), d, d), 180, -90);
    shape.arcTo(QRectF(f.right() - d, f.top(), d, d), 90, -90);
  } else {
    shape.moveTo(f.topLeft());
    shape.lineTo(f.topRight());
  }
  if (roundBottom) {
    // arcTo first draws a line from the current point to the start of its arc, which gives the
    // band's right side and, in the next call, its lower edge.
    shape.arcTo(QRectF(f.right() - d, f.bottom() - d, d, d), 0, -90);
    shape.arcTo(QRectF(f.left(), f.bottom() - d, d, d), 270, -90);
  } else {
    shape.lineTo(f.bottomRight());
    shape.lineTo(f.bottomLeft());
  }
  shape.closeSubpath();
  return shape;
}

}  // namespace

std::optional<std::pair<double, double>> tableRowBand(const FieldLineLayout &lines, double yOffset, qsizetype start,
                                                      qsizetype end) {
  const int first = lines.lineOf(start);
  // Looks at the character before the end, so a range that ends where the next line starts does
  // not take that line in. An empty range stays on the line of its start.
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
    // The header's band also covers the delimiter line, which has no row of its own: two lines of
    // 40 px give one fill 80 px high.
    const qsizetype end = row.isHeader ? std::max(row.end, table.delimiterEnd) : row.end;
    // Keeps the row's index, since after a skipped row the position in bands no longer matches the
    // one in table.rows.
    if (const auto band = tableRowBand(lines, yOffset, row.start, end)) bands.append({i, band->first, band->second});
  }
  if (bands.isEmpty()) return std::nullopt;
  // Reaches from the first band to the last, so the frame closes round the rows that are laid out.
  // This relies on the rows being in order from top to bottom.
  const QRectF rect(QPointF(left, bands.first().top), QPointF(left + layout.totalWidth(), bands.last().bottom));
  // Only the corners are round: rows taller than the radius reach them with their fill and
  // nothing else, so the rounded shape is drawn as a fill instead of clipping every row to
  // it (an antialiased clip path makes each fill and glyph under it several times dearer).
  const bool roundClip =
      std::any_of(bands.cbegin(), bands.cend(), [](const Band &b) { return b.bottom - b.top < kTableRadius; });
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  if (roundClip) {
    QPainterPath frame;
    frame.addRoundedRect(rect, kTableRadius, kTableRadius);
    painter.setClipPath(frame, Qt::IntersectClip);
  } else {
    // Rounded outwards to whole pixels, so that fractional edges are not cut off.
    painter.setClipRect(rect.toAlignedRect(), Qt::IntersectClip);
  }
  for (const Band &band : bands) {
    const TableRowSpan &row = table.rows[band.row];
    if (row.isHeader) {
      const QRectF fill(rect.left(), band.top, rect.width(), band.bottom - band.top);
      if (roundClip) {
        painter.fillRect(fill, colours.table.toQColor());
      } else {
        // Round where the band meets the table's top or bottom edge, square elsewhere.
        painter.fillPath(bandShape(fill, band.top <= rect.top(), band.bottom >= rect.bottom()),
                         colours.table.toQColor());
      }
    } else if (band.top > rect.top()) {
      painter.fillRect(QRectF(rect.left(), band.top, rect.width(), 1), colours.divider.toQColor());
    }
    double columnLeft = left;
    for (int j = 0; j < layout.columnCount(); ++j) {
      const double width = layout.columnWidths[j];
      if (const CellTextLayout *cell = layout.cell(band.row, j)) {
        // A text wider than its column leaves nothing free and starts at the lead whatever its
        // alignment. An 8 px text in a 60 px column with a 28 px inset leaves 24: centred it
        // shifts by 12, end-aligned by 24.
        const double free = std::max(0.0, width - TableLayoutCache::kCellInset - cell->width());
        const MarkdownCellAlign align = table.alignmentOf(j);
        const double shift = align == MarkdownCellAlign::Center ? free / 2 : align == MarkdownCellAlign::End ? free : 0;
        const double y = band.top + (band.bottom - band.top - cell->height()) / 2;
        cell->draw(painter, QPointF(columnLeft + kCellLead + shift, y));
      }
      columnLeft += width;
    }
  }
  // Drops the clip before the outline is drawn, so that its antialiased edge is not cut.
  painter.restore();

  paintRoundedOutline(painter, rect, kTableRadius, colours.divider.toQColor());
  return rect;
}

void paintRoundedOutline(QPainter &painter, const QRectF &rect, double radius, const QColor &colour) {
  // Below 2 px the inner rectangle, 1 px smaller on each side, would turn inside out.
  if (rect.width() < 2 || rect.height() < 2) return;
  QPainterPath ring;
  // Points inside both rectangles count twice and stay empty, which leaves only the ring between
  // them. A radius of 10 gives 10.5 outside and 9.5 inside.
  ring.setFillRule(Qt::OddEvenFill);
  ring.addRoundedRect(rect, radius + 0.5, radius + 0.5);
  ring.addRoundedRect(rect.adjusted(1, 1, -1, -1), std::max(0.0, radius - 0.5), std::max(0.0, radius - 0.5));
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(ring, colour);
  painter.restore();
}

}  // namespace tuvo::markdown
