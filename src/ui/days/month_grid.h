#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace tuvo {

inline constexpr int kCalendarCell = 32;
inline constexpr int kCalendarGap = 4;
inline constexpr int kCalendarGridWidth = 7 * kCalendarCell + 6 * kCalendarGap;  // 248

// The cells of one month: leading blanks, the days, trailing blanks to a full week.
struct MonthGrid {
  QDate firstDay;
  int leadingBlanks = 0;
  QList<QDate> days;
  int trailingBlanks = 0;

  [[nodiscard]] int cellCount() const { return leadingBlanks + int(days.size()) + trailingBlanks; }
  // A day at a cell index, nothing for a blank.
  [[nodiscard]] std::optional<QDate> dayAt(int cell) const;
};

// firstWeekday: 1 = Monday … 7 = Sunday.
[[nodiscard]] MonthGrid monthGrid(QDate anyDayOfMonth, int firstWeekday);
// The first day of the month k months away.
[[nodiscard]] QDate stepMonth(QDate month, int k);
// "June 2025".
[[nodiscard]] QString monthTitle(QDate month);
// The seven column letters, starting at firstWeekday.
[[nodiscard]] QList<QString> weekdayLetters(int firstWeekday);
// "day-month-2026-6-5".
[[nodiscard]] QString calendarDayKey(QDate day);

// How a day cell reads: the first rule that applies wins.
enum class CalendarDayLook { selected, today, empty, withNotes };
[[nodiscard]] CalendarDayLook calendarDayLook(QDate day, QDate today, QDate selected, int noteCount);

}  // namespace tuvo
