/*
 * Computes where menus and popovers go inside an overlay, as pure functions of rectangles and
 * sizes. Anchored menus and popovers are kept in a usable area, the overlay less its padding and a
 * fixed margin, while pointer menus use the overlay size directly. The size limits and the
 * positions rely on the same choice of side, so the two must change together.
 */
#include "kit/menu_placement.h"

#include <algorithm>

namespace tuvo {

namespace {

// std::clamp asserts lo <= hi; layouts with a child larger than the area must not crash.
double clampTo(double v, double lo, double hi) {
  // When hi is below lo, lo wins: clampTo(50, 8, -20) gives 8, so an oversized child keeps its
  // left or top edge in view and runs over the opposite one.
  return std::max(lo, std::min(v, hi));
}

QRectF usableArea(QSizeF overlay, const QMarginsF &padding) {
  const QMarginsF m = padding + QMarginsF(kMenuScreenMargin, kMenuScreenMargin, kMenuScreenMargin, kMenuScreenMargin);
  return QRectF(QPointF(0, 0), overlay).marginsRemoved(m);
}

}  // namespace

QPoint MenuGeometry::directionFor(QPointF position, const QRectF &rect) {
  const QPointF c = rect.center();
  return {position.x() > c.x() ? 1 : -1, position.y() > c.y() ? 1 : -1};
}

double menuAnchorMaxWidth(const MenuAnchor &anchor, QSizeF overlay) {
  const QRectF u = usableArea(overlay, anchor.screenPadding);
  const double available = std::max(0.0, u.width());
  // The roomier side counts. The 1 on the right leaves space for the pixel that menuAnchorPosition
  // adds when the menu fits neither above nor below.
  const double wanted = std::max(u.right() - anchor.position.x() - 1, anchor.position.x() - u.left());
  // The lower bound is the smaller of 280 and the available width, which keeps it from passing the
  // upper bound in a narrow overlay.
  return clampTo(wanted, std::min(available, kMenuMinMaxWidth), available);
}

QPointF menuAnchorPosition(const MenuAnchor &anchor, QSizeF overlay, QSizeF child) {
  const QRectF u = usableArea(overlay, anchor.screenPadding);
  const QPointF p = anchor.position;
  const double w = child.width();
  const double h = child.height();
  std::optional<QRectF> rc;
  if (anchor.region) rc = anchor.region->intersected(u);
  // The region guides the menu only if the menu fits in it with the inset on both sides: a width
  // of 144 needs at least 152.
  const bool wide = rc && rc->width() >= w + kMenuRegionInset * 2;
  const double belowTop = anchor.avoid ? std::max(p.y(), anchor.avoid->bottom() + kMenuAvoidGap) : p.y();
  const double aboveBottom = anchor.avoid ? std::min(p.y(), anchor.avoid->top() - kMenuAvoidGap) : p.y();
  const bool fitsBelow = h <= u.bottom() - belowTop;
  const bool fitsAbove = h <= aboveBottom - u.top();
  const bool fitsNeither = !fitsBelow && !fitsAbove;
  const double rightX = fitsNeither ? p.x() + 1 : p.x();
  const double leftX = p.x() - w;
  const double inset = kMenuRegionInset;
  // If the menu fits neither above nor below, the region is used only when one side of the
  // position has room within it; otherwise the plain right-then-left choice below applies.
  const bool useRegion = wide && (!fitsNeither || leftX >= rc->left() + inset || rightX + w <= rc->right() - inset);
  double x;
  if (useRegion) {
    // In a region, hanging left of the position is tried first; outside one, the right side comes
    // first.
    if (leftX >= rc->left() + inset)
      x = leftX;
    else if (rightX + w <= rc->right() - inset)
      x = rightX;
    else
      x = clampTo(leftX, rc->left() + inset, rc->right() - w - inset);
  } else if (rc && !wide) {
    // The menu is wider than the region allows, so its right bound comes from the usable area
    // instead.
    x = clampTo(rightX, rc->left() + inset, std::max(rc->left() + inset, u.right() - w));
  } else {
    x = rightX + w <= u.right() ? rightX : leftX;
  }
  x = clampTo(x, u.left(), u.right() - w);
  double y = fitsBelow ? belowTop : (fitsAbove ? aboveBottom - h : p.y());
  y = clampTo(y, u.top(), u.bottom() - h);
  return {x, y};
}

QPointF pointerMenuPosition(QPointF point, QSizeF overlay, QSizeF child) {
  const double x = std::max(0.0, std::min(point.x(), overlay.width() - child.width() - kMenuScreenMargin));
  const double y = std::max(0.0, std::min(point.y(), overlay.height() - child.height() - kMenuScreenMargin));
  return {x, y};
}

namespace {

QPointF corner(const MenuGeometry &g) {
  const QRectF &m = g.rect;
  return {g.direction.x() > 0 ? m.right() : m.left(), g.direction.y() > 0 ? m.bottom() : m.top()};
}

}  // namespace

QSizeF submenuMaxSize(const MenuGeometry &geometry, const QMarginsF &screenPadding, QSizeF overlay) {
  const QRectF u = usableArea(overlay, screenPadding);
  const QPointF c = corner(geometry);
  // The popover grows away from its corner: with direction +1 that is the right edge and the room
  // lies to its left, with -1 the reverse.
  const double w = geometry.direction.x() >= 0 ? c.x() - u.left() : u.right() - c.x();
  const double h = geometry.direction.y() >= 0 ? c.y() - u.top() : u.bottom() - c.y();
  return {clampTo(w, 0, std::max(0.0, u.width())), clampTo(h, 0, std::max(0.0, u.height()))};
}

QPointF submenuPosition(const MenuGeometry &geometry, const QMarginsF &screenPadding, QSizeF overlay, QSizeF child) {
  const QRectF u = usableArea(overlay, screenPadding);
  const QPointF c = corner(geometry);
  // (1 + direction) / 2 is 0 or 1, so the child either starts at the corner or ends there.
  const QPointF topLeft =
      c - QPointF(child.width() * (1 + geometry.direction.x()) / 2, child.height() * (1 + geometry.direction.y()) / 2);
  const QRectF *r = geometry.region ? &*geometry.region : nullptr;
  const double lo = r ? std::max(u.left(), r->left()) : u.left();
  // The region limits the right side only when the child is no wider than the region.
  const double rightBound = (r && child.width() <= r->width()) ? std::min(u.right(), r->right()) : u.right();
  const double x = clampTo(topLeft.x(), lo, std::max(lo, rightBound - child.width()));
  const double y = clampTo(topLeft.y(), u.top(), u.bottom() - child.height());
  return {x, y};
}

}  // namespace tuvo
