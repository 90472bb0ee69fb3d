#pragma once

#include "kit/theme/interface_scale.h"
#include "kit/theme/toolkit_theme.h"

#include <QPalette>
#include <QString>

class QApplication;
class QWidget;

namespace tuvo {

// Qt's palette for the toolkit theme: window, base, text, buttons, highlight, tooltips,
// links and placeholder text, with the disabled group muted.
[[nodiscard]] QPalette toolkitPalette(const ToolkitTheme &theme);
// The style sheet for the controls a palette cannot reach: shapes, paddings, scroll bars,
// menus, tooltips, text fields and the three button kinds (set "buttonKind" to
// "filled", "outlined" or "text" on a QPushButton; outlined is the default). Its lengths and
// text are at the given scale.
[[nodiscard]] QString toolkitStyleSheet(const ToolkitTheme &theme, const InterfaceScale &scale = {});
// Installs only the palette and makes the theme current: the cheap part, for animation frames.
void installToolkitPalette(const ToolkitTheme &theme);
// Installs palette, style sheet and interface font, and makes the theme current: the style
// sheet at the current interface scale, or at the one about to be set.
void installToolkitTheme(QApplication &app, const ToolkitTheme &theme);
void installToolkitTheme(QApplication &app, const ToolkitTheme &theme, const InterfaceScale &scale);

// The UiTheme of the installed toolkit theme. Views may only run after the root view
// installed one; before that this is a programming error.
[[nodiscard]] const UiTheme &currentUiTheme(const QWidget *context = nullptr);
[[nodiscard]] UiThemePtr currentUiThemePtr();
// The desktop's own window colour, not the one the app installed over it.
[[nodiscard]] QColor desktopWindowColour();

}  // namespace tuvo
