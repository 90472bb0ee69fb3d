#pragma once

#include <QString>

namespace tuvo::numbertext {

// The shortest digits that read back to the same double, written as JavaScript writes
// numbers: "0.1", "100", "1e+21", "5e-7", "1.5e-7"; -0 gives "0"; "NaN", "Infinity".
[[nodiscard]] QString shortest(double value);

// The same digits in the form the JSON encoder writes: ".0" after integral values in plain
// form ("1.0", "-0.0", "100000000000000000000.0"), exponent form outside [1e-6, 1e21)
// ("1e+21", "1e-7"). `value` must be finite. Writes ASCII without a terminator into
// `buffer` (at least kShortestJsonMaxChars) and returns the length.
inline constexpr int kShortestJsonMaxChars = 32;
int writeShortestJson(double value, char *buffer) noexcept;
[[nodiscard]] QString shortestJson(double value);

// `fractionDigits` (0–100) digits after the point, a tie rounded away from zero, judged on
// the exact binary value (2.5 → "3", 1.005 → "1.00" because 1.005 is stored below it).
// Magnitudes of 1e21 and more fall back to shortest(), as JavaScript's toFixed does.
[[nodiscard]] QString fixed(double value, int fractionDigits);

// One digit before the point, an unpadded signed exponent: "1.23e+5", "5e-7".
// `fractionDigits` (0–100) rounds as fixed() does; a negative count keeps the shortest digits.
[[nodiscard]] QString exponential(double value, int fractionDigits = -1);

}  // namespace tuvo::numbertext
