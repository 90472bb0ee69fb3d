/*
 * Checks how results are written, both through whole calculator lines and by calling the
 * formatting functions directly. The corpus covers notation, currency and extreme values as the
 * user would type them. The direct tests then pin rules that are awkward to reach from a line,
 * such as padding limits, unit layout and the order in which settings decide the grouping. The
 * last test compares the hover text and the number words in both digit systems.
 */
#include "calc/eval/number_system.h"
#include "testing/calc/calc_harness.h"
#include "testing/calc/corpus_row.h"

#include "testing/test_environment.h"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

using calctest::CalcHarness;
using calctest::CorpusRow;
using calctest::Mark;

// Group E of the acceptance corpus: notation and result text, pinned clock (Sat 20 Dec 2025 10:00 UTC) and rates.
const CorpusRow kGroupE[] = {
    {u"255 to hex", u"0xff"},
    {u"255 in hex", u"0xff"},
    {u"-10 to bin", u"-0b1010"},
    {u"8 to oct", u"0o10"},
    {u"0x1F", u"31"},
    {u"42 to dec", u"42"},
    {u"2.5 to bin", u""},
    {u"2.5 to dec", u""},
    {u"2.5 to sci", u"2.5e0"},
    {u"5 m to hex", u""},
    {u"0 to sci", u"0e0"},
    {u"1234 to sci", u"1.234e3"},
    {u"-(2^63) + 1024 to hex", u"-0x7ffffffffffffc00"},
    {u"(1 << 63) to hex", u"", Mark::Mended},  // -2^63: refused like every |x| ≥ 2^63
    {u"5 USD", u"5.00 USD"},
    {u"12.5 dollars", u"12.50 USD"},
    {u"$-0.001", u"-0.00 USD", Mark::Quirk},  // fixed decimals keep the sign
    {u"$1/8", u"0.13 USD", Mark::Mended},     // an exact tie goes away from zero
    {u"$-1/8", u"-0.13 USD", Mark::Mended},
    {u"1/128", u"0.007813", Mark::Mended},
    {u"sqrt(-1) m", u"NaN m"},
    {u"(1/0) m", u"∞ m"},
    {u"1.23456 * 10^15", u"1.23456e15"},
    {u"1.5 * 10^-10", u"1.5e-10"},
    {u"-1234", u"-1,234"},
};

// Inputs that cannot be written in a base, such as 2.5 to bin or 5 m to hex, expect an empty line.
// The row -(2^63) + 1024 sits at the edge: doubles just below 2^63 are 1024 apart, so it is the
// largest magnitude still accepted.
TEST(CalcResultText, GroupECorpus) {
  const CalcHarness harness;
  for (const CorpusRow &row : kGroupE) {
    const QString input = QString::fromUtf16(row.input);
    const QString expected = QString::fromUtf16(row.expected);
    // The error is printed with a mismatch, because a failed line by itself shows only an empty
    // text.
    EXPECT_EQ(harness.line(input), expected)
        << "input: " << input.toStdString() << " error: " << harness.error(input).toStdString();
  }
}

// After the last three digits the groups have two digits, so 1234567.5 becomes 12,34,567.5. The
// minus and the decimals take no part in the grouping.
TEST(CalcResultText, IndianGrouping) {
  const CalcHarness indian(calctest::pinnedRates(), DigitGrouping::indian);
  EXPECT_EQ(indian.line(u"1234567.5"_qs), u"12,34,567.5"_qs);
  EXPECT_EQ(indian.line(u"123"_qs), u"123"_qs);
  EXPECT_EQ(indian.line(u"-1234"_qs), u"-1,234"_qs);
  EXPECT_EQ(indian.line(u"250000 rupees"_qs), u"2,50,000.00 INR"_qs);
  // The braces fill fixed, grouping, minDecimals and group in that order; group has to be true for
  // any separator to appear.
  EXPECT_EQ(formatNumber(0, 12345678, {false, DigitGrouping::indian, 0, true}), u"1,23,45,678"_qs);
  EXPECT_EQ(formatNumber(0, 12345678, {false, DigitGrouping::international, 0, true}), u"12,345,678"_qs);
  EXPECT_EQ(groupDigits(u"123456"_qs, DigitGrouping::indian), u"1,23,456"_qs);
  EXPECT_EQ(groupDigits(u"123456"_qs, DigitGrouping::international), u"123,456"_qs);
}

