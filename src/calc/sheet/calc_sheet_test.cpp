/*
 * Runs short notes through the harness and compares their totals, notes and displayed values,
 * which covers the line analysis together with the sheet. The last test drives a CalcSheet
 * directly to check what a recorder receives.
 */
#include "testing/calc/calc_harness.h"

#include "testing/test_environment.h"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

using calctest::CalcHarness;

struct SheetRow {
  const char16_t *note;                  // lines after the title, joined with "\n"
  const char16_t *total;                 // "" = no total
  QList<std::pair<int, QString>> notes;  // line index → note text
};

TEST(CalcSheet, TotalsAndNotes) {
  const CalcHarness harness;
  // Some rows traced: rent + food + 20 is 1520, of which 1200 and 300 already count, so the line
  // adds 20. hours * rate takes 40 and 25 USD out and adds 1,000 USD. In a * b both factors are
  // plain, so neither gets a role and 10 + 20 + 200 makes 230.
  const SheetRow rows[] = {
      {u"300\n120\ntotal", u"420", {}},
      {u"rent = 1200\nfood = 300\nrent + food", u"1,500", {{3, u"Not added again: restates rent and food"_qs}}},
      {u"rent = 1200\nfood = 300\nrent + food + 20", u"1,520", {}},
      {u"x = 5\nx = 7", u"7", {{1, u"Not in the total: replaced by a later x"_qs}}},
      {u"x = 5\nx = x + 1", u"6", {}},
      {u"salary = 5000 EUR\nsalary / 12", u"416.67 EUR", {{1, u"Not in the total: used as a base by line 3"_qs}}},
      {u"hours = 40\nrate = 25 USD\npay = hours * rate",
       u"1,000.00 USD",
       {{1, u"Not in the total: used as a count by pay"_qs}, {2, u"Not in the total: used as a rate by pay"_qs}}},
      {u"10 kg\n5 EUR", u"5.00 EUR", {{1, u"Not in the total: kg doesn't add to EUR"_qs}}},
      {u"5 EUR\n3", u"8.00 EUR", {}},
      {u"5 kg\n3", u"5 kg", {{2, u"Not in the total: it has no unit, so it doesn't add to kg"_qs}}},
      {u"rent = 1200 EUR\nrent in USD", u"1,200.00 EUR", {{2, u"Not added again: restates rent"_qs}}},
      {u"rent = 1200 EUR\nfood = 300 EUR\n(rent + food) in USD",
       u"1,500.00 EUR",
       {{3, u"Not added again: a conversion restates its amount"_qs}}},
      {u"5 kg in lb", u"11.02 lb", {}},
      {u"10\nprev * 2", u"10", {{2, u"Not added: it is worked out from the total"_qs}}},
      {u"20%\ntoday\ntrue", u"", {}},
      {u"a = 10\nb = 20\na * b", u"230", {}},
      {u"10 USD\n20 EUR\n5 GBP", u"38.07 USD", {}},
      {u"10\n20\navg", u"30", {}},
      {u"1/0\n5", u"5", {}},
  };
  for (const SheetRow &row : rows) {
    const QString note = u"T\n"_qs + QString::fromUtf16(row.note);
    const auto outcome = harness.runNote(note);
    EXPECT_EQ(outcome.totalText, QString::fromUtf16(row.total)) << note.toStdString();
    QList<std::pair<int, QString>> notes;
    for (auto it = outcome.notes.cbegin(); it != outcome.notes.cend(); ++it) notes.append({it.key(), it->text});
    EXPECT_EQ(notes, row.notes) << note.toStdString();
  }
}

TEST(CalcSheet, LeftOutUnitsMarkTheTotalIncomplete) {
  const CalcHarness harness;
  const auto mixed = harness.runNote(u"T\n10 kg\n5 EUR"_qs);
  EXPECT_TRUE(mixed.uncounted);
  EXPECT_TRUE(mixed.notes.value(1).leftOut);
  const auto plain = harness.runNote(u"T\n5 EUR\n3"_qs);
  EXPECT_FALSE(plain.uncounted);
  // The bare 3 joins the currency total and is counted with it.
  EXPECT_EQ(plain.count, 2);
  const auto average = harness.runNote(u"T\n10\n20\navg"_qs);
  // The average is 30 / 2, shown at index 3 because the title takes index 0.
  EXPECT_EQ(average.lines[3].display, u"15"_qs);
  EXPECT_EQ(harness.runNote(u"T\n10 USD\n20 EUR\n5 GBP\ntotal"_qs).lines[4].display, u"38.07 USD"_qs);
}

TEST(CalcSheet, RecorderSeesReadsAndWrites) {
  CalcSheet sheet;
  sheet.setVariable(u"a"_qs, number(1));
  LineRecorder recorder;
  // Read before c is added, so the signature is already cached and the last check proves that a
  // new name renews it.
  const QString namesBefore = sheet.namesSignature();
  sheet.setRecorder(&recorder);
  EXPECT_FALSE(sheet.hasVariable(u"b"_qs));
  (void)sheet.variable(u"a"_qs);
  sheet.setVariable(u"c"_qs, number(2));
  (void)sheet.isLabel(u"a"_qs);
  (void)sheet.total();
  (void)sheet.previous();
  sheet.setRecorder(nullptr);
  // The default is the opposite of the expected value, so a missing record fails the check as
  // well.
  EXPECT_EQ(recorder.existence.value(u"b"_qs, true), false);
  EXPECT_TRUE(recorder.values.contains(u"a"_qs));
  EXPECT_TRUE(recorder.writes.contains(u"c"_qs));
  // setVariable clears the label of its name, so a label write is recorded without a call to
  // setLabel here.
  EXPECT_EQ(recorder.labelWrites.value(u"c"_qs, true), false);
  EXPECT_EQ(recorder.labelChecks.value(u"a"_qs, true), false);
  EXPECT_TRUE(recorder.readsTotal);
  EXPECT_TRUE(recorder.usesRunningState());
  EXPECT_EQ(namesBefore, u"a"_qs);
  EXPECT_EQ(sheet.namesSignature(), u"a\nc"_qs);
}

}  // namespace
}  // namespace tuvo
