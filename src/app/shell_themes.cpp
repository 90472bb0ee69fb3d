/*
 * Turns settings, root state and view measurements into what the screens draw with. Each function
 * computes its result from its arguments and keeps nothing between calls.
 */
#include "app/shell_themes.h"

#include "app/app_root.h"
#include "settings/app_settings.h"
#include "kit/theme/toolkit_theme.h"

namespace tuvo {

bool wantsHighContrast(const AppRoot &root, bool platformHighContrast) {
  return root.systemContrast() || platformHighContrast;
}

ThemeChoice shellThemes(AppSettings &settings, const AppRoot &root, bool withGlass) {
  ThemeInputs in;
  in.appearance = settings.appearance().value();
  in.theme = settings.theme().value();
  in.night = settings.nightTheme().value();
  in.nightActive = root.nightNow();
  in.increaseContrast = settings.increaseContrast().value();
  in.systemHighContrast = wantsHighContrast(root, false);
  in.glass = withGlass && settings.glass().value();
  in.transparencyAmount = settings.transparencyAmount().value();
  return resolveThemeChoice(in);
}

UiThemePtr screenTheme(const UiThemePtr &theme, bool glassSetting, bool opaque) {
  // The same pointer comes back whenever nothing has to change, so a copy is made only if one of
  // the opacities is below 1.
  if (!theme || !glassSetting || !opaque) return theme;
  if (theme->glassOpacity >= 1.0 && theme->glassSideOpacity >= 1.0) return theme;
  return theme->copyWith([](UiTheme &t) {
    t.glassOpacity = 1.0;
    t.glassSideOpacity = 1.0;
  });
}

MediaInfo zoomedMedia(const MediaInfo &media, double zoom) {
  // A zoom of zero or less would make the divisions meaningless and counts as no zoom. At zoom
  // 1.25, a 1200 by 800 view with ratio 2 becomes 960 by 640 with ratio 2.5, which is still 2400
  // by 1600 device pixels.
  if (zoom == 1.0 || zoom <= 0) return media;
  MediaInfo m = media;
  m.size = media.size / zoom;
  m.devicePixelRatio = media.devicePixelRatio * zoom;
  auto scale = [zoom](const QMarginsF &margins) { return margins / zoom; };
  m.padding = scale(media.padding);
  m.viewPadding = scale(media.viewPadding);
  m.viewInsets = scale(media.viewInsets);
  m.gestureInsets = scale(media.gestureInsets);
  return m;
}

MediaInfo screenMedia(const MediaInfo &media, double zoom, AppTextSize textSize, bool highContrast) {
  MediaInfo m = zoomedMedia(media, zoom);
  // Checked after the zoom, so the view padding copied here is already in zoomed units.
  if (m.viewInsets.bottom() < 0) {
    m.viewInsets.setBottom(0);
    m.padding.setBottom(m.viewPadding.bottom());
  }
  m.textScale = textScaleFactor(textSize, m.textScale);
  m.highContrast = highContrast;
  return m;
}

}  // namespace tuvo
