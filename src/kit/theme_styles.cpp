/*
 * Derives a few colours and styles from a theme, working on copies so the theme itself stays
 * unchanged.
 */
#include "kit/theme_styles.h"

#include "kit/theme/ui_theme.h"

#include <algorithm>

namespace tuvo {

Colour glassSurface(const UiTheme &theme) {
  return theme.surface.withAlpha(std::clamp(theme.surface.a * theme.glassOpacity, 0.0, 1.0));
}

Colour opaqueBackground(const UiTheme &theme) {
  return blendOver(theme.background, theme.surface);
}

TextStyle panelTextStyle(const ToolkitTheme &theme) {
  TextStyle style = theme.bodyText;
  // Without a ui record the body text's own colour stays; dangerButtonStyle() has no such fallback
  // and needs the record.
  style.colour = theme.ui ? std::optional<Colour>(theme.ui->text) : style.colour;
  return style;
}

ButtonColours dangerButtonStyle(const ToolkitTheme &theme, ControlStates states) {
  const UiTheme &ui = *theme.ui;
  return {stateFill(theme.scheme.error, ui.fill, ui.onAccent, states), ui.onAccent};
}

}  // namespace tuvo
