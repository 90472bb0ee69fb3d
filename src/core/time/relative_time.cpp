/*
 * Reduces the gap between two instants to whole minutes and words it as minutes, hours or days;
 * 1439 minutes make zero days and so read "23 h ago".
 */
#include "core/time/relative_time.h"

using namespace Qt::StringLiterals;

namespace tuvo {

QString relativeTimeLabel(Instant moment, Instant now) {
  if (moment >= now) return u"just now"_s;
  const qint64 minutes = (now.micros() - moment.micros()) / 60'000'000;
  if (minutes < 1) return u"just now"_s;
  if (minutes < 60) return QString::number(minutes) + u" min ago"_s;
  const qint64 days = minutes / (60 * 24);
  if (days >= 1) return QString::number(days) + u" d ago"_s;
  return QString::number(minutes / 60) + u" h ago"_s;
}

}  // namespace tuvo
