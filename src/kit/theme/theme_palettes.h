#pragma once

#include "settings/settings_enums.h"
#include "kit/theme/ui_theme.h"

#include <QString>

#include <utility>

namespace tuvo {

struct ThemePair {
  UiThemePtr dark;
  UiThemePtr light;
};

// Every AppTheme's pair, built once on first use and shared for the whole run.
class ThemePalettes {
public:
  [[nodiscard]] static const ThemePair &pair(AppTheme theme);
  [[nodiscard]] static UiThemePtr riverbankDark();
  [[nodiscard]] static UiThemePtr riverbankLight();
  // The line the appearance settings show for a theme.
  [[nodiscard]] static QString description(AppTheme theme);
};

// The dark member for a dark brightness, the light member otherwise.
[[nodiscard]] UiThemePtr themeFor(AppTheme theme, bool dark);

}  // namespace tuvo
