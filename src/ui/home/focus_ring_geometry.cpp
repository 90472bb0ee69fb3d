/*
 * Works out where to stroke a focus ring around a control and how much of it may be painted.
 */
#include "ui/home/focus_ring_geometry.h"

namespace tuvo {

std::optional<FocusRingShape> focusRingShape(const QRectF &target, const QList<QRectF> &clips, const QRectF &layer,
                                             double stroke, double radius) {
  if (target.isEmpty() || layer.isEmpty()) return std::nullopt;
  QRectF visible = layer;
  for (const QRectF &clip : clips) visible &= clip;
  if (visible.isEmpty() || !target.intersects(visible)) return std::nullopt;
  // A stroke of 2 puts the ring's path 3 outside the control and its outer edge 4 outside, which
  // equals the margin used for the paint clip.
  const double grow = stroke / 2 + 2;
  const double inset = stroke / 2;
  const QRectF ring = target.adjusted(-grow, -grow, grow, grow) & layer.adjusted(inset, inset, -inset, -inset);
  if (ring.width() <= 0 || ring.height() <= 0) return std::nullopt;
  const double margin = stroke + 2;
  return FocusRingShape{ring, radius + 2, visible.adjusted(-margin, -margin, margin, margin)};
}

}  // namespace tuvo
