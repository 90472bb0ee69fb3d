// Opening a 100 000-line note: the calculation colours of the whole text through the note
// text controller, and the evaluation of every line, for plain prose and for a note that
// mixes prose with calculations. What the window pays before the first screen of a big note.
// BM_OpenFirstScreen times what the editor needs before it can paint a plain note of 10 000,
// 100 000 and 1 000 000 lines: the title line's layout and the first screen's lines.
// BM_CalcNoteLongestStep: the longest single step the interface thread takes while the editor
// goes through a 1 000 000-line calculation note (opening it and each slice after), and
// BM_KeyInMillionLineNote what one key costs there once the note is calculated: the key's own
// step and the longest step of the work it starts.
// BM_KeyToFrameInMillionLineNote: the whole note editor offscreen, opened on a 1 000 000-line
// note as the window opens it (first screen, then the whole-text work on the workers) and
// left to finish that work; a key typed in its middle, then taken back, from the key press
// to the painted frame; plain prose and one line in five a calculation; median and p95.
// BM_TypingRunToFrameInMillionLineNote: the same for words typed and taken back, ten keys each
// way, so that each key moves the text after it.
#include "calc/notes/calc_line_scanner.h"
#include "calc/notes/calculator.h"
#include "editor/field/views/editor_text_field.h"
#include "editor/note/note_editor_core.h"
#include "editor/note/views/note_editor.h"
#include "editor/markdown/styling/note_text_controller.h"
#include "editor/markdown/styling/text_measurer.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "paint_counter.h"
#include "testing/calc/calc_harness.h"
#include "testing/calc/calc_notes_testing.h"
#include "testing/editor/note_editor_test_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QThread>

#include <QThreadPool>

#include <benchmark/benchmark.h>

