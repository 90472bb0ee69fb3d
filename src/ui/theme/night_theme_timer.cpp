/*
 * Keeps an active flag in step with the night schedule by rechecking it at each full minute and at
 * each change of the setting. recheck compares the fresh value with the stored one and signals
 * only a difference; arm replaces the pending wake-up with the next one.
 */
#include "ui/theme/night_theme_timer.h"

#include "core/time/clock.h"
#include "ui/theme/night_schedule.h"

namespace tuvo {

NightThemeTimer::NightThemeTimer(SettingsValue<NightThemeSchedule> &schedule, Scheduler &scheduler, QTimeZone zone,
                                 QObject *parent)
    : QObject(parent), m_schedule(schedule), m_scheduler(scheduler), m_zone(std::move(zone)) {
  m_active = isNightActiveAt(m_schedule.value(), m_scheduler.clock().now(), m_zone);
  arm();
  connect(&m_schedule, &SettingsValueBase::changed, this, [this] { recheck(); });
}

void NightThemeTimer::recheck() {
  const bool active = isNightActiveAt(m_schedule.value(), m_scheduler.clock().now(), m_zone);
  // Each callback serves one minute, so the next is set here, before the early return and before
  // listeners run.
  arm();
  if (active == m_active) return;
  m_active = active;
  emit activeChanged(active);
}

void NightThemeTimer::arm() {
  m_timer.cancel();
  if (!m_schedule.value().enabled) return;
  const auto wait = untilNextMinute(m_scheduler.clock().now(), m_zone);
  // Round up so that the callback never lands a hair before the minute turns.
  const auto delay = std::chrono::ceil<std::chrono::milliseconds>(wait);
  m_timer = m_scheduler.schedule(delay, this, [this] { recheck(); });
}

}  // namespace tuvo
