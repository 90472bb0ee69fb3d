/*
 * Computes the positions of the rail's dots and the rule's squares apart from painting them, so
 * the geometry can be had without a painter; each paint method then draws what its list holds.
 */
#include "ai/recaps/views/recap_rail.h"

#include <cmath>

namespace tuvo {

namespace {

// The nearest whole number, halves away from zero.
double nearest(double v) { return std::round(v); }

}  // namespace

QList<QPointF> RecapRailPainter::dots(double height) const {
  QList<QPointF> out;
  // The first centre lies one radius below the top. With top 0 and height 10 the centres are 0.75,
  // 3.75, 6.75 and 9.75.
  for (double y = top + 0.75; y < height; y += 3) out.append({x, y});
  return out;
}

void RecapRailPainter::paint(QPainter &p, double height) const {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(colour.toQColor());
  for (const QPointF &dot : dots(height)) p.drawEllipse(dot, 0.75, 0.75);
  p.restore();
}

bool RecapRailPainter::shouldRepaint(const RecapRailPainter &previous) const {
  return x != previous.x || top != previous.top || !(colour == previous.colour);
}

QList<QRectF> DottedRulePainter::squares(const QTransform &transform, QSizeF size) {
  QList<QRectF> out;
  const double tx = transform.dx(), ty = transform.dy();
  const double y = nearest(size.height() / 2 + ty) - ty - 0.5;
  // Starts where the translated x is a whole number, and steps of 2 keep it so. For tx = 10.3 the
  // start is -0.3, which is skipped, and the next square at 1.7 lands on 12. A square that would
  // pass the right edge is left out.
  for (double x = nearest(tx) - tx; x + 1 <= size.width(); x += 2)
    if (x >= 0) out.append(QRectF(x, y, 1, 1));
  return out;
}

void DottedRulePainter::paint(QPainter &p, QSizeF size) const {
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(colour.toQColor());
  for (const QRectF &square : squares(p.transform(), size)) p.drawRect(square);
  p.restore();
}

}  // namespace tuvo
