#include "core/time/zones.h"

#include <array>

namespace tuvo::zones {

namespace {

constexpr std::int64_t kMicrosPerSecond = 1'000'000;
constexpr std::int64_t kMicrosPerDay = 86'400 * kMicrosPerSecond;

// Wall-clock micros of a date and time read as if it were UTC.
std::int64_t wallMicros(QDate date, QTime time) {
  return (date.toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * kMicrosPerDay +
         std::int64_t(time.msecsSinceStartOfDay()) * 1000;
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b < 0) ? q - 1 : q;
}

}  // namespace

bool isKnownZone(const QString &id) {
  return !id.isEmpty() && QTimeZone(id.toUtf8()).isValid();
}

QTimeZone zoneOrSystem(const QString &id) {
  if (!id.isEmpty()) {
    QTimeZone zone(id.toUtf8());
    if (zone.isValid()) return zone;
  }
  return QTimeZone::systemTimeZone();
}

int offsetSeconds(Instant at, const QTimeZone &zone) {
  if (!zone.isValid()) return 0;
  return zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(at.toMillis(), Qt::UTC));
}

QDate dateAt(Instant at, const QTimeZone &zone) {
  const std::int64_t wall = at.micros() + std::int64_t(offsetSeconds(at, zone)) * kMicrosPerSecond;
  return QDate(1970, 1, 1).addDays(floorDiv(wall, kMicrosPerDay));
}

QTime timeAt(Instant at, const QTimeZone &zone) {
  const std::int64_t wall = at.micros() + std::int64_t(offsetSeconds(at, zone)) * kMicrosPerSecond;
  const std::int64_t inDay = wall - floorDiv(wall, kMicrosPerDay) * kMicrosPerDay;
  return QTime::fromMSecsSinceStartOfDay(int(inDay / 1000));
}

Instant fromLocal(QDate date, QTime time, const QTimeZone &zone) {
  const std::int64_t wall = wallMicros(date, time.isValid() ? time : QTime(0, 0));
  // The offsets two days either side bound every transition near this wall time.
  const Instant probe = Instant::fromMicros(wall);
  const int before = offsetSeconds(probe - std::chrono::hours(48), zone);
  const int after = offsetSeconds(probe + std::chrono::hours(48), zone);
  std::array<int, 2> offsets{before, after};
  std::optional<Instant> best;
  for (int offset : offsets) {
    const Instant candidate = Instant::fromMicros(wall - std::int64_t(offset) * kMicrosPerSecond);
    if (offsetSeconds(candidate, zone) != offset) continue;
    if (!best || candidate < *best) best = candidate;
  }
  if (best) return *best;
  // In a gap: read the wall time with the offset before the change, which lands as far
  // past the gap's end as the wall time was past its start.
  return Instant::fromMicros(wall - std::int64_t(before) * kMicrosPerSecond);
}

Instant startOfDay(QDate date, const QTimeZone &zone) {
  return fromLocal(date, QTime(0, 0), zone);
}

}  // namespace tuvo::zones
