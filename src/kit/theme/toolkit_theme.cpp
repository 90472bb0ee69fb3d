/*
 * Maps a finished UiTheme onto the values that controls draw with, and works out fills and borders
 * for their interaction states. State flags can be combined, so the helpers test them in a fixed
 * order and the first match wins. They keep no state of their own and depend only on their
 * arguments.
 */
#include "kit/theme/toolkit_theme.h"

namespace tuvo {

ToolkitTheme toToolkitTheme(const UiThemePtr &ui) {
  // Dereferenced without a check, so the caller must pass a non-null theme.
  const UiTheme &u = *ui;
  ToolkitTheme t;
  t.ui = ui;
  t.dark = u.isDark();
  t.fontFamily = kInterfaceFamily;
  t.fontFallbacks = systemFontFallbacks();
  // Filled by position in ToolkitColourScheme's order. The fixed pairs depend on t.dark, which
  // must be set before this, and stay the same in high contrast because they do not come from the
  // UiTheme.
  t.scheme = {u.accent,
              u.onAccent,
              Colour::rgb(t.dark ? 0x2B1C12 : 0xFBEADF),
              u.accentText,
              u.surface,
              u.text,
              Colour::rgb(t.dark ? 0xEB534E : 0xC0332E),
              Colour::rgb(t.dark ? 0x291919 : 0xFBE9E8),
              Colour::rgb(t.dark ? 0xEB534E : 0xB02D28)};
  t.pageBackground = u.surface;
  t.canvas = u.panel;
  t.cardColour = u.panel;
  t.divider = u.border;
  t.hover = u.hoverTint();
  t.splash = u.accent.withAlpha(0.08);
  t.icon = u.textSecondary;
  t.cursor = u.accent;
  t.selection = u.selection;
  t.selectionHandle = u.accent;
  t.bodyText = makeTextStyle(u.text, std::nullopt, 14, 400);
  t.appBarTitle =
      withVariableWeight(makeTextStyle(u.titleText, std::nullopt, 14.5, 500, TextStyleOptions().spacing(0)), 600);
  t.menuText = makeTextStyle(u.text, std::nullopt, 13, 500);
  t.buttonLabel = withVariableWeight(makeTextStyle(u.onAccent, std::nullopt, 13, 500), 400);
  t.fieldLabel = makeTextStyle(u.textSecondary, std::nullopt, 13, 500);
  t.fieldHint = makeTextStyle(u.textMuted, std::nullopt, 13, 500);
  t.chipLabel = makeTextStyle(u.textMuted, std::nullopt, kSmallLabelSize, 400);
  // 12 * 1.35 gives a line height of 16.2; the other styles here pass none.
  t.tooltipText = makeTextStyle(u.text, 12 * 1.35, 12, 400);
  t.scrollBarThumb = u.textMuted.withAlpha(0.44);
  return t;
}

Colour stateFill(const Colour &base, const Colour &disabled, const Colour &overlay, ControlStates states) {
  if (states & ControlState::Disabled) return disabled;
  // A pressed control is usually hovered as well, so Pressed is tested first; otherwise the press
  // would show only the 0.07 overlay.
  if (states & ControlState::Pressed) return blendOver(overlay.withAlpha(0.13), base);
  if (states & ControlState::Hovered) return blendOver(overlay.withAlpha(0.07), base);
  return base;
}

// Returns the tint itself, not a blend over a base. `hover` comes back unchanged, so it has to
// carry its own alpha.
Colour hoverOverlay(const Colour &pressedBase, const Colour &hover, ControlStates states) {
  if (states & ControlState::Pressed) return pressedBase.withAlpha(0.11);
  if (states & ControlState::Hovered) return hover;
  return Colour::transparent();
}

InputBorder inputBorder(const Colour &colour, double width) {
  return {colour, width, 7, 4};
}

InputBorder textFieldBorder(const ToolkitTheme &theme, bool error, bool focused) {
  if (error) return inputBorder(theme.scheme.error, focused ? 1.25 : 1.0);
  if (focused) {
    // The theme decides the focus width, so high contrast can thicken it without a case here.
    const BorderSide side = theme.ui->focusBorderSide();
    return inputBorder(side.colour, side.width);
  }
  return inputBorder(Colour::transparent(), 1.0);
}

Colour filledButtonFill(const UiTheme &u, ControlStates states) {
  return stateFill(u.accentFill, u.fill, Colour::white(), states);
}

Colour outlinedButtonFill(const UiTheme &u, ControlStates states) {
  // Unlike stateFill, disabled fades the button's own fill instead of swapping in another colour.
  if (states & ControlState::Disabled) return u.fill.withAlpha(0.55);
  if (states & ControlState::Pressed) return blendOver(u.text.withAlpha(0.13), u.fill);
  if (states & ControlState::Hovered) return blendOver(u.text.withAlpha(0.07), u.fill);
  return u.fill;
}

Colour textButtonFill(const UiTheme &u, ControlStates states) {
  if (states & ControlState::Pressed) return u.accent.withAlpha(0.14);
  if (states & ControlState::Hovered) return u.accent.withAlpha(0.08);
  return Colour::transparent();
}

Colour iconButtonFill(const UiTheme &u, ControlStates states) {
  return hoverOverlay(u.accent, u.hoverTint(), states);
}

// Multiplies, so pass the unscaled factor: feeding a large result back in would turn 1.2 into
// 1.44.
double textScaleFactor(AppTextSize size, double current) {
  switch (size) {
    case AppTextSize::small:
      return current * 0.9;
    case AppTextSize::large:
      return current * 1.2;
    case AppTextSize::standard:
      break;
  }
  return current;
}

}  // namespace tuvo
