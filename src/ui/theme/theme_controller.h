#pragma once

#include "settings/settings_value.h"
#include "ui/theme/night_theme_timer.h"
#include "ui/theme/theme_choice.h"

#include <QObject>
#include <QTimeZone>

#include <optional>

namespace tuvo {

class AppSettings;

// The appearance values of the settings that the theme follows one by one.
struct ThemeSettingsSource {
  SettingsValue<AppearanceMode> &appearance;
  SettingsValue<AppTheme> &theme;
  SettingsValue<NightThemeSchedule> &night;
  SettingsValue<std::optional<bool>> &increaseContrast;
  SettingsValue<bool> &glass;
  SettingsValue<double> &transparencyAmount;

  [[nodiscard]] static ThemeSettingsSource from(AppSettings &settings);
};

// Resolves the settings, the night schedule and the system's contrast flag into the light
// and dark themes and the mode, and tells when any of them changes.
class ThemeController : public QObject {
  Q_OBJECT

public:
  ThemeController(ThemeSettingsSource source, Scheduler &scheduler, QTimeZone zone = QTimeZone::systemTimeZone(),
                  QObject *parent = nullptr);

  [[nodiscard]] const ThemeChoice &choice() const { return m_choice; }
  [[nodiscard]] const NightThemeTimer &nightTimer() const { return m_night; }
  void setSystemHighContrast(bool on);

signals:
  void choiceChanged();

private:
  void rebuild();

  ThemeSettingsSource m_source;
  NightThemeTimer m_night;
  bool m_systemHighContrast = false;
  ThemeChoice m_choice;
};

}  // namespace tuvo
