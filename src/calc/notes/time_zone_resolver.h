#pragma once

#include "calc/eval/calc_evaluator.h"
#include "calc/eval/calc_value.h"

#include <QStringList>

#include <optional>

namespace tuvo {

class UnitTable;

// Clock times with places ("3pm London in Tokyo"), the time at a place ("Tokyo time")
// and the difference between two places ("Tokyo time - London time").
class TimeZoneResolver {
public:
  TimeZoneResolver(CalcClock clock, std::optional<QString> timeZone)
      : m_clock(std::move(clock)), m_timeZone(std::move(timeZone)) {}

  [[nodiscard]] std::optional<CalcValue> resolve(QStringView text) const;

private:
  [[nodiscard]] std::optional<DateTimeValue> placeTime(const QString &text, qint64 now) const;
  [[nodiscard]] std::optional<CalcValue> zoneDifference(const QString &text, qint64 now) const;
  [[nodiscard]] std::optional<CalcValue> clockTime(const QString &text, qint64 now) const;

  CalcClock m_clock;
  std::optional<QString> m_timeZone;
};

// The zone a typed place or abbreviation stands for: "New York", "IST", "utc".
[[nodiscard]] std::optional<QString> zoneForName(QStringView name);
// "UTC" then the location zones of the database, by code units; built once.
[[nodiscard]] const QStringList &timeZoneNames();

}  // namespace tuvo
