#pragma once

#include <cmath>

namespace tuvo {

// A window rectangle in logical pixels; doubles, so that saved garbage (NaN, infinities)
// can be recognised instead of being normalised away as QRectF would.
struct WindowBounds {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;

  [[nodiscard]] double width() const { return right - left; }
  [[nodiscard]] double height() const { return bottom - top; }
  [[nodiscard]] bool isFinite() const {
    return std::isfinite(left) && std::isfinite(top) && std::isfinite(width()) && std::isfinite(height());
  }
  friend bool operator==(const WindowBounds &, const WindowBounds &) = default;
};

}  // namespace tuvo
