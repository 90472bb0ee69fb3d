#pragma once

#include <QDate>
#include <QString>
#include <QStringView>

#include <optional>

namespace tuvo {

// "yyyy-MM-dd" of a local calendar date.
[[nodiscard]] QString dayKey(QDate date);
// The date of a day key; none for anything not exactly ten characters of that shape or
// naming a date that does not exist ("2024-02-30").
[[nodiscard]] std::optional<QDate> parseDayKey(QStringView text);

}  // namespace tuvo
