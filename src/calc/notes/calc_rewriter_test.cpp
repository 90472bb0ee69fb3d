/*
 * Checks the phrase rules from two sides. Tables of typed lines go through a whole calculator
 * built on pinned data and are compared with the text shown for them, a dash standing for no
 * answer. The number helpers and the yes-or-no phrase test are called directly, which needs no
 * calculator. One test also puts a time limit on very long runs of blanks.
 */
#include "calc/notes/calc_rewriter.h"
#include "testing/calc/calc_notes_testing.h"
#include "testing/test_environment.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

namespace tuvo {
namespace {

using calctest::expectRows;
using calctest::lineOf;
using calctest::pinnedCalculator;

// The dashes cover different ways to fail. "total 20% vat in 120" does not fit as a whole line,
// "usd 5" misses the capitals rule 6 asks for, "ABC 5" fits that rule but is not money, and "5 km
// as %" fits but has no plain number to turn into a percentage.
TEST(CalcRewriter, Phrases) {
  Calculator calc = pinnedCalculator();
  expectRows(calc, {
                       {u"20% vat in 120", u"20"},
                       {u"20 %   VAT  in 120", u"20"},
                       {u"total 20% vat in 120", u"—"},
                       {u"20% off 100 split 4", u"20"},
                       {u"10% increase from 50", u"55"},
                       {u"10% decrease from 50", u"45"},
                       {u"square root of 81", u"9"},
                       {u"2 power 10", u"1,024"},
                       {u"1/8 as %", u"12.5%"},
                       {u"12.5 is what %", u"1250%"},
                       {u"5 km as %", u"—"},
                       {u"foo as %", u"—"},
                       {u"10K", u"10,000"},
                       {u"10k", u"10,000"},
                       {u"$2.5k", u"2,500.00 USD"},
                       {u"£ 3K", u"3,000.00 GBP"},
                       {u"EUR 1.5M", u"1,500,000.00 EUR"},
                       {u"usd 5", u"—"},
                       {u"ABC 5", u"—"},
                   });
}

// 0.0001 and 0.0000001 sit on either side of the fraction tolerance: the first is too far from 0
// to be shown as 0, the second is not. "2 weeks" is under half a month and rounds to none.
TEST(CalcRewriter, FractionsSpansAndMonths) {
  Calculator calc = pinnedCalculator();
  expectRows(calc, {
                       {u"1.5 as fraction", u"1 ½"},
                       {u"1.5 as improper", u"3/2"},
                       {u"0.75 as fraction", u"¾"},
                       {u"-0.75 as fraction", u"-¾"},
                       {u"2.5 as mixed", u"2 ½"},
                       {u"2 as fraction", u"2"},
                       {u"3.14159 as fraction", u"3 16/113"},
                       {u"0.1234567 as fraction", u"10/81"},
                       {u"0.0001 as fraction", u"—"},
                       {u"0.0000001 as fraction", u"0"},
                       {u"90 min as mixed", u"1 h 30 min"},
                       {u"3.5 h as timespan", u"3 h 30 min"},
                       {u"0.5 s as timespan", u"0.5 s"},
                       {u"90061 s as timespan", u"1 d 1 h 1 min 1 s"},
                       {u"3600 s as timespan", u"1 h"},
                       {u"5 km as timespan", u"—"},
                       {u"14 months as years and months", u"1 year 2 months"},
                       {u"2 weeks in years and months", u"0 months"},
                       {u"12 months as years and months", u"1 year"},
                       {u"1 month in years and months", u"1 month"},
                   });
}

// An end earlier than the start falls on the next day, so 10pm to 6am is 8 h, while equal times
// give 0 h and not 24. The two long numbers differ by 3600 seconds, hence 1 h. Weeks run from
// Monday and are numbered as in ISO 8601: week 1 of 2025 starts in December 2024, and 2020 has a
// week 53 where 2021 has none.
TEST(CalcRewriter, ClockSpansAndWeeks) {
  Calculator calc = pinnedCalculator();
  expectRows(calc, {
                       {u"9am to 5:30pm", u"8.5 h"},
                       {u"10pm to 6am", u"8 h"},
                       {u"9:00 to 9:00", u"0 h"},
                       {u"11:30pm to 12:15am", u"0.75 h"},
                       {u"from 1700000000 to 1700003600", u"1 h"},
                       {u"from 99999999999999999999999 to 1700003600", u"—"},
                       {u"week 1 2025", u"Dec 30, 2024 – Jan 5, 2025"},
                       {u"week 2 2025", u"Jan 6 – 12, 2025"},
                       {u"week 5 2025", u"Jan 27 – Feb 2, 2025"},
                       {u"week 53 2020", u"Dec 28, 2020 – Jan 3, 2021"},
                       {u"week 53 2021", u"—"},
                       {u"week 0 2025", u"—"},
                   });
}

TEST(CalcRewriter, NumberHelpers) {
  EXPECT_EQ(trimmedNumber(2500), u"2500"_qs);
  EXPECT_EQ(trimmedNumber(12.5), u"12.5"_qs);
  EXPECT_EQ(trimmedNumber(1.0 / 3), u"0.333333"_qs);
  // This text has no decimal point, so trimming leaves its digits alone.
  EXPECT_EQ(trimmedNumber(1e21), u"1e+21"_qs);
  // The sign is written once, before the first part, and the parts are worked out from the
  // absolute value.
  EXPECT_EQ(timespanText(-90), u"-1 min 30 s"_qs);
  EXPECT_FALSE(fractionText(false, std::numeric_limits<double>::infinity()));
}

// Long runs of blanks are collapsed before any phrase is tried, so a shared note with a
// line of blanks cannot stall the window.
TEST(CalcRewriter, LongBlankRunsStayFast) {
  // The digit gets this line past the quick check, and it starts like the "% off" phrase but never
  // reaches "split", so the patterns have to run and fail.
  const QString line = u"5% off"_qs + QString(10000, u' ') + u"x"_qs;
  QElapsedTimer timer;
  timer.start();
  EXPECT_FALSE(matchesRewritePhrase(line));
  // The same kind of gap inside a valid phrase must still match.
  EXPECT_TRUE(matchesRewritePhrase(u"20 %"_qs + QString(5000, u' ') + u"vat in 120"_qs));
  Calculator calc = pinnedCalculator();
  (void)lineOf(calc, u"1"_qs + QString(10000, u' ') + u"as fraction"_qs);
  // The limit covers all three calls together, the one through the calculator included; that
  // call's result is dropped because only its time matters.
  EXPECT_LT(timer.elapsed(), 2000);
}

// Phrases reached without a digit must pass the quick check that turns plain prose away;
// text the patterns might fold to these words (other scripts' letters) goes to them too.
TEST(CalcRewriter, PhrasesWithoutDigitsStillMatchAndProseDoesNot) {
  // Only the form of the line is judged, so names such as x or christmas need no value. "price as
  // %" gets through by its percent sign and "workdays" by the "days" in it; "the root of the
  // matter" lacks "square" and is turned away.
  const struct {
    const char16_t *line;
    bool matches;
  } cases[] = {
      {u"price as %", true},
      {u"SQUARE ROOT OF x", true},
      {u"a power b", true},
      {u"pi as improper", true},
      {u"pi in mixed", true},
      {u"t to timespan", true},
      {u"age as years and months", true},
      {u"Days until christmas", true},
      {u"workdays left in this month", true},
      {u"Shopping list for the weekend", false},
      {u"", false},
      {u"the root of the matter", false},
  };
  for (const auto &c : cases) EXPECT_EQ(matchesRewritePhrase(QString::fromUtf16(c.line)), c.matches) << QString::fromUtf16(c.line).toStdString();
}

}  // namespace
}  // namespace tuvo
