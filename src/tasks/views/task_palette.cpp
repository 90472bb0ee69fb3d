/*
 * Turns the application theme into the colours and text styles that the task views paint with. It
 * works in two stages: taskThemeRoles() copies the theme's colours into named roles, and
 * taskPalette() mixes those roles into the fills, edges and text colours of the cards. Light
 * themes mostly take roles as they are, while dark themes blend fills from the text colour and
 * lighten some text until it can be read.
 */
#include "tasks/views/task_palette.h"

#include "kit/theme/toolkit_theme.h"
#include "kit/theme/ui_theme.h"

#include <memory>

namespace tuvo {

// Tints towards the text colour, so hovering darkens a light theme and lightens a dark one with
// the same code.
Colour TaskThemeRoles::hoverFill(const Colour &base) const {
  return blendOver(primaryText.withAlpha(isDark() ? 0.07 : 0.078), base);
}

TaskThemeRoles taskThemeRoles(const UiTheme &theme) {
  TaskThemeRoles r;
  r.background = theme.background;
  r.surface = theme.surface;
  r.raisedFill = theme.raisedFill();
  r.raisedSurface = theme.card;
  r.raisedControlFill = theme.keyCapFill;
  r.sidebarFill = theme.panel;
  r.subtleFill = theme.subtleFill();
  r.selectedFill = theme.fillSelected;
  r.border = theme.border;
  r.divider = theme.divider;
  r.faintBorder = theme.hairline;
  r.primaryText = theme.text;
  r.secondaryText = theme.textSecondary;
  r.tertiaryText = theme.textMuted;
  r.headingText = theme.text;
  r.tickedText = theme.textSecondary;
  r.controlBorder = theme.controlOutline;
  r.accent = theme.accent;
  // The splash colour comes out of the toolkit conversion, which takes a shared pointer; the theme
  // is therefore copied for it.
  r.splash = toToolkitTheme(std::make_shared<const UiTheme>(theme)).splash;
  r.accentText = theme.accentText;
  r.accentTint = theme.accentFill;
  r.onAccent = theme.onAccent;
  r.focusRing = theme.focusOutline;
  r.highlight = theme.selection;
  r.shadow = theme.shadow;
  r.defaultSwatch = theme.textMuted;
  r.tagColours = theme.tagColours;
  r.highContrast = theme.isHighContrast;
  return r;
}

// Moves the colour towards light in steps of 10 % of the remaining distance until its contrast
// with the background is 4.5. The 0.05 belongs to the WCAG contrast ratio: a background luminance
// of 0.05 gives 0.10, so the colour needs 0.45, a luminance of 0.40. It stops early once light can
// add nothing, and after 20 steps in any case, so 4.5 is an aim and not a guarantee.
Colour raiseContrast(const Colour &colour, const Colour &background, const Colour &light) {
  Colour c = colour;
  const double lightLum = relativeLuminance(light) + 0.05;
  const double backLum = relativeLuminance(background) + 0.05;
  for (int step = 0; step < 20; ++step) {
    const double lum = relativeLuminance(c) + 0.05;
    if (lightLum <= lum) break;
    if (lum / backLum >= 4.5) break;
    c = lerpColour(c, light, 0.1);
  }
  return c;
}

TaskPalette taskPalette(const TaskThemeRoles &t) {
  TaskPalette p;
  p.cardFill = t.surface;
  p.chipFill = t.raisedFill;
  p.softFill = t.subtleFill;
  p.primaryText = t.primaryText;
  p.mutedText = t.tertiaryText;
  p.focusRing = t.focusRing;
  if (!t.isDark()) {
    p.cardEdge = t.highContrast ? t.border : Colour::black().withAlpha8(15);
    p.inlineCardFill = t.surface;
    p.selectedFill = t.sidebarFill;
    p.buttonFill = t.selectedFill;
    p.secondaryText = t.secondaryText;
    p.accent = t.accentText;
    p.keyHintText = t.tertiaryText;
    p.border = t.border;
    p.keyCapOutline = t.raisedControlFill;
    return p;
  }
  // Lays the text colour thinly over the raised surface; a higher alpha makes a fill stand out
  // more on a dark theme.
  const auto over = [&t](double alpha) { return blendOver(t.primaryText.withAlpha(alpha), t.raisedSurface); };
  p.cardEdge = t.highContrast ? t.border : Colour::white().withAlpha8(18);
  p.inlineCardFill = over(0.05);
  p.selectedFill = over(0.06);
  p.buttonFill = over(0.0817);
  // Needs p.buttonFill from the line above, as the contrast is measured against it; the key hint
  // colour then copies this result.
  p.secondaryText = raiseContrast(t.secondaryText, p.buttonFill, t.primaryText);
  p.accent = raiseContrast(t.accentText, p.cardFill, t.primaryText);
  p.keyHintText = p.secondaryText;
  p.border = t.highContrast ? t.border : t.primaryText.withAlpha8(20);
  p.keyCapOutline = t.highContrast ? t.controlBorder : t.primaryText.withAlpha8(36);
  return p;
}

TextStyle taskTextStyle(const Colour &colour, double size, double lineHeight, double weight) {
  return makeTextStyle(colour, lineHeight, size, weight);
}

TextStyle keyHintTextStyle(const Colour &colour) {
  TextStyle s;
  s.colour = colour;
  s.fontSize = 11;
  // The height is a multiple of the font size, so 14 / 11 gives a line of 14 px for 11 px text.
  s.height = 14.0 / 11.0;
  s.family = kInterfaceFamily;
  s.fallbacks = systemFontFallbacks();
  return s;
}

}  // namespace tuvo
