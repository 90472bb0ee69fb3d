#pragma once

#include "core/time/instant.h"
#include "settings/settings_enums.h"

#include <QString>
#include <QTime>
#include <QTimeZone>

#include <chrono>

namespace tuvo {

// Whether night applies at a local time of day (seconds ignored). A window whose end is
// before its start wraps past midnight; start == end is an empty window.
[[nodiscard]] bool isNightActiveAt(const NightThemeSchedule &schedule, QTime localTime);
[[nodiscard]] bool isNightActiveAt(const NightThemeSchedule &schedule, Instant at, const QTimeZone &zone);
// "HH:MM" for minutes after midnight.
[[nodiscard]] QString formatClockMinutes(int minutes);
// Time until the next full minute of the zone's wall clock: 60 s minus the seconds,
// milliseconds and microseconds already past.
[[nodiscard]] std::chrono::microseconds untilNextMinute(Instant at, const QTimeZone &zone);

}  // namespace tuvo
