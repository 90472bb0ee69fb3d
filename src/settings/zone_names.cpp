/*
 * Builds the list of time zone names on offer from the ids Qt knows: ids outside the ten regions
 * are dropped, the rest are sorted with "UTC" in front, and the result is kept for later calls.
 */
#include "settings/zone_names.h"

#include <QTimeZone>

#include <algorithm>

namespace tuvo {

bool isRegionZoneName(QStringView name) {
  static const QStringView kRegions[] = {u"Africa",   u"America",   u"Antarctica", u"Arctic", u"Asia",
                                         u"Atlantic", u"Australia", u"Europe",     u"Indian", u"Pacific"};
  const qsizetype slash = name.indexOf(u'/');
  // Covers both a name without a slash (-1) and one that starts with it (0).
  if (slash <= 0) return false;
  const QStringView first = name.left(slash);
  return std::find(std::begin(kRegions), std::end(kRegions), first) != std::end(kRegions);
}

int compareZoneNames(QStringView a, QStringView b) {
  if (a == u"UTC") return -1;
  if (b == u"UTC") return 1;
  const qsizetype n = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    if (a[i] != b[i]) return a[i].unicode() < b[i].unicode() ? -1 : 1;
  }
  // When one name is the beginning of the other, the shorter one comes first.
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

const QStringList &zoneNameList() {
  static const QStringList names = [] {
    // Added by hand, since the region test refuses a name without a slash.
    QStringList out{QStringLiteral("UTC")};
    for (const QByteArray &id : QTimeZone::availableTimeZoneIds()) {
      const QString name = QString::fromUtf8(id);
      if (isRegionZoneName(name)) out.append(name);
    }
    std::sort(out.begin(), out.end(), [](const QString &a, const QString &b) { return compareZoneNames(a, b) < 0; });
    // std::unique removes only equal neighbours, so it has to follow the sort.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  }();
  return names;
}

}  // namespace tuvo
