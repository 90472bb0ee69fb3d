#pragma once

#include "kit/theme/interface_scale.h"
#include "kit/theme/text_style.h"
#include "kit/theme/views/interface_font.h"

#include <QFont>

#include <cmath>

namespace tuvo {

// The settings page's text at `px` before the window's zoom and the interface text size, for
// painting.
[[nodiscard]] inline QFont settingsFont(double px, int weight = 400, const QString &family = kInterfaceFamily) {
  QFont f(family);
  f.setPixelSize(int(std::lround(interfaceScale().textSize(px))));
  f.setWeight(static_cast<QFont::Weight>(weight));
  return f;
}

// Gives the view that text and keeps it at `px` when the zoom or the text size changes.
inline void setSettingsFont(QWidget &view, double px, int weight = 400, const QString &family = kInterfaceFamily) {
  setInterfaceFont(view, settingsFont(px, weight, family), px);
}

}  // namespace tuvo
