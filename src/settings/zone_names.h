#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace tuvo {

// The zone names offered for the time zone: "UTC" and the region zones of the database.
// True when the text before the first "/" is one of the ten region names.
[[nodiscard]] bool isRegionZoneName(QStringView name);
// "UTC" first, then code-unit order.
[[nodiscard]] int compareZoneNames(QStringView a, QStringView b);
// Built once per run and then kept.
[[nodiscard]] const QStringList &zoneNameList();

}  // namespace tuvo
