#pragma once

// What the caret peek draws at a moment of its run, and where the blink's lids and lashes go:
// plain values, so the views only paint them.
#include <QEasingCurve>
#include <QRectF>
#include <QSizeF>

#include <array>

namespace tuvo {

// The easing curve of one cubic Bézier segment from (0, 0) to (1, 1).
[[nodiscard]] QEasingCurve cubicBezierCurve(double x1, double y1, double x2, double y2);

inline constexpr double kCaretPeekSize = 44.0;
inline constexpr int kCaretPeekMillis = 1600;

// The caret bar and the mascot box inside the peek's square, for a square of side `size`.
struct CaretPeekGeometry {
  QRectF caret;   // the drawn caret bar
  double windowLeft = 0;  // nothing of the mascot shows left of this line
  QRectF mascot;  // the mascot box at rest, just right of the caret
};
[[nodiscard]] CaretPeekGeometry caretPeekGeometry(double size = kCaretPeekSize);

struct CaretPeekFrame {
  double caretOpacity = 0;
  double slide = 0;   // 0 hidden behind the caret, 1 out (overshoots past 1 on the way out)
  double dx = 0;      // the mascot box's offset from rest
  double dy = 0;      // negative is upwards
  double tilt = 0;    // radians clockwise about the box's bottom-left corner
  double closed = 0;  // how far the eyes are closed, 0 open to 1 closed
};
// The frame at t in 0..1 of the run (clamped).
[[nodiscard]] CaretPeekFrame caretPeekFrame(double t, double size = kCaretPeekSize);

struct MascotEye {
  QRectF rect;
  double lift = 0;
};
// The two eyes over a mascot box of the given size.
[[nodiscard]] std::array<MascotEye, 2> mascotEyes(QSizeF box);
// How dark the lash of a closing eye is: 0 until the lid is 58 % down, then up to 1.
[[nodiscard]] double lashOpacity(double closed);
// The lid's fill, from just outside the eye's top down to how far it is closed.
[[nodiscard]] QRectF lidRect(const QRectF &eye, double closed);

}  // namespace tuvo
