/*
 * Paints each eye in two passes, a skin-coloured lid and then a curved lash, at positions computed
 * from the box size. A closed value of 0 or less draws nothing.
 */
#include "ai/views/mascot_blink_painter.h"

#include "ai/peeks/peek_frames.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tuvo {

void MascotBlinkPainter::paint(QPainter &painter, const QRectF &box) const {
  if (m_closed <= 0) return;
  const double lash = lashOpacity(m_closed);
  for (const MascotEye &eye : mascotEyes(box.size())) {
    const QRectF r = eye.rect.translated(box.topLeft());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath lens;
    lens.addEllipse(r);
    // The clip rounds the rectangular lid to the eye and keeps the caller's own clip; restore
    // drops it before the lash is drawn.
    painter.setClipPath(lens, Qt::IntersectClip);
    painter.fillRect(lidRect(r, m_closed), QColor(255, 134, 26));
    painter.restore();
    if (lash <= 0) continue;
    const double h = r.height();
    const double y0 = r.center().y() + 0.04 * h;
    const double inset = 0.14 * r.width();
    QPainterPath arc(QPointF(r.left() + inset, y0));
    arc.quadTo(QPointF(r.center().x(), y0 + (0.18 + eye.lift) * h), QPointF(r.right() - inset, y0 + eye.lift * h));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(painter.opacity() * lash);
    // The pen is 5 wide for a box 200 wide; below a width of 36 the 0.9 minimum applies.
    QPen pen(QColor(58, 35, 24), std::max(0.025 * box.width(), 0.9));
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(arc);
    painter.restore();
  }
}

}  // namespace tuvo
