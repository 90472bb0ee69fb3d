/*
 * Turns the appearance settings and the platform's contrast signal into a light theme, a dark
 * theme and the mode that picks between them.
 */
#include "kit/theme/theme_choice.h"

#include "kit/theme/theme_palettes.h"

namespace tuvo {
namespace {

UiThemePtr finish(UiThemePtr theme, const ThemeInputs &in, bool highContrast) {
  if (highContrast) theme = theme->highContrast();
  if (in.glass) theme = theme->withGlass(in.transparencyAmount);
  return theme;
}

}  // namespace

ThemeChoice resolveThemeChoice(const ThemeInputs &in) {
  // An explicit false counts as a choice too and beats a systemHighContrast of true.
  const bool highContrast = in.increaseContrast.value_or(in.systemHighContrast);
  const bool night = in.night.enabled && in.nightActive;
  ThemeChoice choice;
  choice.light = finish(themeFor(in.theme, false), in, highContrast);
  // Active night hours replace only the dark slot and force dark mode below; the light slot keeps
  // the everyday theme.
  choice.dark = finish(themeFor(night ? in.night.theme : in.theme, true), in, highContrast);
  choice.mode = night ? AppearanceMode::dark : in.appearance;
  return choice;
}

UiThemePtr shownTheme(const ThemeChoice &choice, bool systemDark) {
  switch (choice.mode) {
    case AppearanceMode::light:
      return choice.light;
    case AppearanceMode::dark:
      return choice.dark;
    case AppearanceMode::system:
      break;
  }
  return systemDark ? choice.dark : choice.light;
}

}  // namespace tuvo
