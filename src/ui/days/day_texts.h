#pragma once

#include "core/time/date_names.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace tuvo {

// Texts of the day view and the list's dates. Times come already in the chosen time zone.

// Whole days from a to b.
[[nodiscard]] qint64 daysBetween(QDate a, QDate b);
// "Today", "Yesterday", "Tomorrow", "Mon 5" within six days, else "5 Mar" (with the year
// when it is not today's).
[[nodiscard]] QString formatDayTitle(QDate day, QDate today);
// The toast after a day opened: notes of the day and tabs opened.
[[nodiscard]] QString dayOpenedMessage(QDate day, QDate today, qsizetype notes, qsizetype tabs);
[[nodiscard]] QString formatDayLabel(const QDateTime &at, const QDateTime &now, bool sayToday = false,
                                     bool withClock = true);
[[nodiscard]] QString editedLabel(const QDateTime &at, const QDateTime &now);
[[nodiscard]] QString noteRowDateLabel(const QDateTime &updatedAt, QDate today);

}  // namespace tuvo
