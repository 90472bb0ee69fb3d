#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace tuvo {

// Number text of the calculator: reading literals, and fixed and exponent forms whose ties
// go away from zero on the exact double (core number text), as the calculator's round does.

// Decimal digits with an optional point and exponent (a leading "." allowed); overflow
// gives infinity. Nothing when the text is no number.
[[nodiscard]] std::optional<double> readDecimal(QStringView digits);
// Digits of base 2, 8 or 16 of any length, rounded to the nearest double (ties to even).
[[nodiscard]] double readBasedInteger(QStringView digits, int base);

[[nodiscard]] QString fixedText(double x, int decimals);        // "0.13" for 0.125 at 2
[[nodiscard]] QString exponentialText(double x, int decimals);  // "1.234560e+15"
[[nodiscard]] double roundToSignificant(double x);              // 12 significant digits

}  // namespace tuvo
