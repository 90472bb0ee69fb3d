/*
 * Feeds expressions to the calculator and compares the shown text, the error message or the raw
 * number with what is expected. The corpus test walks a table of inputs and results, where an
 * empty expected text means that the line shows nothing. A second test checks the messages behind
 * such blank lines. Random draws go straight to the evaluator, because they can only be checked
 * against a range. The remaining tests fix the clock and the zone for date names, and run a whole
 * note to see which meaning of a name wins.
 */
#include "testing/calc/calc_harness.h"
#include "testing/calc/corpus_row.h"

#include "testing/test_environment.h"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

using calctest::CalcHarness;
using calctest::CorpusRow;
using calctest::Mark;

// Group D of the acceptance corpus: the function table, pinned clock and rates, zone "UTC".
const CorpusRow kGroupD[] = {
    {u"sqrt(16, 3)", u"4"},
    {u"sqrt()", u""},
    {u"root(2, 9)", u"3"},
    {u"root(3, -8)", u"-2"},
    {u"root(3, -27)", u"-3"},
    {u"root(2, -4)", u"NaN"},
    {u"root(0, 5)", u""},
    {u"root(3)", u""},
    {u"root 3 (27)", u"3"},
    {u"log 2 (8)", u"3"},
    {u"log(100)", u"4.60517", Mark::Quirk},  // log is the natural logarithm
    {u"log(100, 10)", u"2"},
    {u"log10(1000)", u"3"},
    {u"log2(8)", u"3"},
    {u"ln(1)", u"0"},
    {u"ln(0)", u"-∞"},
    {u"exp(0)", u"1"},
    {u"sqrt 16 + 9", u"13"},
    {u"cbrt(-27)", u"-3"},
    {u"cbrt(1)", u"1"},
    {u"abs(-5 m)", u"5 m"},
    {u"round(2.5)", u"3"},
    {u"round(-2.5)", u"-3"},
    {u"round(12.5 kg)", u"13 kg"},
    {u"floor(12.5%)", u"0"},
    {u"ceil(1.2)", u"2"},
    {u"trunc(-1.7)", u"-1"},
    {u"sign(-3 m)", u"-1"},
    {u"round(1.5, 25)", u"1.5"},
    {u"round(1.25, 1)", u"1.3"},
    {u"round(2.345, 2)", u"2.35"},
    {u"round(1.005, 2)", u"1"},
    {u"round(1234, -2)", u"1,200"},
    {u"min(3 m, 200 cm)", u"200 cm"},
    {u"max(2, 2)", u"2"},
    {u"min()", u""},
    {u"min(1, 2 kg)", u"1"},
    {u"median(5, 1, 3)", u"3"},
    {u"median(4, 1, 3, 2)", u"2.5"},
    {u"median()", u""},
    {u"sum(1, 2, 3)", u"6"},
    {u"avg(2 m, 4 m)", u"3 m"},
    {u"mean(1, 2)", u"1.5"},
    {u"pow(2 m, 2)", u"4 m²"},
    {u"mod(-7, 3)", u"", Mark::Quirk},  // "mod" is a keyword, so no call reaches the function
    {u"-7 mod 0", u"NaN"},
    {u"sin(90 deg)", u"1"},
    {u"cos(0)", u"1"},
    {u"sin()", u""},
    {u"tan(45°)", u"1"},
    {u"atan2(1, 1)", u"0.785398"},
    {u"hypot(3, 4)", u"5"},
    {u"sinh(0)", u"0"},
    {u"cosh(0)", u"1"},
    {u"asinh(0)", u"0"},
    {u"gcd(12, 18)", u"6"},
    {u"gcd(-4, 6)", u"2"},
    {u"gcd(0, 0)", u"0"},
    {u"lcm(4, 6)", u"12"},
    {u"lcm(0, 5)", u"0"},
    {u"gcd(1e30, 2)", u"", Mark::Mended},  // no 64-bit integer
    {u"lcm(2^63, 3)", u"", Mark::Mended},
    {u"fact(170)", u"7.257416e306"},
    {u"fact(171)", u""},
    {u"fact(-1)", u""},
    {u"fact(4.6)", u"120"},
    {u"5!", u"120"},
    {u"random(5, 1)", u""},
    {u"random(1, 2, 3)", u""},
    {u"random(2, 2)", u"2"},
    {u"foo(1)", u""},
    {u"fromunix(0)", u"1 Jan 1970, 12:00 AM UTC"},
    {u"fromunix(30)", u"1 Jan 1970, 12:00:30 AM UTC"},
    {u"fromunix(43200)", u"1 Jan 1970, 12:00 PM UTC"},
    {u"fromunix(1700000000)", u"14 Nov 2023, 10:13:20 PM UTC"},
    {u"fromunix(1e300)", u""},
};

// The zone is fixed so that the fromunix rows do not depend on the machine. Several rows pin
// rounding: round(2.5) and round(-2.5) go away from zero to 3 and -3, while round(1.005, 2) shows
// 1 because the nearest double to 1.005 lies just below it. fact(4.6) uses 5 and so gives 120.
TEST(CalcFunctions, GroupDCorpus) {
  const CalcHarness harness(calctest::pinnedRates(), DigitGrouping::international, u"UTC"_qs);
  for (const CorpusRow &row : kGroupD) {
    const QString input = QString::fromUtf16(row.input);
    EXPECT_EQ(harness.line(input), QString::fromUtf16(row.expected))
        << "input: " << input.toStdString() << " error: " << harness.error(input).toStdString();
  }
}

