#pragma once

#include "kit/theme/theme_choice.h"

#include <QMarginsF>
#include <QSizeF>

namespace tuvo {

class AppRoot;
class AppSettings;

// The light and dark themes and the mode the application view shows: the chosen theme,
// the night schedule's dark theme while night is in force, contrast from the setting or
// else the system, and the window glass when asked for.
[[nodiscard]] ThemeChoice shellThemes(AppSettings &settings, const AppRoot &root, bool withGlass);
// The system asks for more contrast, through its channel or its accessibility features.
[[nodiscard]] bool wantsHighContrast(const AppRoot &root, bool platformHighContrast);
// The theme the screens see: with the glass setting on but the window opaque (the material
// did not confirm, or high contrast), both glass opacities become 1.
[[nodiscard]] UiThemePtr screenTheme(const UiThemePtr &theme, bool glassSetting, bool opaque);

// What the screens are told about the view.
struct MediaInfo {
  QSizeF size;
  double devicePixelRatio = 1;
  QMarginsF padding;
  QMarginsF viewPadding;
  QMarginsF viewInsets;
  QMarginsF gestureInsets;
  double textScale = 1;
  bool highContrast = false;
  friend bool operator==(const MediaInfo &, const MediaInfo &) = default;
};

// The view's media seen through a zoom factor z: sizes and insets divided, pixels per
// point multiplied.
[[nodiscard]] MediaInfo zoomedMedia(const MediaInfo &media, double zoom);
// zoomedMedia, then a negative bottom inset shown as 0 (with the view padding's bottom as
// padding), the text size factor and the contrast flag.
[[nodiscard]] MediaInfo screenMedia(const MediaInfo &media, double zoom, AppTextSize textSize, bool highContrast);

}  // namespace tuvo
