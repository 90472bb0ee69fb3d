#pragma once

// The calendar days of moments in one zone, worked out from the zone's offsets: a zone look-up
// costs about a microsecond, and a year's gathering asks for the day of 20 000 moments.
#include "core/time/instant.h"

#include <QDate>
#include <QTimeZone>

#include <vector>

namespace tuvo {

class RecapZoneDays {
public:
  explicit RecapZoneDays(QTimeZone zone);

  // Whether the offsets can be read ahead: not for an invalid zone, nor for one that has summer
  // time without giving its changes.
  [[nodiscard]] static bool canRead(const QTimeZone &zone);

  // The day `at` falls on in the zone, as QDateTime gives it.
  [[nodiscard]] QDate dayOf(Instant at);

private:
  // The offsets over one stretch of 2^35 ms (about 398 days): the one in force at its start
  // and each change inside it.
  struct Change {
    qint64 atMs;
    int offsetSeconds;
  };
  struct Stretch {
    qint64 index;
    int offsetAtStart;
    std::vector<Change> changes;
  };
  static constexpr int kStretchBits = 35;

  [[nodiscard]] const Stretch &stretch(qint64 index);

  QTimeZone m_zone;
  std::vector<Stretch> m_stretches;
  size_t m_last = 0;
};

}  // namespace tuvo
