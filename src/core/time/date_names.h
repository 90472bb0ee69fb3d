#pragma once

#include <QDate>
#include <QString>

namespace tuvo {

// English names, whatever the system locale: the labels are part of the interface's text.
[[nodiscard]] QString shortWeekdayName(int weekday);  // 1 = Monday
[[nodiscard]] QString longWeekdayName(int weekday);
[[nodiscard]] QString shortMonthName(int month);  // 1 = January
[[nodiscard]] QString longMonthName(int month);

[[nodiscard]] inline QString monthName(QDate day) { return longMonthName(day.month()); }
[[nodiscard]] inline QString weekdayShortName(QDate day) { return shortWeekdayName(day.dayOfWeek()); }
// "Mon 5".
[[nodiscard]] QString shortDayLabel(QDate day);
// "Monday, 5 January".
[[nodiscard]] QString longDayLabel(QDate day);
// "5 Jan 2026".
[[nodiscard]] QString shortDateLabel(QDate day);
// "5–11 Jan" within one month (the years are not compared), else "30 Jan – 5 Feb"; never a year.
[[nodiscard]] QString dayRangeLabel(QDate first, QDate last);

}  // namespace tuvo
