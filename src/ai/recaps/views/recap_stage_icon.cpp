/*
 * Draws the recap mark and, by stage, what surrounds it: nothing but a text colour, a filled disc,
 * or a ring for progress. Both painters save and restore the painter's state around their own
 * changes, so a caller's pen and brush survive. The layers go on from back to front, and that
 * order makes the badge and the disc work.
 */
#include "ai/recaps/views/recap_stage_icon.h"

#include "kit/theme/ui_theme.h"
#include "kit/views/done_progress_ring.h"

#include <QPen>

namespace tuvo {

void paintRecapGlyph(QPainter &p, QPointF centre, double size, const QColor &colour) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  // For a size of 16 the squares are 8.96 wide and shifted by 2.56 each way. Together they span
  // 14.08, or about 15.4 with the pen, so the mark stays within its size.
  const double side = size * 0.56;
  const double step = size * 0.16;
  const double radius = side * 0.22;
  p.setPen(QPen(colour, std::max(1.0, size / 12)));
  p.setBrush(Qt::NoBrush);
  // Runs from the upper right square to the lower left one. None is filled, so the outlines cross
  // visibly.
  for (int i = 2; i >= 0; --i) {
    const QPointF c = centre + QPointF(-step + i * step, step - i * step);
    p.drawRoundedRect(QRectF(c.x() - side / 2, c.y() - side / 2, side, side), radius, radius);
  }
  p.restore();
}

void paintRecapStageIcon(QPainter &p, const QRectF &box, RecapStage stage, double fraction, const UiTheme &ui,
                         const QColor &backdrop) {
  const QPointF centre = box.center();
  const auto disc = [&](double diameter, const QColor &colour) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(centre, diameter / 2, diameter / 2);
    p.restore();
  };
  switch (stage) {
    case RecapStage::ready: paintRecapGlyph(p, centre, 16, ui.textSecondary.toQColor()); break;
    case RecapStage::tooLittle: paintRecapGlyph(p, centre, 16, ui.textFaint.toQColor()); break;
    case RecapStage::made:
      disc(22, ui.accent.toQColor());
      paintRecapGlyph(p, centre, 14, ui.onAccent.toQColor());
      break;
    case RecapStage::going: {
      paintRecapGlyph(p, centre, 16, ui.textSecondary.toQColor());
      // An 11 px badge at the glyph's lower right corner, 2 px past its right and 1 px below.
      const QPointF badge(centre.x() + 8 + 2 - 5.5, centre.y() + 8 + 1 - 5.5);
      p.save();
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(Qt::NoPen);
      // Painted over the glyph to cut a clear spot out of its lines; the ring, 1 px smaller all
      // round, then stands in it.
      p.setBrush(backdrop);
      p.drawEllipse(badge, 5.5, 5.5);
      p.restore();
      paintRecapRing(p, QRectF(badge.x() - 4.5, badge.y() - 4.5, 9, 9), fraction, ui.separator.toQColor());
      break;
    }
    case RecapStage::making:
      disc(22, ui.accent.toQColor());
      paintRecapRing(p, QRectF(centre.x() - 6, centre.y() - 6, 12, 12), fraction, ui.onAccent.toQColor());
      break;
  }
}

}  // namespace tuvo
