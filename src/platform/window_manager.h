#pragma once

#include "platform/window_bounds.h"

#include <QList>
#include <QPointF>

namespace tuvo {

// The visible area of one display, in logical pixels.
struct DisplayArea {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

// The window manager and screen information as the placement needs them. Failures throw.
class WindowManager {
public:
  virtual ~WindowManager() = default;
  [[nodiscard]] virtual QList<DisplayArea> displays() = 0;
  virtual void setPosition(QPointF topLeft) = 0;
  // Middle of the right edge of the window's screen (alignment x 1.0, y 0.0).
  virtual void alignRightMiddle() = 0;
  [[nodiscard]] virtual WindowBounds bounds() = 0;
};

}  // namespace tuvo
