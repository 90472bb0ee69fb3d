/*
 * Compares each formatter with tables of exact strings, chosen around the points where the
 * notation or the rounding changes. Each failure prints the value that caused it.
 */
#include "core/text/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "testing/test_environment.h"

namespace tuvo::numbertext {
namespace {

// Shared by the two shortest-digits tests; the others add a digit count in a local type.
struct Case {
  double value;
  const char16_t *text;
};

constexpr double kInf = std::numeric_limits<double>::infinity();

// The pairs 1e20 and 1e21, and 1e-6 and 5e-7, lie on either side of the switch to exponent form.
TEST(NumberText, ShortestWritesLikeJavaScript) {
  const Case cases[] = {
      {0.1, u"0.1"},          {100, u"100"},       {1e21, u"1e+21"},        {1e20, u"100000000000000000000"},
      {5e-7, u"5e-7"},        {1.5e-7, u"1.5e-7"}, {1e-6, u"0.000001"},     {0.1 + 0.2, u"0.30000000000000004"},
      {-0.0, u"0"},           {-2.5, u"-2.5"},     {123456789012, u"123456789012"},
      {5e-324, u"5e-324"},    {1.7976931348623157e308, u"1.7976931348623157e+308"},
      {std::nan(""), u"NaN"}, {kInf, u"Infinity"}, {-kInf, u"-Infinity"},
  };
  for (const auto &c : cases) EXPECT_EQ(shortest(c.value), QString::fromUtf16(c.text)) << c.value;
}

// The literal 9007199254740993 is 2^53 + 1, which no double can hold; it is stored as the even
// neighbour ending in 2, and that is what gets printed.
TEST(NumberText, ShortestJsonMarksDoublesAndKeepsNegativeZero) {
  const Case cases[] = {
      {1.0, u"1.0"},       {-0.0, u"-0.0"},    {0.0, u"0.0"},         {1e20, u"100000000000000000000.0"},
      {1e21, u"1e+21"},    {1e-7, u"1e-7"},    {1.5e-7, u"1.5e-7"},   {1e-6, u"0.000001"},
      {0.5, u"0.5"},       {-3.0, u"-3.0"},    {2.5e300, u"2.5e+300"}, {123.456, u"123.456"},
      {9007199254740993.0, u"9007199254740992.0"},
  };
  for (const auto &c : cases) EXPECT_EQ(shortestJson(c.value), QString::fromUtf16(c.text)) << c.value;
}

TEST(NumberText, FixedRoundsTiesAwayFromZero) {
  struct FixedCase {
    double value;
    int digits;
    const char16_t *text;
  };
  const FixedCase cases[] = {
      {2.5, 0, u"3"},       {-2.5, 0, u"-3"},        {0.125, 2, u"0.13"},  {-0.125, 2, u"-0.13"},
      {1.005, 2, u"1.00"},  {1.45, 1, u"1.4"},  {1.25, 1, u"1.3"},       {0.0, 2, u"0.00"},    {-0.0, 1, u"0.0"},
      {1234.5678, 2, u"1234.57"}, {1e21, 2, u"1e+21"}, {0.000001, 7, u"0.0000010"},
      {1.5, -3, u"2"},      {kInf, 2, u"Infinity"},
  };
  for (const auto &c : cases) EXPECT_EQ(fixed(c.value, c.digits), QString::fromUtf16(c.text)) << c.value;
}

// A count of 0 drops the point, and the tie in 2.5 then gives "3e+0"; −1 keeps all the digits
// needed, as in "1.23456e+5".
TEST(NumberText, ExponentialHasNoPadding) {
  struct ExpCase {
    double value;
    int digits;
    const char16_t *text;
  };
  const ExpCase cases[] = {
      {123456, 2, u"1.23e+5"}, {123456, -1, u"1.23456e+5"}, {5e-7, -1, u"5e-7"}, {1, 0, u"1e+0"},
      {-0.00015, 1, u"-1.5e-4"}, {2.5, 0, u"3e+0"},           {0.0, 2, u"0.00e+0"}, {std::nan(""), 2, u"NaN"},
  };
  for (const auto &c : cases) EXPECT_EQ(exponential(c.value, c.digits), QString::fromUtf16(c.text)) << c.value;
}

}  // namespace
}  // namespace tuvo::numbertext
