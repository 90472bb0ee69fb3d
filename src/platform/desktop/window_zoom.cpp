/*
 * Fits a window to the interface zoom: one function finds the display frame the window belongs to,
 * the other uses such a frame as an optional limit for the minimum size and the new bounds.
 */
#include "platform/desktop/window_zoom.h"

#include <algorithm>

namespace tuvo {

std::optional<QRectF> displayForWindow(const QRectF &window, const QList<QRectF> &displays) {
  for (const QRectF &frame : displays) {
    if (frame.contains(window.center())) return frame;
  }
  if (displays.isEmpty()) return std::nullopt;
  return displays.first();
}

ZoomFit fitWindowToZoom(double zoom, const QRectF &window, const std::optional<QRectF> &display) {
  QSizeF minimum(400 * zoom, 520 * zoom);
  // A small display caps the minimum: zoom 2 asks for 800 by 1040, but a height of 1000 leaves 800
  // by 1000.
  if (display) minimum = QSizeF(std::min(minimum.width(), display->width()), std::min(minimum.height(), display->height()));
  ZoomFit fit{minimum, std::nullopt};
  if (window.width() >= minimum.width() && window.height() >= minimum.height()) return fit;
  QRectF bounds(window.topLeft(), QSizeF(std::max(window.width(), minimum.width()), std::max(window.height(), minimum.height())));
  if (display) {
    // The shift is never positive, so the window moves only left or up. At x 1700 and 600 wide it
    // would end at 2300; on a 1920 wide display it moves by -380 to 1320.
    bounds.translate(std::min(0.0, display->right() - bounds.right()), std::min(0.0, display->bottom() - bounds.bottom()));
  }
  fit.bounds = bounds;
  return fit;
}

}  // namespace tuvo
