#pragma once

#include <QPainterPath>
#include <QString>
#include <QStringView>

namespace tuvo {

// One outline icon on a 24 x 24 grid: SVG path data, stroked (never filled) at 1.5 px in
// the colour of its surroundings.
struct IconGlyph {
  int codePoint = 0;
  QStringView name;
  QStringView pathData;
  // The set's one element kind besides paths; r == 0 means none.
  double circleX = 0;
  double circleY = 0;
  double circleR = 0;

  friend bool operator==(const IconGlyph &a, const IconGlyph &b) { return a.name == b.name; }
};

inline constexpr double kIconGridSize = 24.0;
inline constexpr double kIconStrokeWidth = 1.5;

// Parses the glyph's path data (M L H V C Q Z and their relative forms) plus its circle, on the 24 x 24 grid. Malformed
// data ends the path where it stops parsing.
[[nodiscard]] QPainterPath iconPath(const IconGlyph &glyph);
[[nodiscard]] QPainterPath parseSvgPath(QStringView data);

}  // namespace tuvo

#include "kit/icon_set.h"  // IWYU pragma: export
