#pragma once

#include "calc/eval/result_format.h"

#include <QString>

#include <optional>

namespace tuvo {

// The grouping in force: the setting, else the region, else the locale's country, else
// its language. Codes as the platform reports them.
[[nodiscard]] DigitGrouping resolveDigitGrouping(NumberSystem system, const QString &localeLanguage,
                                                 const QString &localeCountry, const std::optional<QString> &region);

// The hover text of a result: words, a magnitude line for large values, the copy hint.
[[nodiscard]] QString describeValue(const CalcValue &value, DigitGrouping grouping);

[[nodiscard]] QString numberInWords(int decimals, DigitGrouping grouping, double x);

}  // namespace tuvo
