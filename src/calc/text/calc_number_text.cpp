/*
 * Turns number text into doubles and doubles into text. Decimal literals go through
 * double-conversion, literals of base 2, 8 or 16 are gathered bit by bit and rounded here, and the
 * fixed and exponent forms are passed on to numbertext. The functions keep no state between calls
 * apart from converters that are built once and then only read.
 */
#include "calc/text/calc_number_text.h"

#include "core/text/number_text.h"

#include <double-conversion/double-conversion.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace tuvo {
namespace {

using double_conversion::DoubleToStringConverter;
using double_conversion::StringBuilder;
using double_conversion::StringToDoubleConverter;

const DoubleToStringConverter &converter() {
  return DoubleToStringConverter::EcmaScriptConverter();
}

// Expects a valid digit and does not check; whatever is left at the last line is taken as A to F.
int digitValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  return u - u'A' + 10;
}

}  // namespace

std::optional<double> readDecimal(QStringView digits) {
  // The reader below gives 0.0 for empty text, so that case is turned away first.
  if (digits.isEmpty()) return std::nullopt;
  static const StringToDoubleConverter kReader(StringToDoubleConverter::NO_FLAGS, 0.0,
                                               std::numeric_limits<double>::quiet_NaN(), nullptr, nullptr);
  int used = 0;
  const double v = kReader.StringToDouble(reinterpret_cast<const uint16_t *>(digits.utf16()),
                                          static_cast<int>(digits.size()), &used);
  // Text that is a number only at its start, such as "12x", is refused.
  if (used != digits.size() || std::isnan(v)) return std::nullopt;
  return v;
}

double readBasedInteger(QStringView digits, int base) {
  const int bitsPerDigit = base == 2 ? 1 : base == 8 ? 3 : 4;
  qsizetype first = 0;
  while (first < digits.size() && digits[first] == u'0') ++first;
  // Collect the bits; beyond 64 significant bits only the sticky bit matters.
  uint64_t top = 0;
  int topBits = 0;
  bool sticky = false;
  long long droppedBits = 0;
  for (qsizetype i = first; i < digits.size(); ++i) {
    const int d = digitValue(digits[i]);
    for (int b = bitsPerDigit - 1; b >= 0; --b) {
      const int bit = (d >> b) & 1;
      // Zero bits ahead of the first one are not counted: hex 1F has five significant bits, not
      // eight.
      if (topBits == 0 && bit == 0) continue;
      if (topBits < 64) {
        top = (top << 1) | static_cast<uint64_t>(bit);
        ++topBits;
      } else {
        sticky = sticky || bit != 0;
        ++droppedBits;
      }
    }
  }
  if (topBits <= 53) return static_cast<double>(top);
  // Round the 64 collected bits (plus the sticky rest) to 53, ties to even.
  const int extra = topBits - 53;
  uint64_t mantissa = top >> extra;
  const uint64_t rest = top & ((uint64_t{1} << extra) - 1);
  const uint64_t half = uint64_t{1} << (extra - 1);
  // A set sticky bit means the value lies above the half, so it is no tie. Rounding up may carry
  // the mantissa to 2^53, which a double still holds exactly.
  if (rest > half || (rest == half && (sticky || (mantissa & 1)))) ++mantissa;
  const long long exponent = extra + droppedBits;
  // Such a value is far beyond the double range, and leaving here keeps the cast to int below in
  // range.
  if (exponent > 2000) return std::numeric_limits<double>::infinity();
  return std::ldexp(static_cast<double>(mantissa), static_cast<int>(exponent));
}

QString fixedText(double x, int decimals) {
  return numbertext::fixed(x, decimals);
}

QString exponentialText(double x, int decimals) {
  return numbertext::exponential(x, decimals);
}

double roundToSignificant(double x) {
  if (!std::isfinite(x) || x == 0) return x;
  char buffer[128];
  StringBuilder builder(buffer, sizeof buffer);
  // Rounds by printing 12 digits and reading them back: 0.1 + 0.2 prints as 0.300000000000 and
  // returns as 0.3.
  if (!converter().ToPrecision(x, 12, &builder)) return x;
  const char *text = builder.Finalize();
  static const StringToDoubleConverter kReader(StringToDoubleConverter::NO_FLAGS, 0.0,
                                               std::numeric_limits<double>::quiet_NaN(), nullptr, nullptr);
  int used = 0;
  return kReader.StringToDouble(text, static_cast<int>(std::strlen(text)), &used);
}

}  // namespace tuvo
