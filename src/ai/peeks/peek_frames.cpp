/*
 * Works out the caret peek as pure functions of time and size. caretPeekFrame() combines a slide,
 * a bob with tilt, two blinks and the caret's fade, each with its own window within the 0 to 1
 * run. Lengths scale with the square's side, apart from the caret width's limits and the lid's
 * margin of 1.
 */
#include "ai/peeks/peek_frames.h"

#include <QEasingCurve>
#include <QPointF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tuvo {

// The spline starts at (0, 0) by itself, so only the two control points and the end are given.
QEasingCurve cubicBezierCurve(double x1, double y1, double x2, double y2) {
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
  return curve;
}

namespace {

const QEasingCurve &slideOut() {
  // The second control point's y lies above 1, which is what carries the slide past its rest
  // position.
  static const QEasingCurve curve = cubicBezierCurve(0.175, 0.885, 0.32, 1.275);
  return curve;
}
const QEasingCurve &slideBack() {
  static const QEasingCurve curve = cubicBezierCurve(0.55, 0.055, 0.675, 0.19);
  return curve;
}
const QEasingCurve &lid() {
  static const QEasingCurve curve = cubicBezierCurve(0.42, 0, 0.58, 1);
  return curve;
}

constexpr double kMascotWidth = 0.26775;
constexpr double kMascotHeight = 0.504;

double caretWidth(double size) { return std::clamp(0.042 * size, 1.5, 2.2); }

double slideAt(double t) {
  if (t < 0.1) return 0;
  if (t < 0.36) return slideOut().valueForProgress((t - 0.1) / 0.26);
  if (t < 0.7) return 1;
  if (t < 0.94) return 1 - slideBack().valueForProgress((t - 0.7) / 0.24);
  return 0;
}

// Rises from 0 to 1 and falls back within 0.035 either side of centre. At t = 0.4325 with centre
// 0.45 the distance is half of that, so the lid is half closed.
double blinkAt(double t, double centre) {
  const double off = std::abs(t - centre);
  if (off >= 0.035) return 0;
  return lid().valueForProgress(1 - off / 0.035);
}

}  // namespace

CaretPeekGeometry caretPeekGeometry(double size) {
  const double w = caretWidth(size);
  const double centre = 0.24 * size;
  CaretPeekGeometry g;
  g.caret = QRectF(centre - w / 2, 0.22 * size, w, 0.56 * size);
  g.windowLeft = centre;
  const double mw = kMascotWidth * size;
  const double mh = kMascotHeight * size;
  // The box starts at the caret's middle, not its right edge: at size 44 both are at x = 10.56.
  g.mascot = QRectF(centre, (size - mh) / 2, mw, mh);
  return g;
}

CaretPeekFrame caretPeekFrame(double t, double size) {
  t = std::clamp(t, 0.0, 1.0);
  CaretPeekFrame f;
  if (t < 0.06) f.caretOpacity = t / 0.06;
  else if (t <= 0.92) f.caretOpacity = 1;
  else f.caretOpacity = std::clamp((1 - t) / 0.08, 0.0, 1.0);
  f.slide = slideAt(t);
  // Hidden means shifted by the box plus one caret width. At size 44 that is -13.629, which puts
  // the box's right edge at 8.712, left of windowLeft at 10.56.
  f.dx = -(kMascotWidth * size + caretWidth(size)) * (1 - f.slide);
  if (t >= 0.36 && t <= 0.7) {
    // Half a sine wave over the time at rest: zero at both ends, so the bob joins the slides
    // without a jump, and highest at t = 0.53.
    const double wave = std::sin(std::numbers::pi * (t - 0.36) / 0.34);
    f.dy = -0.018 * size * wave;
    f.tilt = 0.025 * wave;
  }
  // The blinks span 0.415 to 0.485 and 0.555 to 0.625 and never overlap, so max just picks the one
  // under way.
  f.closed = std::max(blinkAt(t, 0.45), blinkAt(t, 0.59));
  return f;
}

std::array<MascotEye, 2> mascotEyes(QSizeF box) {
  const double w = 0.1 * box.width();
  const double h = 0.074 * box.height();
  auto eye = [&](double cx, double cy, double lift) {
    return MascotEye{QRectF(cx * box.width() - w / 2, cy * box.height() - h / 2, w, h), lift};
  };
  return {eye(0.27, 0.268, 0.012), eye(0.55, 0.158, 0.008)};
}

double lashOpacity(double closed) { return std::clamp((closed - 0.58) / 0.42, 0.0, 1.0); }

QRectF lidRect(const QRectF &eye, double closed) {
  return QRectF(QPointF(eye.left() - 1, eye.top() - 1), QPointF(eye.right() + 1, eye.top() + eye.height() * closed));
}

}  // namespace tuvo
