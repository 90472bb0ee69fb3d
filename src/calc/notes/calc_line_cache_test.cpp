/*
 * Checks which lines of a note are evaluated again when the note changes, by comparing a
 * calculator's running count of line evaluations around calls to evaluate. Each test first
 * evaluates a note to fill the cache, then evaluates an edited, reordered or alternate one with
 * the same calculator. Displayed values are checked beside the counts, since a reused outcome must
 * also be the right one.
 */
#include "testing/calc/calc_notes_testing.h"
#include "testing/test_environment.h"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

using calctest::pinnedCalculator;

QString note(const QStringList &lines) { return lines.join(u'\n'); }

TEST(CalcLineCache, EditReevaluatesOnlyWhatDependsOnIt) {
  Calculator calc = pinnedCalculator();
  QStringList lines = {u"Budget"_qs, u"rent = 1200"_qs, u"Some prose here"_qs, u"food = 300"_qs,
                       u"rent + food"_qs, u"10 km in miles"_qs, u"prev * 2"_qs, u"More prose"_qs};
  const CalcDocumentResult first = calc.evaluate(note(lines));
  // Prose counts too: all eight lines, "Budget" included, are evaluated once on a cold cache.
  EXPECT_EQ(calc.lineEvaluations(), lines.size());

  const int before = calc.lineEvaluations();
  const CalcDocumentResult again = calc.evaluate(note(lines));
  EXPECT_EQ(calc.lineEvaluations(), before);  // nothing changed, nothing evaluated
  EXPECT_EQ(again.lines.keys(), first.lines.keys());
  EXPECT_EQ(again.lines.value(4).display, u"1,500"_qs);

  // Prose edit: only that line.
  lines[2] = u"Some prose here!"_qs;
  (void)calc.evaluate(note(lines));
  EXPECT_EQ(calc.lineEvaluations(), before + 1);

  // Changing food: that line and the sum reading it; "prev * 2" reads the conversion above, unchanged.
  lines[3] = u"food = 350"_qs;
  const CalcDocumentResult edited = calc.evaluate(note(lines));
  // The count is cumulative: one for the prose edit, then two for food and the sum, 1200 + 350 =
  // 1550.
  EXPECT_EQ(calc.lineEvaluations(), before + 3);
  EXPECT_EQ(edited.lines.value(4).display, u"1,550"_qs);
}

TEST(CalcLineCache, InsertedLineKeepsLaterEntriesWithNewIndices) {
  Calculator calc = pinnedCalculator();
  QStringList lines = {u"T"_qs, u"a = 2"_qs, u"a * 3"_qs, u"5 kg"_qs};
  (void)calc.evaluate(note(lines));
  const int before = calc.lineEvaluations();
  lines.insert(1, u"just words"_qs);
  const CalcDocumentResult doc = calc.evaluate(note(lines));
  EXPECT_EQ(calc.lineEvaluations(), before + 1);
  EXPECT_EQ(doc.lines.value(3).display, u"6"_qs);
  // "a * 3" was evaluated at index 2, so a reused result must be given its new index, or it would
  // show on the wrong line.
  EXPECT_EQ(doc.lines.value(3).line, 3);
  EXPECT_EQ(doc.lines.value(4).display, u"5 kg"_qs);
}

TEST(CalcLineCache, AlternatingNotesAndRandomLines) {
  Calculator calc = pinnedCalculator();
  const QString a = u"A\nx = 1\nx + 1"_qs;
  const QString b = u"B\ny = 5\ny * 2\nrandom()"_qs;
  (void)calc.evaluate(a);
  (void)calc.evaluate(b);
  // Taken after both notes have run, so evaluating the first again must reuse its lines although
  // another note came between.
  const int before = calc.lineEvaluations();
  EXPECT_EQ(calc.evaluate(a).lines.value(2).display, u"2"_qs);
  EXPECT_EQ(calc.lineEvaluations(), before);
  EXPECT_EQ(calc.evaluate(b).lines.value(2).display, u"10"_qs);
  EXPECT_EQ(calc.lineEvaluations(), before + 1);  // only random() again
}

TEST(CalcLineCache, MovedLineIsFoundUnderItsText) {
  Calculator calc = pinnedCalculator();
  (void)calc.evaluate(u"T\n3 m * 4 m\nwords\n2 + 2"_qs);
  const int before = calc.lineEvaluations();
  // The two calculations trade places and neither reads a name, so their new order cannot change
  // their answers.
  const CalcDocumentResult doc = calc.evaluate(u"T\n2 + 2\nwords\n3 m * 4 m"_qs);
  EXPECT_EQ(calc.lineEvaluations(), before);
  EXPECT_EQ(doc.lines.value(1).display, u"4"_qs);
  EXPECT_EQ(doc.lines.value(3).display, u"12 m²"_qs);
}

}  // namespace
}  // namespace tuvo
