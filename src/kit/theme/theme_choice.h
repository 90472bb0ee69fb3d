#pragma once

#include "settings/settings_enums.h"
#include "kit/theme/ui_theme.h"

#include <optional>

namespace tuvo {

// The appearance values the root view reads, plus what the platform says.
struct ThemeInputs {
  AppearanceMode appearance = AppearanceMode::system;
  AppTheme theme = AppTheme::riverbank;
  NightThemeSchedule night;
  bool nightActive = false;
  // The person's choice; none follows the system.
  std::optional<bool> increaseContrast;
  bool systemHighContrast = false;
  bool glass = false;
  double transparencyAmount = 0;
};

// The two themes handed to the toolkit and which one shows.
struct ThemeChoice {
  UiThemePtr light;
  UiThemePtr dark;
  AppearanceMode mode = AppearanceMode::system;
};

[[nodiscard]] ThemeChoice resolveThemeChoice(const ThemeInputs &inputs);
// The theme that shows for a mode, given the system's brightness.
[[nodiscard]] UiThemePtr shownTheme(const ThemeChoice &choice, bool systemDark);

}  // namespace tuvo
