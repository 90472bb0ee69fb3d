/*
 * Turns the settings, the night timer's flag and the system contrast flag into one theme choice. A
 * change of any input leads to rebuild, which gathers all values afresh, resolves them and signals
 * only if the outcome differs from the stored choice.
 */
#include "ui/theme/theme_controller.h"

#include "settings/app_settings.h"

namespace tuvo {

ThemeSettingsSource ThemeSettingsSource::from(AppSettings &s) {
  return {s.appearance(), s.theme(), s.nightTheme(), s.increaseContrast(), s.glass(), s.transparencyAmount()};
}

ThemeController::ThemeController(ThemeSettingsSource source, Scheduler &scheduler, QTimeZone zone, QObject *parent)
    : QObject(parent), m_source(source), m_night(source.night, scheduler, std::move(zone), this) {
  // Fills m_choice before anyone can ask for it.
  rebuild();
  for (SettingsValueBase *value : std::initializer_list<SettingsValueBase *>{
           &m_source.appearance, &m_source.theme, &m_source.night, &m_source.increaseContrast, &m_source.glass,
           &m_source.transparencyAmount}) {
    // m_night connected to the schedule first, in its own constructor, so its flag is up to date
    // when this rebuild reads it. If the flag flipped, activeChanged has already rebuilt and this
    // second run finds nothing new.
    connect(value, &SettingsValueBase::changed, this, [this] { rebuild(); });
  }
  connect(&m_night, &NightThemeTimer::activeChanged, this, [this] { rebuild(); });
}

void ThemeController::setSystemHighContrast(bool on) {
  if (on == m_systemHighContrast) return;
  m_systemHighContrast = on;
  rebuild();
}

void ThemeController::rebuild() {
  ThemeInputs in;
  in.appearance = m_source.appearance.value();
  in.theme = m_source.theme.value();
  in.night = m_source.night.value();
  in.nightActive = m_night.isActive();
  in.increaseContrast = m_source.increaseContrast.value();
  in.systemHighContrast = m_systemHighContrast;
  in.glass = m_source.glass.value();
  in.transparencyAmount = m_source.transparencyAmount.value();
  ThemeChoice next = resolveThemeChoice(in);
  // Glass and contrast copies are new records every time; compare what they show.
  auto same = [](const UiThemePtr &a, const UiThemePtr &b) {
    return a == b || (a && b && a->debugDump() == b->debugDump());
  };
  // A null light theme marks the first run, which has nothing to compare with.
  const bool changed = !m_choice.light || next.mode != m_choice.mode || !same(next.light, m_choice.light) ||
                       !same(next.dark, m_choice.dark);
  if (!changed) return;
  m_choice = std::move(next);
  emit choiceChanged();
}

}  // namespace tuvo
