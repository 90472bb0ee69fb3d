#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace tuvo {

// "UTC", a zone of the time-zone database, or the machine's zone for nothing, an empty
// name or an unknown one. Never fails.
[[nodiscard]] QTimeZone zoneNamed(const std::optional<QString> &name);

// The wall-clock date and time of an instant (µs since the epoch) in a zone.
[[nodiscard]] QDateTime timeInZone(qint64 micros, const std::optional<QString> &zone);

// The instant (µs since the epoch) at which the zone's clock shows that date and time.
[[nodiscard]] qint64 instantOfWallClock(QDate date, QTime time, const std::optional<QString> &zone);

}  // namespace tuvo
