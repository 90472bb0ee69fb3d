/*
 * Feeds notes to a Calculator with a pinned clock and rates and compares what it displays with
 * literal text: the result of each line, the document's total and the explanations attached to
 * both. A note is one string split at newlines; results are keyed by line index from 0, and the
 * first line usually serves as a title. Later tests call the layers underneath directly: the check
 * that decides whether text looks like a calculation, and the rewriting of number words into
 * digits. The last test joins the two ends again, from worded amounts to displayed money.
 */
#include "calc/text/calc_number_words.h"
#include "testing/calc/calc_notes_testing.h"
#include "testing/test_environment.h"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

using calctest::lineOf;
using calctest::pinnedCalculator;

// Line index → display, "—" for lines without a result, joined with " | " from line 1.
QString shown(const CalcDocumentResult &doc, qsizetype lineCount) {
  QStringList out;
  for (int j = 1; j < lineCount; ++j) out.append(doc.lines.contains(j) ? doc.lines.value(j).display : u"—"_qs);
  return out.join(u" | "_qs);
}

// The total is held as a value, not as text, so it is formatted here with the document's own digit
// grouping to compare like the line displays.
QString totalText(const CalcDocumentResult &doc) {
  return doc.total ? displayText(*doc.total, doc.grouping) : u"—"_qs;
}

// `total` is the document's overall total, which is separate from a `total` line typed in the
// note: the first row shows 420 on that line and still expects a dash here.
struct NoteRow {
  const char16_t *note;
  const char16_t *lines;
  const char16_t *total;
};

// Rules pinned by the rows: a labelled amount such as "Hotel 300" has a result only when a total
// line follows in the same block, and a blank line ends the block. A line that starts from the
// previous value is shown but not added, so 10, *2, -3 totals 10 - 3 = 7. Assigning a name again
// replaces its amount, so x = 5 then x = 7 totals 7.
TEST(Calculator, NotesWithTotalsAndVariables) {
  const NoteRow rows[] = {
      {u"Trip\nHotel 300\nFood 120\ntotal", u"300 | 120 | 420", u"—"},
      {u"Trip\nHotel 300\nFood 120\n\ntotal", u"— | — | — | —", u"—"},
      {u"Trip\nHotel 300\n\nFood 120\ntotal", u"— | — | 120 | 120", u"—"},
      {u"T\nrent = 1200\nfood = 300\nrent + food", u"1,200 | 300 | 1,500", u"1,500"},
      {u"T\nx = 5\nx = 7", u"5 | 7", u"7"},
      {u"T\nx = 5\nx = x + 1", u"5 | 6", u"6"},
      {u"T\nsalary = 5000 EUR\nsalary / 12", u"5,000.00 EUR | 416.67 EUR", u"416.67 EUR"},
      {u"T\nhours = 40\nrate = 25 USD\npay = hours * rate", u"40 | 25.00 USD | 1,000.00 USD", u"1,000.00 USD"},
      {u"T\n10 kg\n5 EUR", u"10 kg | 5.00 EUR", u"5.00 EUR"},
      {u"T\n5 EUR\n3", u"5.00 EUR | 3", u"8.00 EUR"},
      {u"T\n10\nprev * 2", u"10 | 20", u"10"},
      {u"T\n10\n+ 5", u"10 | 15", u"10"},
      {u"T\n+", u"—", u"—"},
      {u"T\n+ 10", u"10", u"—"},  // it read the (absent) previous value: worked out, not added
      {u"T\n20%\ntoday\ntrue", u"0.2 | 20 Dec 2025 | —", u"—"},
      {u"T\na = 10\nb = 20\na * b", u"10 | 20 | 200", u"230"},
      {u"x = 5\nx * 2", u"10", u"10"},
      {u"T\n10 USD\n20 EUR\n5 GBP", u"10.00 USD | 20.00 EUR | 5.00 GBP", u"38.07 USD"},
      {u"T\nCoffee beans 12.50\nRoom 12\nPage 3\nMarch 15\ntotal", u"12.50 | — | — | — | 12.50", u"—"},
      {u"T\nGroceries at the shop: 45 + 12", u"57", u"57"},
      {u"T\n5 apples × 2", u"10", u"10"},
      {u"T\n5 apples", u"—", u"—"},
      {u"T\nCoffee 3.50", u"—", u"—"},
      {u"T\nCoffee $3.50", u"3.50 USD", u"3.50 USD"},
      {u"T\nNote: call the bank\nNote + 1", u"— | —", u"—"},
      {u"T\n2 + 2 =\n= 2 + 2\n=\n==\n// 2+2\n# 2+2\n   ", u"4 | 4 | — | — | — | — | —", u"8"},
      // Bullet markers are layout, not operators; operators without the blank keep their meaning.
      {u"T\n- 300 EUR\n* 3 kg", u"300.00 EUR | 3 kg", u"300.00 EUR"},
      {u"T\n10\n*2\n-3", u"10 | 20 | -3", u"7"},
      {u"T\nfive dollars\n5 dollars and fifty cents\n20 bucks", u"5.00 USD | 5.50 USD | 20.00 USD", u"30.50 USD"},
  };
  for (const NoteRow &row : rows) {
    const QString note = QString::fromUtf16(row.note);
    // A new calculator for each row keeps variables and remembered results of one note from
    // reaching the next.
    Calculator calc = pinnedCalculator();
    const CalcDocumentResult doc = calc.evaluate(note);
    // split() keeps empty parts, so blank lines are counted and the indexes stay aligned with the
    // keys of the result.
    const qsizetype count = note.split(u'\n').size();
    EXPECT_EQ(shown(doc, count), QString::fromUtf16(row.lines)) << note.toStdString();
    EXPECT_EQ(totalText(doc), QString::fromUtf16(row.total)) << note.toStdString();
  }
}

