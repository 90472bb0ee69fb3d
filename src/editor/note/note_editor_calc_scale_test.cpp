// A long note's calculations: the editor goes through them a bounded slice of lines at a
// time, a very long one's on a worker, with the first screen's results at once, keys taken in
// between, and in the end the results a whole evaluation gives.
#include "testing/calc/calc_notes_testing.h"
#include "editor/markdown/styling/note_text_controller.h"
#include "editor/note/background_calculation.h"
#include "editor/markdown/markdown_span_parse.h"
#include "editor/markdown/markdown_spans.h"
#include "testing/editor/note_editor_test_support.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

namespace tuvo::testing {
namespace {

QString longNote(int lines) {
  static const char16_t *const kLines[] = {u"Groceries for the week and the weekend", u"Coffee: 12.40",
                                           u"Meeting notes: plan the trip to the coast", u"5 km to miles",
                                           u"Remember to water the plants on Sunday"};
  QString text = u"Journal"_qs;
  for (int i = 0; i < lines; ++i) text += u'\n' + QString::fromUtf16(kLines[i % 5]);
  return text;
}

void expectWholeEvaluation(const NoteEditorCore &editor) {
  const CalcDocumentResult &shown = editor.calcResult();
  Calculator fresh = calctest::pinnedCalculator();
  const CalcDocumentResult whole = fresh.evaluate(editor.value().text);
  EXPECT_EQ(shown.lines.size(), whole.lines.size());
  EXPECT_EQ(shown.lines.lastKey(), whole.lines.lastKey());
  EXPECT_EQ(shown.lines.last().display, whole.lines.last().display);
  ASSERT_TRUE(shown.total && whole.total);
  EXPECT_EQ(displayText(*shown.total, shown.grouping), displayText(*whole.total, whole.grouping));
}

// A run on a worker reads the time the shared calculator's clock told as the run started, and
// never that clock itself: the clock belongs to the interface thread and to whoever made it,
// who may be gone at quit while a stopped run is still on its way. The results are those of
// an evaluation here.
TEST(NoteEditorCalcScale, AWorkerRunNeverReadsTheSharedCalculatorsClock) {
  const Qt::HANDLE here = QThread::currentThreadId();
  auto elsewhere = std::make_shared<std::atomic<int>>(0);
  auto calculator = std::make_shared<Calculator>(
      DigitGrouping::international,
      [elsewhere, here] {
        if (QThread::currentThreadId() != here) ++*elsewhere;
        return calctest::pinnedClock();
      },
      u"20 Dec 2025"_qs, calctest::pinnedRates(), u"UTC"_qs);
  QString text = u"Dates"_qs;
  for (int i = 0; i < 3 * BackgroundCalculation::kSliceLines; ++i)
    text += i % 2 ? u"\ntoday + %1 days"_qs.arg(i) : u"\nnow + %1 hours"_qs.arg(i);
  BackgroundCalculation run(markdown::longNoteWorkers());
  run.start(calculator, text);
  run.wait();
  const std::optional<BackgroundCalculation::Outcome> outcome = run.take();
  ASSERT_TRUE(outcome && outcome->result) << (outcome ? outcome->error.toStdString() : "no outcome");
  EXPECT_EQ(*elsewhere, 0) << "the worker read the shared clock " << *elsewhere << " times";
  const CalcDocumentResult evaluatedHere = calculator->evaluate(text);
  ASSERT_EQ(outcome->result->lines.size(), evaluatedHere.lines.size());
  for (const int line : {1, 2, 3 * BackgroundCalculation::kSliceLines})
    EXPECT_EQ(outcome->result->lines.value(line).display, evaluatedHere.lines.value(line).display) << line;
}

// Under the length that goes to a worker: slices of lines between frames.
TEST(NoteEditorCalcScale, ALongNoteIsCalculatedInBoundedSlicesBetweenFrames) {
  EditorFixture f;
  const QString text = longNote(6'000);
  ASSERT_LT(text.size(), NoteEditorCore::kCalcOnWorkerChars);
  f.open(text);
  auto calculator = std::make_shared<Calculator>(calctest::pinnedCalculator());
  f.editor->setCalcEnvironment(calculator);
  // The first screen has its results before anything else runs.
  EXPECT_LE(calculator->linesDone(), NoteEditorCore::kCalcSliceLines);
  EXPECT_EQ(f.editor->calcResult().lines.value(2).display, u"12.40"_qs);
  EXPECT_EQ(f.editor->calcResult().lines.value(4).display, u"3.11 mi"_qs);

  // A key between two slices reaches the note, and the work starts again on the new text.
  f.scheduler.advance(std::chrono::milliseconds(1));
  f.caret(7);
  f.type(u"s"_qs);
  EXPECT_TRUE(f.editor->value().text.startsWith(u"Journals\n"_qs));

  int slices = 0;
  int widest = 0;
  for (int before = calculator->linesDone(); calculator->running() && slices < 5'000; ++slices) {
    f.scheduler.advance(std::chrono::milliseconds(1));
    const int done = calculator->running() ? calculator->linesDone() : 6'001;
    widest = std::max(widest, done - before);
    before = done;
  }
  EXPECT_FALSE(calculator->running());
  EXPECT_LE(widest, NoteEditorCore::kCalcSliceLines);
  EXPECT_GE(slices, 6'001 / NoteEditorCore::kCalcSliceLines);
  expectWholeEvaluation(*f.editor);
}

// A million lines: even splitting them into lines holds the interface thread for longer than
// a frame, so the whole evaluation runs on a worker and its result is only picked up here.
TEST(NoteEditorCalcScale, AMillionLineNoteIsCalculatedOnAWorkerWithItsFirstScreenAtOnce) {
  EditorFixture f;
  const QString text = longNote(1'000'000);
  f.open(text);
  auto calculator = std::make_shared<Calculator>(calctest::pinnedCalculator());
  f.editor->setCalcEnvironment(calculator);
  EXPECT_TRUE(f.editor->calculatingInBackground());
  EXPECT_EQ(f.editor->calcResult().lines.value(2).display, u"12.40"_qs);
  EXPECT_EQ(f.editor->calcResult().lines.value(4).display, u"3.11 mi"_qs);
  EXPECT_FALSE(f.editor->calcResult().lines.contains(999'997));

  // A key while the worker runs reaches the note and starts the work again on the new text.
  f.caret(7);
  f.type(u"s"_qs);
  EXPECT_TRUE(f.editor->value().text.startsWith(u"Journals\n"_qs));
  EXPECT_TRUE(f.editor->calculatingInBackground());

  double longestPoll = 0;
  QElapsedTimer waited;
  waited.start();
  while (f.editor->calculatingInBackground() && waited.elapsed() < 120'000) {
    QElapsedTimer step;
    step.start();
    f.scheduler.advance(std::chrono::milliseconds(4));
    longestPoll = std::max(longestPoll, double(step.nsecsElapsed()) / 1e6);
    QThread::msleep(2);
  }
  ASSERT_FALSE(f.editor->calculatingInBackground());
  // Taking the result is a pointer's hand-over; the bound is for a loaded machine.
  EXPECT_LT(longestPoll, 100) << "a step on the interface thread took " << longestPoll << " ms";
  expectWholeEvaluation(*f.editor);
}

// A long markdown note opened with the editor's own parses: the worker parses it with its
// evaluation, and the parse it kept goes on with the keys. The results are those of the whole
// reading, markers blanked, before a key and after.
TEST(NoteEditorCalcScale, ALongNoteParsedOnTheWorkerGivesTheResultsOfItsWholeReading) {
  static const char16_t *const kLines[] = {u"**Coffee**: 12.40", u"Groceries for the *week*", u"`5 km` to miles",
                                           u"Rent: 1200 + 5%", u"- [ ] pay **3 * 4**", u"```", u"2 + 2"};
  QString text = u"Journal"_qs;
  for (int i = 0; i < 40'000; ++i) text += u'\n' + QString::fromUtf16(kLines[i % 7]);
  ASSERT_GE(text.size(), NoteEditorCore::kCalcOnWorkerChars);
  EditorFixture f;
  f.open(text);
  f.editor->setCalcEnvironment(std::make_shared<Calculator>(calctest::pinnedCalculator()));
  const auto settled = [&f] {
    QElapsedTimer waited;
    waited.start();
    while (f.editor->calculatingInBackground() && waited.elapsed() < 60'000) {
      f.scheduler.advance(std::chrono::milliseconds(4));
      QThread::msleep(1);
    }
    return !f.editor->calculatingInBackground();
  };
  const auto expectWholeReading = [&f](const char *when) {
    const QString &now = f.editor->value().text;
    Calculator fresh = calctest::pinnedCalculator();
    const CalcDocumentResult whole =
        fresh.evaluate(markdown::ParsedNote(now, markdown::parseMarkdownSpans(now)).plainText());
    const CalcDocumentResult &shown = f.editor->calcResult();
    ASSERT_EQ(shown.lines.size(), whole.lines.size()) << when;
    for (auto it = whole.lines.cbegin(); it != whole.lines.cend(); ++it)
      ASSERT_EQ(shown.lines.value(it.key()).display, it.value().display) << when << " line " << it.key();
  };
  ASSERT_TRUE(settled());
  expectWholeReading("opened");
  // A fence typed, which turns the code blocks after it the other way round, then its last
  // backtick taken back.
  f.caret(text.indexOf(u"\n```"_qs, text.size() / 2));
  f.type(u"\n```"_qs);
  ASSERT_TRUE(settled());
  expectWholeReading("after a fence typed");
  f.backspace();
  ASSERT_TRUE(settled());
  expectWholeReading("after a key taken back");
}

// Keys typed into a note evaluated on a worker, faster than its runs: one run once they pause,
// not a run started (and stopped by the next key) for each; its results are the typed text's.
TEST(NoteEditorCalcScale, KeysFasterThanTheWorkersRunsStartOneRunOnceTheyPause) {
  const Qt::HANDLE here = QThread::currentThreadId();
  // A run reads the shared calculator's clock here once, as it starts.
  auto starts = std::make_shared<int>(0);
  auto calculator = std::make_shared<Calculator>(
      DigitGrouping::international,
      [starts, here] {
        if (QThread::currentThreadId() == here) ++*starts;
        return calctest::pinnedClock();
      },
      u"20 Dec 2025"_qs, calctest::pinnedRates(), u"UTC"_qs);
  EditorFixture f;
  f.open(longNote(20'000));
  ASSERT_GE(f.editor->value().text.size(), NoteEditorCore::kCalcOnWorkerChars);
  f.editor->setCalcEnvironment(calculator);
  const auto settle = [&f] {
    QElapsedTimer waited;
    waited.start();
    while (f.editor->calculatingInBackground() && waited.elapsed() < 60'000) {
      f.scheduler.advance(std::chrono::milliseconds(4));
      QThread::msleep(1);
    }
    return !f.editor->calculatingInBackground();
  };
  ASSERT_TRUE(settle());
  *starts = 0;
  f.caret(7);
  for (const QChar c : u"stuff"_qs) {
    f.type(QString(c));
    EXPECT_TRUE(f.editor->calculatingInBackground());
    f.scheduler.advance(std::chrono::milliseconds(NoteEditorCore::kCalcPauseMs / 4));
  }
  EXPECT_EQ(*starts, 0) << "runs started while the keys came";
  ASSERT_TRUE(settle());
  EXPECT_EQ(*starts, 1);
  EXPECT_TRUE(f.editor->value().text.startsWith(u"Journalstuff\n"_qs));
  expectWholeEvaluation(*f.editor);
}

// A note closed while its worker runs: the worker stops within a slice and the pool is idle.
TEST(NoteEditorCalcScale, ClosingTheEditorStopsItsWorker) {
  EditorFixture f;
  f.open(longNote(1'000'000));
  f.editor->setCalcEnvironment(std::make_shared<Calculator>(calctest::pinnedCalculator()));
  ASSERT_TRUE(f.editor->calculatingInBackground());
  QThread::msleep(20);
  f.editor.reset();
  QElapsedTimer left;
  left.start();
  EXPECT_TRUE(markdown::longNoteWorkers().waitForDone(5000));
  EXPECT_LT(left.elapsed(), 1000) << "the worker ran on for " << left.elapsed() << " ms";
}

}  // namespace
}  // namespace tuvo::testing
