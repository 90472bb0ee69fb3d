#pragma once

#include "core/time/scheduler.h"
#include "settings/settings_enums.h"
#include "settings/settings_value.h"

#include <QObject>
#include <QTimeZone>

namespace tuvo {

// Follows the night schedule on the wall clock: while the schedule is on it wakes at each
// full minute, re-checks the window and tells when night starts or ends. Not armed while
// the schedule is off.
class NightThemeTimer : public QObject {
  Q_OBJECT

public:
  NightThemeTimer(SettingsValue<NightThemeSchedule> &schedule, Scheduler &scheduler,
                  QTimeZone zone = QTimeZone::systemTimeZone(), QObject *parent = nullptr);

  [[nodiscard]] bool isActive() const { return m_active; }
  [[nodiscard]] bool isArmed() const { return m_timer.isActive(); }

signals:
  void activeChanged(bool active);

private:
  void recheck();
  void arm();

  SettingsValue<NightThemeSchedule> &m_schedule;
  Scheduler &m_scheduler;
  QTimeZone m_zone;
  TimerHandle m_timer;
  bool m_active = false;
};

}  // namespace tuvo
