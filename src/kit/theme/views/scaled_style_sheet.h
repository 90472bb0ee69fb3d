#pragma once

#include <QString>

class QWidget;

namespace tuvo {

struct InterfaceScale;

// A view's own style sheet written at 100 %: its px lengths at the given scale. Text sizes follow
// the text scale, line widths stay as written so hairlines stay sharp, every other length follows
// the zoom.
[[nodiscard]] QString scaledStyleSheet(const QString &sheetAt100, const InterfaceScale &scale);
// Sets the view's style sheet at the current scale and keeps the 100 % one, so the sheet is
// written again when the zoom changes.
void setScaledStyleSheet(QWidget &view, const QString &sheetAt100);

}  // namespace tuvo
