/*
 * Paints the recap mark at any box size, with offsets and square sides taken from the box width
 * and the colours from the theme.
 */
#include "ai/recaps/views/recap_mark.h"

#include "kit/theme/ui_theme.h"

#include <QColor>
#include <QPen>

namespace tuvo {

void paintRecapMark(QPainter &p, const QRectF &box, const UiTheme &ui) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  QColor badge = ui.accent.toQColor();
  badge.setAlphaF(0.16);
  p.setPen(Qt::NoPen);
  p.setBrush(badge);
  p.drawEllipse(box);
  const double side = box.width() * 0.34;
  const double step = box.width() * 0.09;
  p.setPen(QPen(ui.accent.toQColor(), 1.1));
  p.setBrush(ui.card.toQColor());
  // Runs from the upper right square to the lower left one, so the lower left is painted last and
  // lies on top.
  for (int i = 2; i >= 0; --i) {
    const QPointF centre = box.center() + QPointF(-step + i * step, step - i * step);
    p.drawRoundedRect(QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side), 2, 2);
  }
  p.restore();
}

}  // namespace tuvo
