#pragma once

#include "kit/theme/colour.h"

#include <QList>
#include <QPointF>

#include <optional>

namespace tuvo {

struct BorderSide {
  Colour colour;
  double width = 1.0;
  friend bool operator==(const BorderSide &, const BorderSide &) = default;
};

struct BoxShadow {
  Colour colour;
  QPointF offset;
  double blur = 0;
  double spread = 0;
  friend bool operator==(const BoxShadow &, const BoxShadow &) = default;
};

// A filled rounded rectangle with an optional border on all four sides.
struct BoxDecoration {
  Colour fill;
  std::optional<BorderSide> border;
  double radius = 0;
  QList<BoxShadow> shadows;
  friend bool operator==(const BoxDecoration &, const BoxDecoration &) = default;
};

}  // namespace tuvo
