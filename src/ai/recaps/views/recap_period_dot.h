#pragma once

// The circle that leads each row of the sidebar's recap timeline, sized and coloured by the
// kind of its period.
#include "ai/recaps/recap_period.h"
#include "kit/theme/colour.h"

#include <QPainter>
#include <QPointF>

namespace tuvo {

class UiTheme;

struct RecapDotLook {
  double diameter = 0;
  Colour fill;
  double border = 0;  // none at 0
  Colour borderColour;
  friend bool operator==(const RecapDotLook &, const RecapDotLook &) = default;
};

// The fill the sidebar gives every dot: its window surface made opaque over its background.
[[nodiscard]] Colour recapDotFill(const UiTheme &ui);
// `current` counts for a day only: today's dot. A year's dot is filled with the accent
// container colour of the toolkit's colour scheme.
[[nodiscard]] RecapDotLook recapDotLook(RecapKind kind, bool current, const Colour &fill, const Colour &accentContainer,
                                        const UiTheme &ui);
void paintRecapPeriodDot(QPainter &p, QPointF centre, const RecapDotLook &look);

}  // namespace tuvo
