/*
 * Bridges Instant and QDateTime through whole milliseconds since the epoch, so toDateTime() floors
 * away any finer part.
 */
#include "core/time/instant.h"

namespace tuvo {

Instant Instant::fromDateTime(const QDateTime &dateTime) {
  return fromMillis(dateTime.toMSecsSinceEpoch());
}

QDateTime Instant::toDateTime() const {
  return QDateTime::fromMSecsSinceEpoch(toMillis(), Qt::UTC);
}

QDateTime Instant::toDateTime(const QTimeZone &zone) const {
  return QDateTime::fromMSecsSinceEpoch(toMillis(), zone);
}

}  // namespace tuvo
