#pragma once

#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace tuvo {

// Where a small card over text goes (the link popup, the keyword tooltip): centred on the
// anchor, above it when there is room, else below, always 8 px inside the overlay.
struct PopoverPlacement {
  QRectF anchor;
  QMarginsF insets;

  [[nodiscard]] QPointF position(QSizeF overlay, QSizeF card) const;
  friend bool operator==(const PopoverPlacement &, const PopoverPlacement &) = default;
};

}  // namespace tuvo
