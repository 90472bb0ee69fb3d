/*
 * Decides whether a night window covers a given time, formats minutes as clock text and works out
 * the wait until the wall clock's next full minute.
 */
#include "kit/theme/night_schedule.h"

#include "core/time/zones.h"

namespace tuvo {

bool isNightActiveAt(const NightThemeSchedule &schedule, QTime localTime) {
  if (!schedule.enabled || !localTime.isValid()) return false;
  const int m = localTime.hour() * 60 + localTime.minute();
  // The start is included and the end is not. From 1320 to 360, 23:00 (1380) passes the first
  // test, 05:59 (359) the second, and 06:00 neither.
  if (schedule.to < schedule.from) return m >= schedule.from || m < schedule.to;
  return schedule.from <= m && m < schedule.to;
}

bool isNightActiveAt(const NightThemeSchedule &schedule, Instant at, const QTimeZone &zone) {
  return isNightActiveAt(schedule, zones::timeAt(at, zone));
}

QString formatClockMinutes(int minutes) {
  const int hours = minutes / 60;
  int rest = minutes % 60;
  if (rest < 0) rest += 60;
  return QStringLiteral("%1:%2").arg(hours, 2, 10, QLatin1Char('0')).arg(rest, 2, 10, QLatin1Char('0'));
}

std::chrono::microseconds untilNextMinute(Instant at, const QTimeZone &zone) {
  // The zone's offset is whole seconds, so the sub-second part is the instant's own.
  const std::int64_t micros = at.micros();
  std::int64_t subSecond = micros % 1'000'000;
  // In C++ the remainder takes the dividend's sign, so -1 µs becomes 999,999.
  if (subSecond < 0) subSecond += 1'000'000;
  const int seconds = zones::timeAt(at, zone).second();
  return std::chrono::microseconds(60'000'000 - std::int64_t(seconds) * 1'000'000 - subSecond);
}

}  // namespace tuvo