TEST(Calculator, ExplanationsAndNotes) {
  Calculator calc = pinnedCalculator();
  CalcDocumentResult trip = calc.evaluate(u"Trip\nHotel 300\nFood 120\ntotal"_qs);
  // ASSERT rather than EXPECT, since the next line dereferences the explanation.
  ASSERT_TRUE(trip.lines.value(3).explanation);
  EXPECT_EQ(trip.lines.value(3).explanation->text, u"2 amounts\nline 2 300, line 3 120"_qs);
  EXPECT_TRUE(trip.lines.value(3).refersToTotal);

  CalcDocumentResult money = calc.evaluate(u"T\n10 USD\n20 EUR\n5 GBP"_qs);
  // The total's explanation is a callable stored in the result, so its presence is checked before
  // it is called.
  ASSERT_TRUE(money.totalExplanation);
  EXPECT_EQ(money.totalExplanation(),
            u"3 amounts · USD · EUR, GBP converted at 1 USD = 0.92 EUR, 1 USD = 0.79 GBP (rates of 20 Dec 2025)\n"
            u"line 2 10.00 USD, line 3 20.00 EUR, line 4 5.00 GBP"_qs);

  // Weight cannot join a money total. The kg line keeps its own result and carries the reason, and
  // the total's explanation repeats that reason in its last row.
  CalcDocumentResult mixed = calc.evaluate(u"T\n10 kg\n5 EUR"_qs);
  EXPECT_TRUE(mixed.uncounted);
  ASSERT_TRUE(mixed.lines.value(1).explanation);
  EXPECT_EQ(mixed.lines.value(1).explanation->text, u"Not in the total: kg doesn't add to EUR"_qs);
  EXPECT_TRUE(mixed.totalExplanation().endsWith(u"\nNot in the total: line 2 (kg doesn't add to EUR)"_qs));

  // A sum of variables that are already counted adds nothing: 1200 + 300 stays 1,500 and does not
  // become 3,000.
  CalcDocumentResult restated = calc.evaluate(u"T\nrent = 1200\nfood = 300\nrent + food"_qs);
  ASSERT_TRUE(restated.lines.value(3).explanation);
  EXPECT_EQ(restated.lines.value(3).explanation->text, u"Not added again: restates rent and food"_qs);

  // Each amount brings its own newline, so amount k sits at index k. The second row of the
  // explanation lists the amounts; with 25 of them it stops after 20 and ends in ", and 5 more".
  QString many = u"T"_qs;
  for (int k = 1; k <= 25; ++k) many += u"\n"_qs + QString::number(k) + u" USD"_qs;
  EXPECT_TRUE(calc.evaluate(many).totalExplanation().section(u'\n', 1, 1).endsWith(u", and 5 more"_qs));
}

