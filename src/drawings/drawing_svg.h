#pragma once

#include "drawings/drawing.h"

#include <QString>

#include <optional>

namespace tuvo {

// One self-contained SVG document on a single line; elements without a colour use currentColor,
// so nothing depends on the theme.
[[nodiscard]] QString drawingToSvg(const Drawing &drawing);
// Rounded to a tenth, halves away from zero; integers without a point, minus zero as 0.
[[nodiscard]] QString svgNumber(double value);
// "#rrggbb" from the low 24 bits, or "currentColor" without a colour.
[[nodiscard]] QString svgColour(const std::optional<quint32> &colour);

}  // namespace tuvo
