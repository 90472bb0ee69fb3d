#pragma once

#include "ai/recaps/recap_period.h"

#include <QString>

namespace tuvo {

// "day-2025-3-7": kind, year, month and day of the first day, without leading zeros.
[[nodiscard]] QString recapPeriodKey(const RecapPeriod &period);

}  // namespace tuvo
