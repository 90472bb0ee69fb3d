#pragma once

#include <QList>
#include <QRectF>

#include <optional>

namespace tuvo {

inline constexpr double kFocusRingDefaultRadius = 7;

// Where the focus ring is stroked, in the ring layer's coordinates.
struct FocusRingShape {
  QRectF ring;
  double radius = 0;
  QRectF paintClip;  // the visible area grown by the stroke, so a clipped control shows part of its ring

  friend bool operator==(const FocusRingShape &, const FocusRingShape &) = default;
};

[[nodiscard]] inline double focusRingStroke(bool highContrast) { return highContrast ? 3 : 2; }

// The ring around `target` (the control's box), seen through `clips` (the clip of each of its
// ancestors) inside `layer` (the ring layer's own box): none when the control is scrolled or
// clipped out of sight; kept inside the layer by half the stroke so that it stays whole at
// the window's edge. `radius` is the control's own corner radius.
[[nodiscard]] std::optional<FocusRingShape> focusRingShape(const QRectF &target, const QList<QRectF> &clips,
                                                           const QRectF &layer, double stroke,
                                                           double radius = kFocusRingDefaultRadius);

}  // namespace tuvo
