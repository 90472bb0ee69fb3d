#include "ai/recaps/recap_gather_days.h"

#include <algorithm>

namespace tuvo {

namespace {

constexpr qint64 kMsPerDay = 86'400'000;
constexpr qint64 kEpochJulianDay = 2'440'588;  // 1970-01-01
// Well past any date a record carries; beyond it the zone answers itself.
constexpr qint64 kFarMs = qint64(1) << 46;

qint64 floorDiv(qint64 a, qint64 b) {
  const qint64 q = a / b;
  return (a % b < 0) ? q - 1 : q;
}

QDateTime utcAt(qint64 ms) {
  return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
}

}  // namespace

RecapZoneDays::RecapZoneDays(QTimeZone zone) : m_zone(std::move(zone)) {}

bool RecapZoneDays::canRead(const QTimeZone &zone) {
  return zone.isValid() && (zone.hasTransitions() || !zone.hasDaylightTime());
}

QDate RecapZoneDays::dayOf(Instant at) {
  const qint64 ms = at.toMillis();
  if (ms < -kFarMs || ms > kFarMs) return at.toDateTime(m_zone).date();
  const Stretch &s = stretch(ms >> kStretchBits);
  int offset = s.offsetAtStart;
  for (const Change &change : s.changes) {
    if (change.atMs > ms) break;
    offset = change.offsetSeconds;
  }
  return QDate::fromJulianDay(kEpochJulianDay + floorDiv(ms + qint64(offset) * 1000, kMsPerDay));
}

const RecapZoneDays::Stretch &RecapZoneDays::stretch(qint64 index) {
  if (m_last < m_stretches.size() && m_stretches[m_last].index == index) return m_stretches[m_last];
  // A year or two of moments lies in two or three stretches, met in no order.
  if (m_stretches.size() <= 4)
    for (size_t i = 0; i < m_stretches.size(); ++i)
      if (m_stretches[i].index == index) {
        m_last = i;
        return m_stretches[i];
      }
  auto it = std::lower_bound(m_stretches.begin(), m_stretches.end(), index,
                             [](const Stretch &s, qint64 i) { return s.index < i; });
  if (it == m_stretches.end() || it->index != index) {
    const qint64 from = index << kStretchBits;
    const qint64 to = from + (qint64(1) << kStretchBits) - 1;
    Stretch made{index, m_zone.offsetFromUtc(utcAt(from)), {}};
    // Both ends count: a change right at the start is in the list as well as in the offset.
    for (const QTimeZone::OffsetData &change : m_zone.transitions(utcAt(from), utcAt(to)))
      made.changes.push_back({change.atUtc.toMSecsSinceEpoch(), change.offsetFromUtc});
    std::sort(made.changes.begin(), made.changes.end(),
              [](const Change &a, const Change &b) { return a.atMs < b.atMs; });
    it = m_stretches.insert(it, std::move(made));
  }
  m_last = size_t(it - m_stretches.begin());
  return *it;
}

}  // namespace tuvo