// A failed line shows only an empty text, so the message is what tells one failure from another.
// The row foo(1 m + 1 kg) also pins an order: the unit mismatch inside the argument is reported,
// not the unknown function name.
TEST(CalcFunctions, FailuresCarryTheirMessages) {
  const CalcHarness harness;
  const std::pair<const char16_t *, const char16_t *> rows[] = {
      {u"sqrt()", u"sqrt needs more arguments"},
      {u"root(3)", u"root needs more arguments"},
      {u"root(0, 5)", u"root degree cannot be zero"},
      {u"min()", u"needs at least one value"},
      {u"median()", u"median needs values"},
      {u"sin()", u"missing argument"},
      {u"fact(171)", u"factorial out of range"},
      {u"random(5, 1)", u"random needs a valid ascending range"},
      {u"random(1, 2, 3)", u"random accepts zero, one, or two values"},
      {u"foo(1)", u"unknown function foo"},
      {u"foo(1 m + 1 kg)", u"cannot add values with different units"},
      {u"sqrt(today)", u"expected a number"},
  };
  // The table holds raw char16_t pointers; without the conversion to QString the comparison would
  // be between addresses.
  for (const auto &[input, message] : rows) {
    EXPECT_EQ(harness.error(QString::fromUtf16(input)), QString::fromUtf16(message))
        << "input: " << QString::fromUtf16(input).toStdString();
  }
}

// Checks half-open ranges: without arguments a draw lies in [0, 1), and with -3 and -1 it lies in
// [-3, -1). Each pass uses a fresh recorder, so the mark must be set again every time and cannot
// be left over from an earlier pass.
TEST(CalcFunctions, RandomStaysInRangeAndMarksTheLineUncacheable) {
  const UnitTable table = buildUnitTable({});
  CalcSheet sheet;
  CalcEvaluator evaluator(
      table, sheet, [] { return Instant(); }, std::nullopt);
  // A fixed seed makes a failing run repeatable.
  evaluator.setRandomSeed(7);
  for (int i = 0; i < 200; ++i) {
    LineRecorder recorder;
    sheet.setRecorder(&recorder);
    const double r = toNumber(evaluator.callFunction(u"random"_qs, {}));
    const double s = toNumber(evaluator.callFunction(u"random"_qs, {number(-3), number(-1)}));
    // The recorder is local to the loop body, so it is taken off the sheet before its scope ends.
    sheet.setRecorder(nullptr);
    EXPECT_GE(r, 0);
    EXPECT_LT(r, 1);
    EXPECT_GE(s, -3);
    EXPECT_LT(s, -1);
    EXPECT_TRUE(recorder.uncacheable);
  }
  // The function is called directly because typed text cannot reach it. The result takes the sign
  // of the divisor: -7 - 3 * floor(-7 / 3) = -7 + 9 = 2, where std::fmod would give -1.
  EXPECT_EQ(toNumber(evaluator.callFunction(u"mod"_qs, {number(-7), number(3)})), 2);
}

TEST(CalcEvaluator, ClockNamesFollowTheZone) {
  const CalcHarness utc(calctest::pinnedRates(), DigitGrouping::international, u"UTC"_qs);
  EXPECT_EQ(utc.line(u"today"_qs), u"20 Dec 2025"_qs);
  EXPECT_EQ(utc.line(u"tomorrow"_qs), u"21 Dec 2025"_qs);
  EXPECT_EQ(utc.line(u"yesterday"_qs), u"19 Dec 2025"_qs);
  EXPECT_EQ(utc.line(u"now"_qs), u"20 Dec 2025, 10:00 AM UTC"_qs);
  EXPECT_EQ(utc.line(u"time"_qs), u"10:00 AM UTC"_qs);
  EXPECT_EQ(utc.line(u"today + 2 days"_qs), u"22 Dec 2025"_qs);
  // A date name stands for midnight, so this is the full 24 hours of 19 Dec plus the 10 hours of
  // 20 Dec.
  EXPECT_EQ(utc.line(u"now - yesterday"_qs), u"34 h"_qs);
  const CalcHarness paris(calctest::pinnedRates(), DigitGrouping::international, u"Europe/Paris"_qs);
  // Paris is one hour ahead of UTC in December, so the same instant reads 11:00.
  EXPECT_EQ(paris.line(u"now"_qs), u"20 Dec 2025, 11:00 AM CET"_qs);
  EXPECT_EQ(paris.line(u"fromunix(0)"_qs), u"1 Jan 1970, 1:00 AM CET"_qs);
  // A clock at 23:30 UTC is already tomorrow in Tokyo.
  const Instant late = Instant::fromDateTime(QDateTime(QDate(2025, 12, 20), QTime(23, 30), QTimeZone::utc()));
  const CalcHarness tokyo(calctest::pinnedRates(), DigitGrouping::international, u"Asia/Tokyo"_qs, late);
  EXPECT_EQ(tokyo.line(u"today"_qs), u"21 Dec 2025"_qs);
  // Midnight is taken in the sheet's zone: 23:30 UTC is 08:30 in Tokyo, 8.5 hours into 21 Dec.
  EXPECT_EQ(tokyo.line(u"now - today"_qs), u"8.5 h"_qs);
}

TEST(CalcEvaluator, VariablesWinOverConstantsAndAreCaseExact) {
  const CalcHarness harness;
  const auto note = harness.runNote(u"T\npi = 3\npi * 2\nPi * 2"_qs);
  EXPECT_EQ(note.lines[2].display, u"6"_qs);
  // The variable is spelled pi, so Pi misses it and still finds the constant, whose lookup does
  // not mind the capital.
  EXPECT_EQ(note.lines[3].display, u"6.283185"_qs);
}

}  // namespace
}  // namespace tuvo
