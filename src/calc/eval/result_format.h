#pragma once

#include "calc/eval/calc_value.h"
// DigitGrouping and NumberSystem are the settings' own enums (header only, no link).
#include "settings/settings_enums.h"

#include <QString>

namespace tuvo {

struct NumberFormat {
  bool fixed = false;  // keep trailing zeros
  DigitGrouping grouping = DigitGrouping::international;
  int minDecimals = 0;
  bool group = false;  // insert group separators
};

// The text shown beside a line and for the total.
[[nodiscard]] QString displayText(const CalcValue &value, DigitGrouping grouping);
// The ungrouped text with more decimals, the one that is copied.
[[nodiscard]] QString plainText(const CalcValue &value);

[[nodiscard]] QString formatNumber(int digits, double x, const NumberFormat &options = {});
[[nodiscard]] QString groupDigits(const QString &digits, DigitGrouping grouping);
[[nodiscard]] QString scientificText(double x);
[[nodiscard]] QString unitText(const CompoundUnit &unit);
[[nodiscard]] QString notationText(const NotationValue &value);
[[nodiscard]] QString dateTimeText(const DateTimeValue &value);
[[nodiscard]] int quantityDigits(const Quantity &q);
[[nodiscard]] int shownMinDecimals(const CalcValue &value);

}  // namespace tuvo
