/*
 * Turns doubles into text through two shared converters that differ only in how they write
 * negative zero. The functions returning strings write into a stack buffer first and copy the
 * result out as Latin-1. Values that fixed() and exponential() cannot format take the path of
 * shortest().
 */
#include "core/text/number_text.h"

#include <double-conversion/double-conversion.h>

#include <algorithm>
#include <cmath>

namespace tuvo::numbertext {

namespace {

using double_conversion::DoubleToStringConverter;
using double_conversion::StringBuilder;

// JavaScript's Number#toString, toFixed and toExponential share these settings.
const DoubleToStringConverter kScript(DoubleToStringConverter::EMIT_POSITIVE_EXPONENT_SIGN |
                                          DoubleToStringConverter::UNIQUE_ZERO,
                                      "Infinity", "NaN", 'e', -6, 21, 6, 0);
// As above but keeping the sign of zero, which the JSON text must not lose.
const DoubleToStringConverter kJson(DoubleToStringConverter::EMIT_POSITIVE_EXPONENT_SIGN, "Infinity", "NaN", 'e',
                                    -6, 21, 6, 0);

constexpr int kMaxDigits = 100;
// Enough for the longest fixed() result: a sign, 21 integer digits, the point and 100 fraction
// digits make 123 units, plus the terminator.
constexpr int kBufferSize = 160;

// The length must be read before Finalize, which ends the builder's use and makes its position
// invalid.
QString finish(StringBuilder &builder, char *buffer) {
  const int length = builder.position();
  builder.Finalize();
  return QString::fromLatin1(buffer, length);
}

}  // namespace

QString shortest(double value) {
  char buffer[kBufferSize];
  StringBuilder builder(buffer, kBufferSize);
  kScript.ToShortest(value, &builder);
  return finish(builder, buffer);
}

int writeShortestJson(double value, char *buffer) noexcept {
  StringBuilder builder(buffer, kShortestJsonMaxChars);
  kJson.ToShortest(value, &builder);
  int length = builder.position();
  builder.Finalize();
  // Plain integral output gets ".0", so 100 becomes "100.0", while "1e+21" stays as it is. The
  // first added character overwrites the terminator that Finalize wrote.
  if (std::none_of(buffer, buffer + length, [](char c) { return c == '.' || c == 'e'; })) {
    buffer[length++] = '.';
    buffer[length++] = '0';
  }
  return length;
}

QString shortestJson(double value) {
  char buffer[kShortestJsonMaxChars];
  return QString::fromLatin1(buffer, writeShortestJson(value, buffer));
}

QString fixed(double value, int fractionDigits) {
  if (!std::isfinite(value) || std::fabs(value) >= 1e21) return shortest(value);
  char buffer[kBufferSize];
  StringBuilder builder(buffer, kBufferSize);
  kScript.ToFixed(value, std::clamp(fractionDigits, 0, kMaxDigits), &builder);
  return finish(builder, buffer);
}

QString exponential(double value, int fractionDigits) {
  if (!std::isfinite(value)) return shortest(value);
  char buffer[kBufferSize];
  StringBuilder builder(buffer, kBufferSize);
  // The converter takes −1 as the request for the shortest digits and accepts nothing lower, so
  // every negative count is mapped to it.
  kScript.ToExponential(value, fractionDigits < 0 ? -1 : std::min(fractionDigits, kMaxDigits), &builder);
  return finish(builder, buffer);
}

}  // namespace tuvo::numbertext
