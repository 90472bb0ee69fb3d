#pragma once

#include "kit/theme/text_style.h"

#include <QFont>

class QWidget;

namespace tuvo {

// Gives the view `font` at `px` before the window's zoom and the interface text size, and keeps
// it there when either changes later: a view made once (an empty state, a hint) follows the
// zoom without being built again.
void setInterfaceFont(QWidget &view, QFont font, double px);
// The same with the font of a text style, at the style's size.
void setInterfaceFont(QWidget &view, const TextStyle &style);

}  // namespace tuvo
