/*
 * Decides which drawing element lies under a point and where a dragged end point lands.
 * topElementAt asks hitTestElement about one element after another, which first rejects by the
 * grown paint bounds and then measures the distance to the shape, mostly through
 * distanceToSegment. constrainEndPoint stands apart from hit testing. Nothing here keeps state.
 */
#include "drawings/drawing_hits.h"

#include "drawings/drawing_renderer.h"

#include <cmath>
#include <numbers>

namespace tuvo {
namespace {

bool insideHalfOpen(const QRectF &r, QPointF q) {
  return q.x() >= r.left() && q.x() < r.right() && q.y() >= r.top() && q.y() < r.bottom();
}

double hitLength(QPointF v) {
  return std::hypot(v.x(), v.y());
}

}  // namespace

double distanceToSegment(QPointF q, QPointF a, QPointF b) {
  const QPointF v = b - a;
  // Guards the division below. Clamping u makes points past an end measure to that end: for a
  // (0,0), b (10,0), q (13,4), u is 1.3, cut to 1, giving 5.
  const double len2 = QPointF::dotProduct(v, v);
  if (len2 == 0) return hitLength(q - a);
  const double u = std::clamp(QPointF::dotProduct(q - a, v) / len2, 0.0, 1.0);
  return hitLength(q - (a + u * v));
}

bool hitTestElement(const DrawingElement &e, QPointF q, double tolerance) {
  const double t = tolerance + e.strokeWidth() / 2;
  if (!insideHalfOpen(paintBoundsOf(e).adjusted(-t, -t, t, t), q)) return false;
  switch (e.kind()) {
    case DrawKind::text:
      return true;
    case DrawKind::pen: {
      const qsizetype n = e.points().size() / 2;
      // A lone point has no segment for the loop; with no points at all the loop is skipped and
      // nothing is hit.
      if (n == 1) return hitLength(q - e.pointAt(0)) <= t;
      for (qsizetype i = 0; i + 1 < n; ++i) {
        if (distanceToSegment(q, e.pointAt(i), e.pointAt(i + 1)) <= t) return true;
      }
      return false;
    }
    case DrawKind::line:
    case DrawKind::arrow:
      // The size check must come first, as pointAt(1) needs four coordinates.
      return e.points().size() >= 4 && distanceToSegment(q, e.pointAt(0), e.pointAt(1)) <= t;
    case DrawKind::rect: {
      const QRectF b = e.bounds();
      return distanceToSegment(q, b.topLeft(), b.topRight()) <= t ||
             distanceToSegment(q, b.topRight(), b.bottomRight()) <= t ||
             distanceToSegment(q, b.bottomRight(), b.bottomLeft()) <= t ||
             distanceToSegment(q, b.bottomLeft(), b.topLeft()) <= t;
    }
    case DrawKind::ellipse: {
      const QRectF b = e.bounds();
      const double rx = b.width() / 2;
      const double ry = b.height() / 2;
      const QPointF c = b.center();
      // Scales the ellipse to a unit circle, then back by the smaller radius: exact for circles,
      // otherwise an estimate. Below a radius of 1 the bounds' diagonal stands in, avoiding tiny
      // divisors.
      if (rx >= 1 && ry >= 1) {
        const double dx = (q.x() - c.x()) / rx;
        const double dy = (q.y() - c.y()) / ry;
        return std::abs(std::sqrt(dx * dx + dy * dy) - 1) * std::min(rx, ry) <= t;
      }
      return distanceToSegment(q, b.topLeft(), b.bottomRight()) <= t;
    }
  }
  return false;
}

std::optional<DrawingElement> topElementAt(const QList<DrawingElement> &elements, QPointF q, double tolerance) {
  for (qsizetype i = elements.size() - 1; i >= 0; --i) {
    if (hitTestElement(elements[i], q, tolerance)) return elements[i];
  }
  return std::nullopt;
}

QPointF constrainEndPoint(DrawKind kind, QPointF start, QPointF pointer, bool shift) {
  if (!shift) return pointer;
  const QPointF d = pointer - start;
  switch (kind) {
    case DrawKind::rect:
    case DrawKind::ellipse: {
      // The longer side wins and each direction is kept: a drag of (30,-50) becomes (50,-50).
      const double s = std::max(std::abs(d.x()), std::abs(d.y()));
      return start + QPointF(d.x() >= 0 ? s : -s, d.y() >= 0 ? s : -s);
    }
    case DrawKind::line:
    case DrawKind::arrow: {
      constexpr double kStep = std::numbers::pi / 4;
      // Only the angle snaps; the dragged length stays, so (10,3) becomes about (10.44,0).
      const double a = std::round(std::atan2(d.y(), d.x()) / kStep) * kStep;
      const double len = hitLength(d);
      return start + QPointF(len * std::cos(a), len * std::sin(a));
    }
    case DrawKind::pen:
    case DrawKind::text:
      return pointer;
  }
  return pointer;
}

}  // namespace tuvo
