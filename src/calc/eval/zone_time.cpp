/*
 * Converts between instants in microseconds and wall-clock times, with both directions resolving
 * the zone name through zoneNamed.
 */
#include "calc/eval/zone_time.h"

#include "core/time/zones.h"

#include <QTimeZone>

namespace tuvo {

QTimeZone zoneNamed(const std::optional<QString> &name) {
  const QString trimmed = name ? name->trimmed() : QString();
  // Matched after trimming, and only in this exact spelling.
  if (trimmed == u"UTC") return QTimeZone::utc();
  return zones::zoneOrSystem(trimmed);
}

QDateTime timeInZone(qint64 micros, const std::optional<QString> &zone) {
  // Floor to whole milliseconds; the calendar texts show seconds at most.
  qint64 millis = micros / 1000;
  // Division truncates toward zero: -1 µs gives 0 ms, and the negative remainder lowers it to -1.
  if (micros % 1000 < 0) --millis;
  return QDateTime::fromMSecsSinceEpoch(millis, zoneNamed(zone));
}

qint64 instantOfWallClock(QDate date, QTime time, const std::optional<QString> &zone) {
  return zones::fromLocal(date, time, zoneNamed(zone)).micros();
}

}  // namespace tuvo