// A label with an amount can be used like a variable, so "Rent + 1" gives 1,201. A label followed
// by prose defines nothing, and neither that line nor a later use of the label gets an entry.
TEST(Calculator, LabelsAndSalvageLeaveNoTrace) {
  Calculator calc = pinnedCalculator();
  CalcDocumentResult doc = calc.evaluate(u"T\nRent: 1200\nRent + 1\nNote: call the bank\nNote"_qs);
  EXPECT_EQ(doc.lines.value(1).display, u"1,200"_qs);
  EXPECT_EQ(doc.lines.value(2).display, u"1,201"_qs);
  EXPECT_FALSE(doc.lines.contains(3));
  EXPECT_FALSE(doc.lines.contains(4));
  // The word "apples" is dropped and 5 × 2 is still worked out, so the line must count as
  // computed.
  CalcDocumentResult salvaged = calc.evaluate(u"T\n5 apples × 2"_qs);
  EXPECT_TRUE(salvaged.lines.value(1).computed);
}

// A value shown as it was typed is not computed, even with a sign, a unit or a percent sign.
// Looking up the time at one place is not either, but the difference between two places is.
TEST(Calculator, ComputedFlag) {
  Calculator calc = pinnedCalculator();
  // A title goes in front because the expression is expected at index 1.
  const auto computed = [&calc](const QString &line) { return calc.evaluate(u"T\n"_qs + line).lines.value(1).computed; };
  EXPECT_FALSE(computed(u"5"_qs));
  EXPECT_FALSE(computed(u"-5 km"_qs));
  EXPECT_FALSE(computed(u"20%"_qs));
  EXPECT_TRUE(computed(u"2 + 3"_qs));
  EXPECT_TRUE(computed(u"20% vat in 120"_qs));
  EXPECT_FALSE(computed(u"time in Tokyo"_qs));
  EXPECT_TRUE(computed(u"Tokyo time - London time"_qs));
}

// The predicate tells which names are variables. "pi" is rejected without one and accepted once
// the predicate knows it; a bare function name is rejected while a call such as sqrt(9) passes.
TEST(CalcLineTest, LooksLikeCalculation) {
  const auto noVariables = [](const QString &) { return false; };
  const auto piIsVariable = [](const QString &n) { return n == u"pi"; };
  struct Row {
    const char16_t *text;
    bool expected;
  };
  // "someone paid in dollars" holds a currency word and the letters "one", yet must stay prose: a
  // number word counts only as a whole word.
  const Row rows[] = {
      {u"pi", false},      {u"e", false},          {u"true", false},
      {u"sqrt", false},    {u"meeting notes", false}, {u"", false},
      {u"today", true},    {u"sqrt(9)", true},     {u"20% vat in 120", true},
      {u"days until christmas", true}, {u"five dollars", true}, {u"total", true},
      {u"not five dollars", false},
      // Money words past the quick check that turns prose away, in any case and script.
      {u"Twenty-five Euros", true}, {u"ten CENTS", true}, {u"one hundred rupees", true},
      {u"पाँच रुपये", true}, {u"someone paid in dollars", false},
  };
  for (const Row &row : rows)
    EXPECT_EQ(looksLikeCalculation(QString::fromUtf16(row.text), noVariables), row.expected)
        << QString::fromUtf16(row.text).toStdString();
  EXPECT_TRUE(looksLikeCalculation(u"pi", piIsVariable));
}

