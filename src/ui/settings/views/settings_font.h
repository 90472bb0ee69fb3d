#pragma once

#include "kit/theme/interface_scale.h"
#include "kit/theme/text_style.h"

#include <QFont>

#include <cmath>

namespace tuvo {

// The settings page's text at `px` before the window's zoom and the interface text size.
[[nodiscard]] inline QFont settingsFont(double px, int weight = 400, const QString &family = kInterfaceFamily) {
  QFont f(family);
  f.setPixelSize(int(std::lround(interfaceScale().textSize(px))));
  f.setWeight(static_cast<QFont::Weight>(weight));
  return f;
}

}  // namespace tuvo
