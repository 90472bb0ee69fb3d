/*
 * Checks currencies from two sides: whole lines and notes run through CalcHarness, and a UnitTable
 * built directly from chosen rates. The corpus covers conversion and naming with the pinned rates,
 * the second test covers a calculator without rates, and the third feeds usable and unusable rates
 * side by side.
 */
#include "calc/units/currencies.h"
#include "testing/calc/calc_harness.h"
#include "testing/calc/corpus_row.h"

#include "testing/test_environment.h"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

using calctest::CalcHarness;
using calctest::CorpusRow;
using calctest::Mark;

// Group H of the acceptance corpus, currency rows: rates EUR 0.92, GBP 0.79, INR 83,
// JPY 150, TRY 34, CNY 7.2 per US dollar. The number-word and money-word rows belong
// to the line preparation of the driver.
const CorpusRow kGroupH[] = {
    {u"100 EUR in GBP", u"85.87 GBP"},
    {u"1 EUR in GBP", u"0.86 GBP"},
    {u"5 USD + 10 EUR", u"15.87 USD"},
    {u"100 TRY", u"100.00 TRY"},
    {u"₺5", u"5.00 TRY"},
    {u"5 lira", u"5.00 TRY"},
    {u"5 try", u""},
    {u"10 quid", u"10.00 GBP"},
    {u"10 rmb", u"10.00 CNY"},
    {u"5 pound", u"5 lb"},
    {u"5 £", u"5.00 GBP"},
    {u"10 cup", u"10 cup"},
    {u"5 rs", u"5.00 INR"},
    {u"₹5", u"5.00 INR"},
    {u"500 inr", u"500.00 INR"},
    {u"5 dollars", u"5.00 USD"},
    {u"€3 + £2", u"5.33 EUR"},
    {u"1000 JPY to USD", u"6.67 USD"},
    {u"$100 in ₹", u"8,300.00 INR"},
    {u"2 EUR * 3", u"6.00 EUR"},
    {u"10 EUR / 4", u"2.50 EUR"},
    {u"10 EUR / 2 EUR", u"5"},
    {u"5 EUR + 3 kg", u""},
    {u"₩5", u""},  // a symbol of the table without a rate
};

// An empty expected text means that the line shows no result. The error is printed with a mismatch
// because it tells why a line stayed empty.
TEST(Currencies, GroupHCorpus) {
  const CalcHarness harness;
  for (const CorpusRow &row : kGroupH) {
    const QString input = QString::fromUtf16(row.input);
    EXPECT_EQ(harness.line(input), QString::fromUtf16(row.expected))
        << "input: " << input.toStdString() << " error: " << harness.error(input).toStdString();
  }
}

// The dollar is registered apart from the rates, so it survives an empty list.
TEST(Currencies, WithoutRatesOnlyTheDollarWorks) {
  const CalcHarness harness{CurrencyRates{}};
  EXPECT_EQ(harness.line(u"$5"_qs), u"5.00 USD"_qs);
  EXPECT_EQ(harness.line(u"5 USD"_qs), u"5.00 USD"_qs);
  EXPECT_EQ(harness.line(u"5 EUR"_qs), QString());
  EXPECT_EQ(harness.error(u"€5"_qs), u"unknown currency €"_qs);
  const auto converted = harness.runNote(u"T\n5 USD\ntotal in EUR"_qs);
  EXPECT_EQ(converted.lines[2].error, u"no exchange rate for EUR"_qs);
  // Plain numbers need no conversion: 10 + 20 just takes on the target's code, rate or not.
  const auto labelled = harness.runNote(u"T\n10\n20\ntotal in EUR"_qs);
  EXPECT_EQ(labelled.lines[3].display, u"30.00 EUR"_qs);
  EXPECT_EQ(harness.runNote(u"T\n10\ntotal in ALL"_qs).lines[2].display, u"10.00 ALL"_qs);
  EXPECT_EQ(harness.runNote(u"T\n$10\ntotal in ALL"_qs).lines[2].error, u"no exchange rate for ALL"_qs);
  // In lower case "all" is not taken as the Albanian code, so nothing is shown.
  EXPECT_EQ(harness.runNote(u"T\n10\ntotal in all"_qs).lines[2].display, QString());
}

TEST(Currencies, RatesAreCheckedOneByOne) {
  // One bad rate must not keep the others out. "eur" also shows that keys are upper-cased, and
  // "usd" with 2 that the dollar cannot be redefined.
  const UnitTable table = buildUnitTable({{u"eur"_qs, 0.92},
                                          {u"GBP"_qs, 0},
                                          {u"JPY"_qs, -1},
                                          {u"CHF"_qs, std::numeric_limits<double>::infinity()},
                                          {u"SEK"_qs, std::nan("")},
                                          {u"usd"_qs, 2},
                                          {u"ALL"_qs, 100},
                                          {u"INR"_qs, 83}});
  ASSERT_TRUE(table.lookup(u"EUR"));
  EXPECT_EQ(table.lookup(u"EUR")->symbol, u"EUR"_qs);
  EXPECT_FALSE(table.lookup(u"GBP"));
  EXPECT_FALSE(table.lookup(u"JPY"));
  EXPECT_FALSE(table.lookup(u"CHF"));
  EXPECT_FALSE(table.lookup(u"SEK"));
  EXPECT_EQ(table.lookup(u"USD")->factor, 1);
  EXPECT_TRUE(table.lookup(u"ALL"));
  // ALL went into the exact map alone, so the folded search does not reach it.
  EXPECT_FALSE(table.lookup(u"all"));
  EXPECT_EQ(table.lookup(u"₹")->symbol, u"INR"_qs);
  // From here on the answers come from the fixed lists: MNT has no rate in this table, and GBP had
  // an unusable one.
  EXPECT_EQ(currencyCodeOfSymbol(u'₮'), u"MNT"_qs);
  EXPECT_TRUE(looksLikeCurrencyCode(u"gbp"));
  EXPECT_FALSE(looksLikeCurrencyCode(u"try"));
  EXPECT_TRUE(looksLikeCurrencyCode(u"TRY"));
  EXPECT_FALSE(looksLikeCurrencyCode(u"XYZ"));
  EXPECT_EQ(currencyAliases(u"BRL"), (QStringList{u"real"_qs, u"reais"_qs}));
  EXPECT_TRUE(currencyAliases(u"SEK").isEmpty());
}

}  // namespace
}  // namespace tuvo
