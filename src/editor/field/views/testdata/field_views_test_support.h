#pragma once

#include <QFont>

namespace tuvo::testing {

// A font every test machine has, at a size the expected geometry was measured with.
inline QFont fixtureFont() {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(16);
  return font;
}

}  // namespace tuvo::testing
