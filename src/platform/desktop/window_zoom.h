#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace tuvo {

// How the window follows the interface zoom: the minimum size, and new bounds when the
// window is smaller than that (none when it is large enough).
struct ZoomFit {
  QSizeF minimum;
  std::optional<QRectF> bounds;
};

// The display frame holding the window's centre, else the first one, else none.
[[nodiscard]] std::optional<QRectF> displayForWindow(const QRectF &window, const QList<QRectF> &displays);
[[nodiscard]] ZoomFit fitWindowToZoom(double zoom, const QRectF &window, const std::optional<QRectF> &display);

}  // namespace tuvo
