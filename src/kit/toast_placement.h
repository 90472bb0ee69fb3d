#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <optional>

namespace tuvo {

// A screen area the toast must keep clear of, in window coordinates. An edge is a column of the
// window's own frame (the navigation rail): unlike a side panel, the toast keeps out of it even
// when the band beside the panels is too narrow.
struct ToastInsetArea {
  enum class Kind { dock, side, bottom, edge };
  Kind kind = Kind::bottom;
  QRectF box;
  bool insideSideArea = false;  // a bottom area within a side panel
};

struct ToastPlacement {
  double lift = 0;
  double left = 0;
  double right = 0;
  std::optional<double> anchor;

  friend bool operator==(const ToastPlacement &, const ToastPlacement &) = default;
};

inline constexpr double kToastMinBand = 320;
inline constexpr double kToastEdgeMargin = 16;
inline constexpr double kToastBottomGap = 24;
inline constexpr double kToastAnchorGap = 8;

[[nodiscard]] ToastPlacement computeToastPlacement(QSizeF window, const QList<ToastInsetArea> &areas);
// The toast's rectangle: centred in the band, pinned above the lift or just above the anchor.
[[nodiscard]] QRectF toastGeometry(const ToastPlacement &placement, QSizeF window, QSizeF toast,
                                   double bottomInset = 0);

}  // namespace tuvo