// Text is rewritten only when the number words form one valid amount next to money; otherwise no
// value comes back and the caller keeps its text.
TEST(CalcNumberWords, Normalisation) {
  struct Row {
    const char16_t *text;
    const char16_t *expected;  // nullptr: unchanged
  };
  // Scales multiply what precedes them and the parts add up: two lakh fifty thousand is 200000 +
  // 50000 = 250000. Small coins join the main unit only within one currency: 5 dollars and fifty
  // cents becomes 5.5 usd, but 50 paise after dollars stays a separate 0.5 inr. "five pounds" is
  // left alone, while the pence in "5 pounds and 20 pence" settle it as gbp.
  const Row rows[] = {
      {u"five dollars", u"5 dollars"},
      {u"one hundred and twenty-five dollars", u"125 dollars"},
      {u"two lakh fifty thousand rupees", u"250000 rupees"},
      {u"पांच सौ रुपये", u"500 inr"},
      {u"बीस डॉलर", u"20 usd"},
      {u"twenty twenty dollars", nullptr},
      {u"hundred thousand hundred dollars", nullptr},
      {u"thousand lakh rupees", nullptr},
      {u"a hundred dollars", u"a 100 dollars"},
      {u"not five dollars", nullptr},
      {u"six or five dollars", nullptr},
      {u"and five dollars", nullptr},
      {u"5 dollars and fifty cents", u"5.5 usd"},
      {u"5 thousand dollars", nullptr},
      {u"five pounds", nullptr},
      {u"5 pounds and 20 pence", u"5.2 gbp"},
      {u"₹5 lakh", u"₹500000.0"},
      {u"2.5 crore inr", u"25000000.0 inr"},
      {u"5 lakh people", nullptr},
      {u"50 cents", u"0.5 usd"},
      {u"50 euro cents", u"0.5 eur"},
      {u"75 paise", u"0.75 inr"},
      {u"5 dollars and 50 paise", u"5 dollars and 0.5 inr"},
      {u"20 bucks", u"20 usd"},
      {u"500 rs.", u"500 inr"},
      {u"\u095B", nullptr},
      // Words that only the money step turns into an amount, case, no space, a letter
      // that folds to ASCII, digits with no word: each rule still sees what it reads.
      {u"five bucks", u"5 usd"},
      {u"5Dollars and 50CENTS", u"5.5 usd"},
      {u"2lakh inr", u"200000.0 inr"},
      {u"20 buc\u212As", u"20 usd"},
      {u"Note 0", nullptr},
      {u"12 * 3 dollarsworth", nullptr},
  };
  for (const Row &row : rows) {
    const auto out = normalizeNumberWords(QString::fromUtf16(row.text));
    // value_or() lets a row with no result fail with readable text instead of reading an empty
    // optional. In the other branch `out` is dereferenced only while a failure message is built,
    // when it does hold a value.
    if (row.expected)
      EXPECT_EQ(out.value_or(u"(unchanged)"_qs), QString::fromUtf16(row.expected)) << QString::fromUtf16(row.text).toStdString();
    else
      EXPECT_FALSE(out) << QString::fromUtf16(row.text).toStdString() << " → " << out->toStdString();
  }
  // Two units in a row form no number, so "five five" gives nothing, while scales in falling order
  // add up: 2000000 + 300000.
  EXPECT_EQ(parseNumberWords(u"nineteen"), 19);
  EXPECT_FALSE(parseNumberWords(u"five five"));
  EXPECT_EQ(parseNumberWords(u"two million three hundred thousand"), 2300000);
}

TEST(CalcNumberWords, MoneyLinesAreShown) {
  Calculator calc = pinnedCalculator();
  EXPECT_EQ(lineOf(calc, u"two lakh fifty thousand rupees"_qs), u"250,000.00 INR"_qs);
  EXPECT_EQ(lineOf(calc, u"5 pounds and 20 pence"_qs), u"5.20 GBP"_qs);
  EXPECT_EQ(lineOf(calc, u"₹5 lakh"_qs), u"500,000.00 INR"_qs);
  // Clock and zone are passed only to reach the grouping argument. Indian grouping keeps the last
  // three digits together and then splits in pairs: 2,50,000.
  Calculator indian = pinnedCalculator(calctest::pinnedClock(), u"UTC"_qs, DigitGrouping::indian);
  EXPECT_EQ(lineOf(indian, u"two lakh fifty thousand rupees"_qs), u"2,50,000.00 INR"_qs);
}

}  // namespace
}  // namespace tuvo
