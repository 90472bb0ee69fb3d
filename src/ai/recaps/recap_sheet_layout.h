#pragma once

#include "ai/recaps/recap_period.h"

#include <QDate>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace tuvo {

// The sheet's four periods, a day, a week, a month and a year, around the one it opened on:
// that period itself in its own slot, the others around today when it holds today, else
// around its last day. An opened week keeps its own first weekday.
[[nodiscard]] QList<RecapPeriod> recapSheetChoices(const RecapPeriod &opened, QDate today, Qt::DayOfWeek weekStart);

// The title: the period's label and " recap", as in "March recap".
[[nodiscard]] QString recapSheetTitle(const RecapPeriod &chosen);
// "Monday, 2 March", or "1 to 31 March", "29 December to 4 January"; never a year.
[[nodiscard]] QString recapRangeText(const RecapPeriod &period);
// The range, after "This week so far · " while the period holds today, or "Yesterday · "
// for the day before today.
[[nodiscard]] QString recapSheetSubtitle(const RecapPeriod &chosen, QDate today);

inline constexpr double kRecapSheetWidth = 372;

// Top-left of the popover beside its anchor in an overlay: right of the anchor, else left
// of it, held 12 px inside the overlay.
[[nodiscard]] QPointF recapPopoverPosition(const QRectF &anchor, QSizeF overlay, QSizeF popover);

}  // namespace tuvo