TEST(CalcResultText, NumberFormatRules) {
  // 0.125 is exact in binary, so this is a true tie, and it goes away from zero on both sides.
  // 1/128 = 0.0078125 is the same kind of tie at six decimals.
  EXPECT_EQ(formatNumber(2, 0.125, {true}), u"0.13"_qs);
  EXPECT_EQ(formatNumber(2, -0.125, {true}), u"-0.13"_qs);
  EXPECT_EQ(formatNumber(6, 1.0 / 128), u"0.007813"_qs);
  // The scientific form starts strictly below 1e-9, so this value is still written with six
  // decimals and comes out as 0.
  EXPECT_EQ(formatNumber(6, 1e-9), u"0"_qs);
  // The first line pads 2.5 up to three decimals; in the next one the limit of two digits wins
  // over the six asked for.
  EXPECT_EQ(formatNumber(6, 2.5, {false, DigitGrouping::international, 3}), u"2.500"_qs);
  EXPECT_EQ(formatNumber(2, 2, {false, DigitGrouping::international, 6}), u"2.00"_qs);
  EXPECT_EQ(scientificText(0), u"0e0"_qs);
  EXPECT_EQ(scientificText(std::nan("")), u"NaN"_qs);
  EXPECT_EQ(scientificText(-1.5e20), u"-1.5e20"_qs);
}

TEST(CalcResultText, UnitTexts) {
  const UnitTable table = buildUnitTable({});
  const CompoundUnit m(table.lookup(u"m"));
  const CompoundUnit s(table.lookup(u"s"));
  const CompoundUnit kg(table.lookup(u"kg"));
  // The terms below the slash keep the order in which they were multiplied.
  EXPECT_EQ(unitText(CompoundUnit::over(m, CompoundUnit::times(s, kg))), u"m/s·kg"_qs);
  // Dividing the empty unit leaves nothing above the slash, so a 1 takes its place.
  EXPECT_EQ(unitText(CompoundUnit::over(CompoundUnit(), s)), u"1/s"_qs);
  EXPECT_EQ(unitText(CompoundUnit::over(m, s.raisedTo(2))), u"m/s²"_qs);
  EXPECT_EQ(unitText(m.raisedTo(3)), u"m³"_qs);
  // Only the exponents 2 and 3 have a raised sign; from 4 on a caret is used.
  EXPECT_EQ(unitText(m.raisedTo(4)), u"m^4"_qs);
  EXPECT_EQ(unitText(CompoundUnit()), QString());
}

TEST(NumberSystem, ResolvesTheGrouping) {
  // An explicit setting beats region, country and language, even when all of them point the other
  // way.
  EXPECT_EQ(resolveDigitGrouping(NumberSystem::indian, u"en"_qs, u"US"_qs, u"US"_qs), DigitGrouping::indian);
  EXPECT_EQ(resolveDigitGrouping(NumberSystem::international, u"hi"_qs, u"IN"_qs, u"IN"_qs),
            DigitGrouping::international);
  EXPECT_EQ(resolveDigitGrouping(NumberSystem::auto_, u"en"_qs, u"US"_qs, u"IN"_qs), DigitGrouping::indian);
  // The region US overrides both the country IN and the language hi.
  EXPECT_EQ(resolveDigitGrouping(NumberSystem::auto_, u"hi"_qs, u"IN"_qs, u"US"_qs), DigitGrouping::international);
  // The language decides only here, where neither a region nor a country is given.
  EXPECT_EQ(resolveDigitGrouping(NumberSystem::auto_, u"hi"_qs, QString(), std::nullopt), DigitGrouping::indian);
  // Country codes match in lower case too.
  EXPECT_EQ(resolveDigitGrouping(NumberSystem::auto_, u"en"_qs, u"pk"_qs, std::nullopt), DigitGrouping::indian);
  EXPECT_EQ(resolveDigitGrouping(NumberSystem::auto_, u"de"_qs, QString(), std::nullopt), DigitGrouping::international);
}

