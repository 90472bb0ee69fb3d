/*
 * Works out where a toast may go and then its exact rectangle. computeToastPlacement first finds
 * the span left by the frame's edge columns, then narrows it by side panels and collects how far
 * bottom bars push the toast up; a dock overrides all of that. toastGeometry turns the resulting
 * band and lift, or anchor, into a rectangle. Both depend on their arguments alone.
 */
#include "kit/toast_placement.h"

#include <algorithm>

namespace tuvo {

ToastPlacement computeToastPlacement(QSizeF window, const QList<ToastInsetArea> &areas) {
  // The window less its frame's columns: what the toast may span at most.
  double frameLeft = 0;
  double frameRight = window.width();
  for (const ToastInsetArea &area : areas) {
    if (area.kind != ToastInsetArea::Kind::edge || area.box.width() <= 0) continue;
    // The area's midpoint decides which side it takes room from; one centred exactly counts as
    // right.
    if (area.box.x() + area.box.width() / 2 >= window.width() / 2)
      frameRight = std::min(frameRight, area.box.x());
    else
      frameLeft = std::max(frameLeft, area.box.x() + area.box.width());
  }
  // A frame that leaves too little room is not kept clear: the toast must still fit.
  if (frameRight - frameLeft < kToastMinBand) {
    frameLeft = 0;
    frameRight = window.width();
  }
  double right = frameRight;
  double left = frameLeft;
  double lift = 0;
  double narrowLift = 0;
  for (const ToastInsetArea &area : areas) {
    const QRectF &box = area.box;
    switch (area.kind) {
      case ToastInsetArea::Kind::dock:
        // Returns at once, dropping what earlier areas gave and skipping later ones; the band is
        // the whole window, edges included.
        return {0, 0, window.width(), box.bottom()};
      case ToastInsetArea::Kind::side:
        // A collapsed panel may still have a position inside the window, which would narrow the
        // band.
        if (box.width() <= 0) break;
        if (box.x() + box.width() / 2 >= window.width() / 2)
          right = std::min(right, box.x());
        else
          left = std::max(left, box.x() + box.width());
        break;
      case ToastInsetArea::Kind::edge:
        break;
      case ToastInsetArea::Kind::bottom: {
        const double room = window.height() - box.y() + kToastEdgeMargin;
        if (area.insideSideArea)
          narrowLift = std::max(narrowLift, room);
        else
          lift = std::max(lift, room);
        break;
      }
    }
  }
  // With a wide enough band the toast sits beside the panels, so bars inside them don't lift it.
  if (right - left >= kToastMinBand) return {lift, left, right, std::nullopt};
  return {std::max(lift, narrowLift), frameLeft, frameRight, std::nullopt};
}

QRectF toastGeometry(const ToastPlacement &placement, QSizeF window, QSizeF toast, double bottomInset) {
  const double bandLeft = placement.left + kToastEdgeMargin;
  const double bandRight = placement.right - kToastEdgeMargin;
  // A toast wider than its band shrinks to fit, and a band narrower than its two margins gives
  // zero, not a negative width.
  const double width = std::min(toast.width(), std::max(0.0, bandRight - bandLeft));
  const double x = bandLeft + (bandRight - bandLeft - width) / 2;
  double bottom;
  if (placement.anchor)
    bottom = *placement.anchor - kToastAnchorGap;
  else
    bottom = window.height() - std::max(placement.lift, bottomInset + kToastBottomGap);
  return {x, bottom - toast.height(), width, toast.height()};
}

}  // namespace tuvo
