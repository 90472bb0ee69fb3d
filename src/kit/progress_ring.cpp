/*
 * Turns a progress value into the geometry of a ring with a filled sector, and eases that value
 * over time. The three public shape functions choose radii and stroke width from the shorter side
 * and share ringShape() for the rest. A host asks DoneRingTween for the value at a moment and
 * passes it to doneRingShape(), which switches to the ticked disc once the value reaches 1.
 */
#include "kit/progress_ring.h"

#include <QEasingCurve>

#include <algorithm>

namespace tuvo {

QString doneProgressLabel(int done, int total) {
  return QString::number(done) + QStringLiteral(" of ") + QString::number(total) + QStringLiteral(" done");
}

double doneProgressFraction(int done, int total) {
  // This also avoids a division by zero. The result is not capped at 1; ringShape() caps the
  // sweep.
  if (total <= 0) return 0;
  return static_cast<double>(done) / total;
}

namespace {

QRectF squareAround(QPointF centre, double half) {
  return {centre.x() - half, centre.y() - half, 2 * half, 2 * half};
}

RingShape ringShape(QSizeF size, double value, double ringRadius, double ringWidth, double sectorHalf) {
  RingShape shape;
  const double side = std::min(size.width(), size.height());
  shape.centre = QPointF(size.width() / 2, size.height() / 2);
  shape.ringRadius = ringRadius;
  shape.ringWidth = ringWidth;
  if (value > 0) {
    // Small sizes can make the half side negative: smallRingShape() at side 4 passes 2 - 3 = -1,
    // which becomes an empty square.
    shape.sector = squareAround(shape.centre, std::max(0.0, sectorHalf));
    shape.sweepDegrees = std::min(value, 1.0) * 360;
  }
  shape.discRadius = side / 2;
  return shape;
}

}  // namespace

RingShape doneRingShape(QSizeF size, double value) {
  const double side = std::min(size.width(), size.height());
  const double u = side / 14;
  const double r = side / 2;
  // A stroke 1.5 u wide centred 0.75 u inside the radius ends exactly on the outer edge. The
  // sector stops 0.5 u short of the stroke's inner edge.
  RingShape shape = ringShape(size, value, r - 0.75 * u, 1.5 * u, r - 2 * u);
  if (value >= 1) {
    shape.finishedDisc = true;
    shape.sector.reset();
    shape.sweepDegrees = 0;
    shape.tick = {QPointF(3.9 * u, 7.2 * u), QPointF(6.1 * u, 9.3 * u), QPointF(10.1 * u, 4.9 * u)};
    shape.tickWidth = 1.6 * u;
  }
  return shape;
}

RingShape smallRingShape(QSizeF size, double value) {
  const double r = std::min(size.width(), size.height()) / 2;
  return ringShape(size, value, r - 0.75, 1.5, r - 3);
}

RingShape recapRingShape(QSizeF size, double value) {
  const double side = std::min(size.width(), size.height());
  const double r = side / 2;
  const double s = side / 8;
  // The stroke again ends on the outer edge, and the gap to the sector is s / 2. For side 64, s is
  // 8, the ring radius 28 and the sector's half side 20.
  return ringShape(size, value, r - s / 2, s, r - 1.5 * s);
}

double easeOutCubic(double t) {
  static const QEasingCurve curve = [] {
    QEasingCurve c(QEasingCurve::BezierSpline);
    c.addCubicBezierSegment(QPointF(0.215, 0.61), QPointF(0.355, 1.0), QPointF(1, 1));
    return c;
  }();
  return curve.valueForProgress(std::clamp(t, 0.0, 1.0));
}

void DoneRingTween::retarget(double target, std::chrono::milliseconds elapsed) {
  // Must come before m_to changes, because valueAt() still needs the old target. Afterwards the
  // caller counts elapsed from zero again.
  m_from = valueAt(elapsed);
  m_to = target;
}

double DoneRingTween::valueAt(std::chrono::milliseconds elapsed) const {
  const double t = static_cast<double>(elapsed.count()) / static_cast<double>(kDuration.count());
  // Returns the target itself, not a curve result that may be off by a rounding error, so that a
  // target of 1 does reach the finished disc.
  if (t >= 1) return m_to;
  return m_from + (m_to - m_from) * easeOutCubic(t);
}

}  // namespace tuvo
