#pragma once

#include "core/time/instant.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <QTimeZone>

// Calendar questions over the system tz database. Local times that fall into a
// spring-forward gap move forward by the gap's length; times that occur twice in an
// autumn overlap take the earlier moment (the offset in force before the change).
namespace tuvo::zones {

// Also true for link names ("Asia/Calcutta", "US/Eastern") that the id list leaves out.
[[nodiscard]] bool isKnownZone(const QString &id);
// The named zone, or the system zone when the name is empty or unknown.
[[nodiscard]] QTimeZone zoneOrSystem(const QString &id);

// Seconds east of UTC in force at `at`.
[[nodiscard]] int offsetSeconds(Instant at, const QTimeZone &zone);
[[nodiscard]] QDate dateAt(Instant at, const QTimeZone &zone);
[[nodiscard]] QTime timeAt(Instant at, const QTimeZone &zone);
[[nodiscard]] Instant fromLocal(QDate date, QTime time, const QTimeZone &zone);
// The first moment of `date` in the zone (01:00 where midnight falls into a gap).
[[nodiscard]] Instant startOfDay(QDate date, const QTimeZone &zone);

}  // namespace tuvo::zones
