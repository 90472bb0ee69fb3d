#pragma once

#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>

namespace tuvo {

// Where a menu stood, so that a popover can open in its place. direction is -1 or +1 per
// axis: +1 when the opening position lies right of (below) the menu's centre.
struct MenuGeometry {
  QRectF rect;
  QPoint direction{-1, -1};
  std::optional<QRectF> region;

  [[nodiscard]] static MenuGeometry atPoint(QPointF point) { return {QRectF(point, QSizeF()), {-1, -1}, {}}; }
  [[nodiscard]] static QPoint directionFor(QPointF position, const QRectF &rect);
};

inline constexpr double kMenuScreenMargin = 8;
inline constexpr double kMenuRegionInset = 4;
inline constexpr double kMenuAvoidGap = 4;
inline constexpr double kMenuMinMaxWidth = 280;

struct MenuAnchor {
  QPointF position;
  std::optional<QRectF> region;
  std::optional<QRectF> avoid;
  QMarginsF screenPadding;
};

// Largest width the menu may take at this anchor.
[[nodiscard]] double menuAnchorMaxWidth(const MenuAnchor &anchor, QSizeF overlay);
// Top-left of a menu of size `child` opened at the anchor.
[[nodiscard]] QPointF menuAnchorPosition(const MenuAnchor &anchor, QSizeF overlay, QSizeF child);
// Keeps 8 px from the right and bottom edges; may touch the left and top ones.
[[nodiscard]] QPointF pointerMenuPosition(QPointF point, QSizeF overlay, QSizeF child);
// Places a popover where a menu stood, at the corner nearest the opening position.
[[nodiscard]] QSizeF submenuMaxSize(const MenuGeometry &geometry, const QMarginsF &screenPadding, QSizeF overlay);
[[nodiscard]] QPointF submenuPosition(const MenuGeometry &geometry, const QMarginsF &screenPadding, QSizeF overlay,
                                      QSizeF child);

}  // namespace tuvo
