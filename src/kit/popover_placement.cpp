/*
 * Works out a card's x and y separately, each kept off the overlay's edges as far as the card's
 * size allows.
 */
#include "kit/popover_placement.h"

#include <algorithm>

namespace tuvo {

namespace {

constexpr double kEdge = 8;
constexpr double kGap = 6;

}  // namespace

QPointF PopoverPlacement::position(QSizeF overlay, QSizeF card) const {
  const double w = card.width();
  const double h = card.height();
  double x = kEdge;
  // std::clamp needs a low bound that is not above the high one, so a card too wide for both
  // margins stays at the left edge.
  if (overlay.width() - w - kEdge > kEdge)
    x = std::clamp(anchor.center().x() - w / 2, kEdge, overlay.width() - w - kEdge);
  const double top = insets.top() + kEdge;
  double y = anchor.top() - kGap - h;
  if (y < top) {
    // The largest y that still leaves the bottom margin free.
    const double m = overlay.height() - insets.bottom() - h - kEdge;
    y = m > top ? std::clamp(anchor.bottom() + kGap, top, m) : top;
  }
  return {x, y};
}

}  // namespace tuvo