namespace {

using namespace tuvo;
using namespace tuvo::markdown;

QString bigNote(bool withCalculations) {
  static const char16_t *const kProse[] = {u"Groceries for the week and the weekend",
                                           u"Meeting notes: plan the trip to the coast",
                                           u"Remember to water the plants on Sunday"};
  static const char16_t *const kSums[] = {u"Coffee: 12.40", u"5 km to miles", u"Rent: 1200 + 5%"};
  QString text = u"Title"_qs;
  for (int i = 0; i < 100'000; ++i)
    text += u'\n' + QString::fromUtf16(withCalculations && i % 2 ? kSums[i % 3] : kProse[i % 3]);
  return text;
}

QString plainNote(int lines) {
  static const char16_t *const kProse[] = {u"Groceries for the week and the weekend",
                                           u"Meeting notes: plan the trip to the coast",
                                           u"Remember to water the plants on Sunday",
                                           u"Called the bank about the new card"};
  QString text = u"Journal"_qs;
  for (int i = 0; i < lines; ++i) text += u'\n' + QString::fromUtf16(kProse[i % 4]);
  return text;
}

RunStyle bodyStyle(const UiTheme &theme) {
  RunStyle s;
  s.text.colour = theme.text;
  s.text.fontSize = 15;
  s.text.height = 1.6;
  return s;
}

Calculator calculator() {
  return Calculator(DigitGrouping::international, [] { return calctest::pinnedClock(); }, u"20 Dec 2025"_qs,
                    calctest::pinnedRates(), u"UTC"_qs);
}

void BM_OpenColours(benchmark::State &state) {
  const QString text = bigNote(state.range(0) != 0);
  Calculator calc = calculator();
  for (auto _ : state) {
    auto scanner = std::make_shared<CalcLineScanner>(calc.catalogue());
    NoteTextController controller{text,
                                  {},
                                  scanner,
                                  true,
                                  ThemePalettes::riverbankDark(),
                                  WritingFont::clean,
                                  StylingServices{{}, {}, std::make_shared<FixedWidthMeasurer>(8)}};
    benchmark::DoNotOptimize(controller.calculationTokens(text).size());
    state.PauseTiming();
    longNoteWorkers().waitForDone();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenColours)->ArgName("calculations")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_OpenEvaluation(benchmark::State &state) {
  const QString text = bigNote(state.range(0) != 0);
  Calculator calc = calculator();
  for (auto _ : state) benchmark::DoNotOptimize(calc.evaluate(text).lines.size());
}
BENCHMARK(BM_OpenEvaluation)->ArgName("calculations")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_OpenFirstScreen(benchmark::State &state) {
  const QString text = plainNote(int(state.range(0)));
  Calculator calc = calculator();
  const auto scanner = std::make_shared<CalcLineScanner>(calc.catalogue());
  for (auto _ : state) {
    auto controller = std::make_unique<NoteTextController>(
        text, QList<FormatSpan>{}, scanner, true, ThemePalettes::riverbankDark(), WritingFont::clean,
        StylingServices{{}, {}, std::make_shared<FixedWidthMeasurer>(8)});
    const NoteTextController::LineBuilder line = controller->lineLayoutFor(bodyStyle(controller->theme()), 1);
    qsizetype start = 0;
    for (int i = 0; i < 60; ++i) {
      const qsizetype end = text.indexOf(u'\n', start);
      benchmark::DoNotOptimize(line(start, end).runs.size());
      start = end + 1;
    }
    state.PauseTiming();
    controller.reset();
    // What a worker still does for it must not slow the next round.
    longNoteWorkers().waitForDone();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenFirstScreen)->ArgName("lines")->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// A journal of a million lines, one in five a calculation when `calculations`.
QString millionLineNote(bool calculations) {
  static const char16_t *const kLines[] = {u"Groceries for the week and the weekend", u"Coffee: 12.40",
                                           u"Meeting notes: plan the trip to the coast", u"5 km to miles",
                                           u"Remember to water the plants on Sunday"};
  QString text = u"Journal"_qs;
  for (int i = 0; i < 1'000'000; ++i)
    text += u'\n' + QString::fromUtf16(kLines[calculations ? i % 5 : (i % 5 == 1 || i % 5 == 3 ? 0 : i % 5)]);
  return text;
}

struct StepTimes {
  double longestMs = 0;
  double totalMs = 0;
  int steps = 0;
};

// Runs the editor's timers 1 ms at a time until none is left, timing each tick.
StepTimes runSteps(tuvo::testing::EditorFixture &f) {
  StepTimes times;
  QElapsedTimer step;
  for (int guard = 0; f.scheduler.pendingCount() > 0 && guard < 100'000; ++guard) {
    step.start();
    f.scheduler.advance(std::chrono::milliseconds(1));
    f.tasks.frameDone();
    const double ms = double(step.nsecsElapsed()) / 1e6;
    times.longestMs = std::max(times.longestMs, ms);
    times.totalMs += ms;
    ++times.steps;
    // The worker's run takes real time; the fake clock's ticks alone would not wait for it.
    if (f.editor->calculatingInBackground()) QThread::msleep(1);
  }
  return times;
}

void BM_CalcNoteLongestStep(benchmark::State &state) {
  const QString text = millionLineNote(true);
  StepTimes last;
  double opening = 0;
  for (auto _ : state) {
    tuvo::testing::EditorFixture f;
    f.open(text);
    QElapsedTimer step;
    step.start();
    f.editor->setCalcEnvironment(std::make_shared<Calculator>(calctest::pinnedCalculator()));
    opening = double(step.nsecsElapsed()) / 1e6;
    last = runSteps(f);
    benchmark::DoNotOptimize(f.editor->calcResult().lines.size());
    state.PauseTiming();
    f.editor.reset();
    longNoteWorkers().waitForDone();
    state.ResumeTiming();
  }
  state.counters["opening_step_ms"] = opening;
  state.counters["longest_step_ms"] = std::max(opening, last.longestMs);
  state.counters["steps"] = last.steps;
}
BENCHMARK(BM_CalcNoteLongestStep)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_KeyInMillionLineNote(benchmark::State &state) {
  tuvo::testing::EditorFixture f;
  f.open(millionLineNote(state.range(0) != 0));
  f.editor->setCalcEnvironment(std::make_shared<Calculator>(calctest::pinnedCalculator()));
  (void)runSteps(f);
  f.caret(f.editor->value().text.size() / 2);
  double keyStep = 0;
  StepTimes after;
  bool type = true;
  for (auto _ : state) {
    QElapsedTimer step;
    step.start();
    if (type)
      f.type(u"7"_qs);
    else
      f.backspace();
    type = !type;
    keyStep = std::max(keyStep, double(step.nsecsElapsed()) / 1e6);
    const StepTimes t = runSteps(f);
    after.longestMs = std::max(after.longestMs, t.longestMs);
    after.totalMs = t.totalMs;
    after.steps = t.steps;
  }
  state.counters["key_step_ms"] = keyStep;
  state.counters["longest_step_after_ms"] = after.longestMs;
  state.counters["steps_after"] = after.steps;
  state.counters["work_after_ms"] = after.totalMs;
}
BENCHMARK(BM_KeyInMillionLineNote)->ArgName("calculations")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(6);


void spinFor(int ms) {
  QElapsedTimer quiet;
  quiet.start();
  while (quiet.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// `runs`: a word of ten keys typed, then taken back key by key, as typing goes; else each key
// taken back by the next.
void keyToFrame(benchmark::State &state, bool runs) {
  installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
  const QString text = millionLineNote(state.range(0) != 0);
  NoteEditorContext context;
  context.calculator = std::make_shared<Calculator>(calctest::pinnedCalculator());
  context.calcScanner = std::make_shared<CalcLineScanner>(context.calculator->catalogue());
  NoteEditorPane pane;
  pane.noteId = u"big"_qs;
  pane.text = text;
  auto editor = std::make_unique<NoteEditor>(std::move(pane), std::move(context));
  editor->resize(720, 900);
  editor->show();
  QApplication::setActiveWindow(editor.get());
  QElapsedTimer opening;
  opening.start();
  while ((!editor->controller().settled() || editor->core().calculatingInBackground()) && opening.elapsed() < 600'000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EditorTextField &field = editor->textField();
  field.setFocus();
  field.setSelection(markdown::EditorSelection::caret(text.indexOf(u'\n', text.size() / 2)), SelectionCause::tap);
  spinFor(300);
  const tuvo::bench::PaintCounter painted;
  QList<double> samples;
  bool type = true;
  int key = 0;
  for (auto _ : state) {
    if (runs) type = key++ % 20 < 10;
    QElapsedTimer timer;
    timer.start();
    QKeyEvent press(QEvent::KeyPress, type ? Qt::Key_7 : Qt::Key_Backspace, Qt::NoModifier, type ? u"7"_qs : QString());
    QApplication::sendEvent(&field, &press);
    const int before = painted.paints;
    for (int i = 0; i < 1000 && painted.paints == before; ++i) QCoreApplication::processEvents();
    samples.append(double(timer.nsecsElapsed()) / 1e6);
    type = !type;
    state.PauseTiming();
    // The work a key leaves for later frames (results of the calculation) is not this key's frame.
    spinFor(50);
    state.ResumeTiming();
  }
  std::sort(samples.begin(), samples.end());
  if (!samples.isEmpty()) {
    state.counters["median_ms"] = samples[samples.size() / 2];
    state.counters["p95_ms"] = samples[std::min<qsizetype>(samples.size() - 1, samples.size() * 95 / 100)];
  }
  state.counters["open_s"] = double(opening.elapsed()) / 1000;
  editor.reset();
  longNoteWorkers().waitForDone();
}
void BM_KeyToFrameInMillionLineNote(benchmark::State &state) { keyToFrame(state, false); }
BENCHMARK(BM_KeyToFrameInMillionLineNote)->ArgName("calculations")->Arg(0)->Arg(1)->Iterations(40)->Unit(benchmark::kMillisecond);

void BM_TypingRunToFrameInMillionLineNote(benchmark::State &state) { keyToFrame(state, true); }
BENCHMARK(BM_TypingRunToFrameInMillionLineNote)
    ->ArgName("calculations")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);

}  // namespace
