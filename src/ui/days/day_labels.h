#pragma once

#include "core/time/date_names.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace tuvo {

// "Mon 5 Jan", with " 2027" when the year differs from today's.
[[nodiscard]] QString formatShortDate(QDate day, QDate today);
[[nodiscard]] QString noteCountText(int count);
// "Today, Monday, 5 January, 3 notes".
[[nodiscard]] QString daySemanticLabel(QDate day, int count, bool isToday);
// The label and its optional detail for a day seen from today.
[[nodiscard]] std::pair<QString, std::optional<QString>> dayLabel(QDate day, QDate today);
// "Jan–Feb" (long: "January to February"), one month when both ends share it.
[[nodiscard]] QString monthRangeLabel(const QList<QDate> &days, QDate today, bool longNames = false);

}  // namespace tuvo