TEST(NumberSystem, DescribesValuesInWords) {
  const CalcHarness harness;
  // The title T takes lines[0], so the result is in lines[1]. The value is dereferenced unchecked,
  // so the line given must produce one.
  auto describe = [&](const QString &line, DigitGrouping grouping) {
    return describeValue(*harness.runNote(u"T\n"_qs + line).lines[1].value, grouping);
  };
  const auto intl = DigitGrouping::international;
  const auto indian = DigitGrouping::indian;
  EXPECT_EQ(describe(u"2500000 USD"_qs, intl),
            u"Two million five hundred thousand USD\n2.5 million USD\nClick to copy"_qs);
  // 2500000 is 25 lakh in words, while the second line divides by 10000000 and gives 0.25 crore.
  EXPECT_EQ(describe(u"2500000 USD"_qs, indian), u"Twenty-five lakh USD\n0.25 crore USD\nClick to copy"_qs);
  EXPECT_EQ(describe(u"1234.5"_qs, intl), u"One thousand two hundred thirty-four point five\nClick to copy"_qs);
  EXPECT_EQ(describe(u"-0.125"_qs, intl), u"Negative zero point one two five\nClick to copy"_qs);
  EXPECT_EQ(describe(u"5 km"_qs, intl), u"Five km\nClick to copy"_qs);
  EXPECT_EQ(describe(u"20%"_qs, intl), u"Zero point two\nClick to copy"_qs);
  // From 1e15 on the words turn scientific, while the magnitude line still divides by a million:
  // 1e15 / 1e6 = 1,000,000,000.
  EXPECT_EQ(describe(u"10^15"_qs, intl),
            u"One times ten to the power of fifteen\n1,000,000,000 million\nClick to copy"_qs);
  EXPECT_EQ(describe(u"true"_qs, intl), u"Copy result"_qs);
  EXPECT_EQ(describe(u"today"_qs, intl), u"Copy result"_qs);
  // Values that are not finite get no magnitude line.
  EXPECT_EQ(describe(u"sqrt(-1)"_qs, intl), u"Not a number\nClick to copy"_qs);
  EXPECT_EQ(describe(u"-1/0"_qs, intl), u"Negative infinity\nClick to copy"_qs);
  EXPECT_EQ(numberInWords(6, intl, 1234567),
            u"one million two hundred thirty-four thousand five hundred sixty-seven"_qs);
  EXPECT_EQ(numberInWords(6, indian, 1234567), u"twelve lakh thirty-four thousand five hundred sixty-seven"_qs);
  // 1e14 is 10000000 crore, and that count is itself one crore.
  EXPECT_EQ(numberInWords(6, indian, 1e14), u"one crore crore"_qs);
  EXPECT_EQ(numberInWords(6, intl, 101), u"one hundred one"_qs);
  EXPECT_EQ(numberInWords(6, intl, 1.5e20), u"one point five times ten to the power of twenty"_qs);
  EXPECT_EQ(numberInWords(6, intl, 1e-10), u"one times ten to the power of negative ten"_qs);
  // 1e-7 is too large for the scientific reading but rounds to 0 at six decimals, unlike 1e-10
  // above.
  EXPECT_EQ(numberInWords(6, intl, 1e-7), u"zero"_qs);
}

}  // namespace
}  // namespace tuvo
