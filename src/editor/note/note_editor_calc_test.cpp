/*
 * Checks the results an editor shows for short notes: after opening, after edits, with results
 * hidden in the pane and with the calculator taken away, and also the help texts looked up by
 * keyword. The editor tests open a note, hand it a calculator and read the results right after the
 * call or key, without advancing the scheduler.
 */
#include "editor/note/calculation_help.h"
#include "testing/calc/calc_notes_testing.h"
#include "testing/editor/note_editor_test_support.h"
#include "testing/test_environment.h"

#include <gtest/gtest.h>

namespace tuvo::testing {
namespace {

const QString kWelcome = QStringLiteral(
    "Welcome to Tuvo Notes\n\nThis note is also a calculator.\n\nCoffee: 12.40\nOats: 3.99\nPastries: 6.50\n\ntotal\n\n"
    "Edit any number above and the results keep up. Everything else stays exactly as you wrote it.\n\n"
    "Now try 20% of 60, or 9 km in miles.\n");

std::shared_ptr<Calculator> pinned() { return std::make_shared<Calculator>(calctest::pinnedCalculator()); }

// Flattens the results into line=display pairs, so one comparison also catches a result that is
// missing or on an unexpected line.
QString displays(const NoteEditorCore &editor) {
  QStringList out;
  for (auto it = editor.calcResult().lines.cbegin(); it != editor.calcResult().lines.cend(); ++it)
    out.append(QString::number(it.key()) + u'=' + it->display);
  return out.join(u' ');
}

struct CalcFixture : EditorFixture {
  // The text goes in before the calculator, so it is setCalcEnvironment that brings the first
  // results.
  void openWith(const QString &text, std::shared_ptr<Calculator> calculator = pinned()) {
    open(text);
    editor->setCalcEnvironment(std::move(calculator));
  }
};

TEST(NoteEditorCalc, WelcomeNoteShowsLineResultsAndTotal) {
  CalcFixture f;
  f.openWith(kWelcome);
  // 12.40 + 3.99 + 6.50 = 22.89.
  EXPECT_EQ(displays(*f.editor), u"4=12.40 5=3.99 6=6.50 8=22.89"_qs);
  // The total line shows the sum: the footer's total is left out.
  EXPECT_FALSE(f.editor->calcTotal());
  EXPECT_TRUE(f.editor->showsCalcResults());
}

TEST(NoteEditorCalc, EditRecalculatesOnlyWhatChanged) {
  CalcFixture f;
  auto calculator = pinned();
  f.openWith(kWelcome, calculator);
  const int before = calculator->lineEvaluations();
  // Four past the start of 3.99 is just after its last digit: backspace leaves 3.9, the typed 5
  // makes 3.95, and the total falls by 0.04 to 22.85.
  const qsizetype at = kWelcome.indexOf(u"3.99") + 4;
  f.caret(at);
  f.backspace();
  f.type(u"5"_qs);
  EXPECT_EQ(f.editor->calcResult().lines.value(5).display, u"3.95"_qs);
  EXPECT_EQ(f.editor->calcResult().lines.value(8).display, u"22.85"_qs);
  // Two edits of one line: the other lines come from the cache.
  EXPECT_LE(calculator->lineEvaluations() - before, 4);
}

TEST(NoteEditorCalc, ResultsFollowEnvironmentAndPaneFlag) {
  CalcFixture f;
  f.open(kWelcome);
  EXPECT_TRUE(f.editor->calcResult().lines.isEmpty());
  EXPECT_FALSE(f.editor->showsCalcResults());
  const int revision = f.editor->calcRevision();
  const int rebuilds = f.view.rebuilds;
  f.editor->setCalcEnvironment(pinned());
  // The revision counts changes of calculator, not evaluations.
  EXPECT_EQ(f.editor->calcRevision(), revision + 1);
  EXPECT_GT(f.view.rebuilds, rebuilds);
  EXPECT_EQ(f.editor->calcResult().lines.size(), 4);

  NoteEditorPane hidden = f.editor->pane();
  hidden.showCalcResults = false;
  f.editor->configure(hidden);
  EXPECT_FALSE(f.editor->showsCalcResults());
  EXPECT_EQ(f.editor->calcResult().lines.size(), 4);  // kept: showing them again needs no evaluation

  EXPECT_FALSE(f.editor->calcTotal());
  // Taking the calculator away empties the results instead of leaving the last ones standing.
  f.editor->setCalcEnvironment(nullptr);
  EXPECT_TRUE(f.editor->calcResult().lines.isEmpty());
  EXPECT_FALSE(f.editor->calcTotal());
}

TEST(NoteEditorCalc, MarkdownMarkersDoNotChangeTheNumbers) {
  CalcFixture f;
  f.openWith(u"T\n**rent** = 1200\n- food = 300\nrent + food\n"_qs);
  // The footer shows 1200 + 300 from the last line, not the 3,000 that adding up the three lines
  // would give.
  EXPECT_EQ(f.editor->calcTotal(), u"1,500"_qs) << displays(*f.editor).toStdString();
}

}  // namespace
}  // namespace tuvo::testing

namespace tuvo::testing {
namespace {

TEST(CalculationHelp, LooksKeywordsUpInLowerCase) {
  EXPECT_EQ(calculationHelpKeywordCount(), 70);
  EXPECT_EQ(calculationHelpText(u"into"_qs), u"Converts the value to another unit or currency."_qs);
  EXPECT_EQ(calculationHelpText(u"Of"_qs), u"Multiplies by the value or amount that follows."_qs);
  EXPECT_EQ(calculationHelpText(u"LACS"_qs), u"Scales the number by one lakh."_qs);
  EXPECT_FALSE(calculationHelpText(u"sqrt"_qs));
  EXPECT_FALSE(calculationHelpText(QString()));
}

}  // namespace
}  // namespace tuvo::testing
