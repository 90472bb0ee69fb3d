/*
 * Checks the calculator from two sides: the text and error messages that whole lines produce
 * through CalcHarness, and the trees that CalcParser builds before anything is evaluated. Most
 * cases are table rows of an input and its exact expected text, so a change in formatting or
 * wording fails here as well as a change in arithmetic. The last test feeds the parser very deep
 * and very long lines, which have to end in a CalcError.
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

// Group B of the acceptance corpus: arithmetic, parser and values, pinned clock (Sat 20 Dec 2025 10:00 UTC) and rates.
const CorpusRow kGroupB[] = {
    {u"3 + 4 * 2", u"11"},
    {u"2^3^2", u"512"},
    {u"-2^2", u"-4"},
    {u"2(3 + 4)", u"14"},
    {u"2 (3 + 4)", u"14"},
    {u"(x = 5) + 1", u"6"},
    {u"3 times 4", u"12"},
    {u"2 x 3", u"6"},
    {u"12 divided by 4", u"3"},
    {u"7 minus 2 plus 1", u"6"},
    {u"3 ** 2", u"9"},
    {u"6 ÷ 3 × 2 − 1", u"3"},
    {u"1.50 + 2", u"3.50"},
    {u"10 / 4", u"2.5"},
    {u"2.50", u"2.50"},
    {u"2.50 * 2", u"5.00"},
    {u"2.5 * 2", u"5.0"},
    {u"3 * 2", u"6"},
    {u"1/3", u"0.333333"},
    {u"2/3", u"0.666667"},
    {u"0.1 + 0.2", u"0.3"},
    {u"10^15", u"1e15"},
    {u"999999999999", u"999,999,999,999"},
    {u"999999999999999", u"1e15"},
    {u"10^-9", u"0"},
    {u"10^-10", u"1e-10"},
    {u"-1/10000000", u"0"},
    {u"-0.0000001", u"0.000000", Mark::Quirk},  // a literal's own decimals are always shown
    {u"sqrt(-4)", u"NaN"},
    {u"1/0", u"∞"},
    {u"-1/0", u"-∞"},
    {u"2^-2", u"0.25"},
    {u"-7 mod 3", u"2"},
    {u"200 + 10%", u"220"},
    {u"200 - 10%", u"180"},
    {u"10% + 100", u"100.1"},
    {u"50 / 20%", u"250"},
    {u"20%", u"0.2", Mark::Quirk},  // a percentage shows its fraction
    {u"20% off 50", u"40"},
    {u"20% on 50", u"60"},
    {u"20% of 50", u"10"},
    {u"5 off 50", u"-200"},
    {u"20% of what is 50", u"250"},
    {u"20% on what is 120", u"100"},
    {u"20% off what is 80", u"100"},
    {u"30 as a percent of 120", u"25"},
    {u"30 as % of 120", u"25"},
    {u"120 as % on 100", u"20"},
    {u"80 as % off 100", u"20"},
    {u"0.1 + 0.2 == 0.3", u"true"},
    {u"0.1 + 0.2 = 0.3", u"true"},
    {u"5 km > 3000 m", u"true"},
    {u"5 km > 3 kg", u""},
    {u"sqrt(-1) == sqrt(-1)", u"false"},
    {u"sqrt(-1) != sqrt(-1)", u"false"},
    {u"true and false", u"false"},
    {u"5 and 3", u"8", Mark::Quirk},  // "and" between numbers adds
    {u"0 or 0", u"false"},
    {u"true xor true", u"false"},
    {u"6 xor 3", u"5"},
    {u"-true", u"-1"},
    {u"not 0", u"true"},
    {u"6 & 3 | 8", u"10"},
    {u"-16 >> 2", u"-4"},
    {u"1 << 63", u"-9.223372e18"},
    {u"1 << 64", u""},
    {u"1.5 & 1", u""},
    {u"1e30 & 1", u"", Mark::Mended},  // |x| ≥ 2^63 is no 64-bit integer
    {u"2^63 >> 1", u"", Mark::Mended},
    {u"2^62 + 2^62 - 1 | 0", u"", Mark::Mended},  // 2^63 after rounding
    {u"-(2^62) * 2 | 0", u"", Mark::Mended},      // -2^63 is refused too
    {u"2 thousand", u"2,000"},
    {u"1.5 million", u"1,500,000"},
    {u"3 lakh", u"300,000"},
    {u"$", u"1.00 USD"},
    {u"$-5", u"-5.00 USD"},
    {u"max(1,234)", u"1,234", Mark::Quirk},  // the grouping comma makes one number
    {u"max(1, 234)", u"234"},
    {u"5!", u"120"},
    {u"pi", u"3.141593"},
    {u"PI", u"3.141593"},
    {u"inf", u"∞"},
    {u"km", u"1 km"},
    {u"foo", u""},
    {u"prev", u""},
    {u"total", u""},
};

// An empty expected text stands for a line that shows no result, such as "foo" or "1 << 64"; the
// messages for several of these are checked in FailuresCarryTheirMessages. The row's mark does not
// alter the comparison, it only adds a note for kept quirks to the failure output.
TEST(CalcArithmetic, GroupBCorpus) {
  const CalcHarness harness;
  for (const CorpusRow &row : kGroupB) {
    const QString input = QString::fromUtf16(row.input);
    EXPECT_EQ(harness.line(input), QString::fromUtf16(row.expected))
        << "input: " << input.toStdString() << (row.mark == Mark::Quirk ? " (kept quirk)" : "")
        << " error: " << harness.error(input).toStdString();
  }
}

TEST(CalcArithmetic, PlainTextKeepsMoreDecimals) {
  const CalcHarness harness;
  EXPECT_EQ(harness.runNote(u"T\n1/3"_qs).lines[1].plain, u"0.333333333333"_qs);
  EXPECT_EQ(harness.runNote(u"T\n5 USD"_qs).lines[1].plain, u"5.00 USD"_qs);
  EXPECT_EQ(harness.runNote(u"T\n1234567.5"_qs).lines[1].plain, u"1234567.5"_qs);
}

// Messages are compared in full, so rewording one in the parser or evaluator means changing its
// row here. Related rows separate causes that look alike: "5 km > 3 kg" fails as a comparison, "3
// s + 2 m" as an addition and "1 kg to m" as a conversion.
TEST(CalcArithmetic, FailuresCarryTheirMessages) {
  const CalcHarness harness;
  const std::pair<const char16_t *, const char16_t *> rows[] = {
      {u"", u"empty"},
      {u"5 +", u"unexpected \"\""},
      {u"5 5", u"unexpected \"5\""},
      {u"(5", u"missing \")\""},
      {u"max(1, 2", u"missing \")\""},
      {u"x =", u"assignment has no value"},
      {u"5 km to", u"expected a unit after \"to\""},
      {u"5 ft to in", u"expected a unit after \"to\""},
      {u"1 << 64", u"shift must be between 0 and 63"},
      {u"1.5 & 1", u"bitwise operations need integers"},
      {u"1e30 & 1", u"bitwise operations need integers"},
      {u"5 km > 3 kg", u"incomparable units"},
      {u"3 s + 2 m", u"cannot add values with different units"},
      {u"5 to m", u"cannot convert a plain number to a unit"},
      {u"1 kg to m", u"incompatible units"},
      {u"foo", u"unknown name \"foo\""},
      {u"prev", u"no previous result"},
      {u"total", u"nothing to total"},
      {u"avg", u"nothing to average"},
      {u"5 m to hex", u"numeric notation needs a plain number"},
      {u"2.5 to bin", u"base notation needs an integer"},
      {u"2^70 to hex", u"base notation needs an integer"},
      {u"5 of what is 10", u"a percentage is required before \"what\""},
      {u"100% off what is 5", u"percentage does not have a finite base"},
      {u"today + 5", u"dates can only move by a duration"},
      {u"5 + today", u"invalid date arithmetic"},
      {u"today + today", u"cannot add two dates"},
      {u"-today", u"expected a number"},
  };
  for (const auto &[input, message] : rows) {
    EXPECT_EQ(harness.error(QString::fromUtf16(input)), QString::fromUtf16(message))
        << "input: " << QString::fromUtf16(input).toStdString();
  }
  // With an empty set of rates the yen sign has no currency to stand for, so the line fails with a
  // message naming the sign instead of giving an amount.
  const CalcHarness noRates{CurrencyRates{}};
  EXPECT_EQ(noRates.error(u"¥5"_qs), u"unknown currency ¥"_qs);
}

// Trees are dumped with the operator first, which makes grouping visible: "2^3^2" as (^ 2 (^ 3 2))
// shows that powers group from the right, and "-2^2" as (- (^ 2 2)) that the sign applies last.
// Some rows pin argument order: "log 2 (8)" puts the base second, while "root 3 (27)" keeps the
// degree first.
TEST(CalcParser, TreesGroupAsWritten) {
  const UnitTable table = buildUnitTable(calctest::pinnedRates());
  // Makes x the only known variable. That is why "x thousand" becomes the product (* x 1000),
  // while "2 thousand" is folded into the single number 2000.
  auto isVariable = [](const QString &name) { return name == u"x"; };
  const std::pair<const char16_t *, const char16_t *> rows[] = {
      {u"3 + 4 * 2", u"(+ 3 (* 4 2))"},
      {u"2^3^2", u"(^ 2 (^ 3 2))"},
      {u"-2^2", u"(- (^ 2 2))"},
      {u"2(3 + 4)", u"(* 2 (+ 3 4))"},
      {u"sqrt 16 + 9", u"(+ (call sqrt 16) 9)"},
      {u"sin 30 deg", u"(call sin (unit 30 °))"},
      {u"root 3 (27)", u"(call root 3 27)"},
      {u"log 2 (8)", u"(call log 8 2)"},
      {u"log(100)", u"(call log 100)"},
      {u"log(8, 2)", u"(call log 8 2)"},
      {u"root(3, 27)", u"(call root 3 27)"},
      {u"2 thousand", u"2000"},
      {u"x thousand", u"(* x 1000)"},
      {u"20% of what is 50", u"(what of (% 20) 50)"},
      {u"30 as a percent of 120", u"(as% of 30 120)"},
      {u"30 as % of 120", u"(as% of 30 120)"},
      {u"5 ft 3 in", u"(+ (unit 5 ft) (unit 3 in))"},
      {u"1 h 30 min", u"(+ (unit 1 h) (unit 30 min))"},
      {u"60 km / h", u"(unit 60 km/h)"},
      {u"60 km per hour", u"(unit 60 km/h)"},
      {u"10 km / 2", u"(/ (unit 10 km) 2)"},
      {u"5 in", u"(unit 5 in)"},
      {u"5 km in miles", u"(to (unit 5 km) mi)"},
      {u"5 km -> miles", u"(to (unit 5 km) mi)"},
      {u"2 km in ft", u"(to (unit 2 km) ft)"},
      {u"2 m in ft", u"(to (unit 2 m) ft)"},  // mended: no "min" across the keyword
      {u"3 m in cm", u"(to (unit 3 m) cm)"},
      {u"5 light year", u"(unit 5 ly)"},
      {u"3 square feet", u"(unit 3 ft²)"},
      {u"5 pm to nm", u"(to (unit 5 pm) nm)"},
      {u"x(2)", u"(call x 2)"},
      {u"total in GBP", u"(to total GBP)"},
      {u"total in gbp", u"(to total GBP)"},
      {u"total in ALL", u"(to total ALL)"},
      {u"$-5", u"(unit (- 5) USD)"},
      {u"5$", u"(unit 5 USD)"},
      {u"255 to hex", u"(notation 255 4)"},
      {u"255 in hex", u"(notation 255 4)"},
      {u"y: 5", u"(= y 5)"},
  };
  for (const auto &[input, tree] : rows) {
    CalcParser parser(QString::fromUtf16(input), table, isVariable);
    QString dumped;
    // A parse failure is turned into text, so it shows up as a mismatch for its own row and the
    // remaining rows still run.
    try {
      dumped = dumpNode(parser.parseLine());
    } catch (const CalcError &e) {
      dumped = u"error: "_qs + e.message();
    }
    EXPECT_EQ(dumped, QString::fromUtf16(tree)) << "input: " << QString::fromUtf16(input).toStdString();
  }
  // Variables named like words are names everywhere.
  auto wordVariables = [](const QString &name) { return name == u"of" || name == u"in"; };
  // Both words are normally keywords, and "in" is also a unit. Once they are variables, the parser
  // has to read them as operands, even directly after a "*".
  EXPECT_EQ(dumpNode(CalcParser(u"of + 1"_qs, table, wordVariables).parseLine()), u"(+ of 1)"_qs);
  EXPECT_EQ(dumpNode(CalcParser(u"5 * in"_qs, table, wordVariables).parseLine()), u"(* 5 in)"_qs);
  // "x" as a variable is never a times sign.
  CalcParser timesVariable(u"x 3"_qs, table, isVariable);
  EXPECT_THROW((void)timesVariable.parseLine(), CalcError);
  // "total in all": the lower-case English-word code is no currency.
  CalcParser all(u"total in all"_qs, table, [](const QString &) { return false; });
  EXPECT_THROW((void)all.parseLine(), CalcError);
  // The row "5 pm to nm" above accepts pm as a unit because a conversion follows. On its own, "5
  // pm" has to be refused.
  CalcParser pm(u"5 pm"_qs, table, [](const QString &) { return false; });
  EXPECT_THROW((void)pm.parseLine(), CalcError);
}

// The parser has to give up with a CalcError well before recursion uses up the stack, because a
// stack overflow can't be caught and would end the process.
TEST(CalcParser, DeepOrLongLinesFailInsteadOfExhaustingTheStack) {
  const UnitTable table = buildUnitTable({});
  auto none = [](const QString &) { return false; };
  EXPECT_THROW((void)CalcParser(QString(100000, u'('), table, none).parseLine(), CalcError);
  // Signs nest without any brackets, so a limit that only counted open parentheses would miss this
  // line.
  EXPECT_THROW((void)CalcParser(QString(100000, u'-') + u'1', table, none).parseLine(), CalcError);
  QString sum = u"1"_qs;
  // Builds 10,001 characters with no brackets or repeated signs, so the refusal here has to come
  // from the length of the line or of the chain.
  for (int i = 0; i < 5000; ++i) sum += u"+1"_qs;
  EXPECT_THROW((void)CalcParser(sum, table, none).parseLine(), CalcError);
  // Nested "log (" attempts are remembered, so this stays quick.
  QString logs;
  for (int i = 0; i < 150; ++i) logs += u"log ("_qs;
  // None of the 150 brackets is closed, so each level fails. Retrying every level in more than one
  // way without remembering the outcome would multiply the work at each step.
  EXPECT_THROW((void)CalcParser(logs, table, none).parseLine(), CalcError);
  QString closed = u"1"_qs;
  // Wraps the text from the inside out, giving "log (1)", then "log (log (1))", up to 40 levels.
  // This is the counterpart of the cases above: the depth limit must still let such a line
  // through.
  for (int i = 0; i < 40; ++i) closed = u"log ("_qs + closed + u')';
  EXPECT_NO_THROW((void)CalcParser(closed, table, none).parseLine());
}

}  // namespace
}  // namespace tuvo
