// Editing a calculation line in the middle of a 1,000- and a 10,000-line note that was
// evaluated before: the calculator alone, and the note editor's logic from the key to the
// recalculated results (goals: ≤ 2 ms and ≤ 16 ms through the editor). The note mixes prose,
// amounts, names read further down, unit conversions and running totals, as a budget does.
// Two layouts: blocks cut by blank lines, with the digit typed in the middle where a block
// ends the totals it reaches; and a ledger without blank lines and a total every 20 lines,
// with the digit typed near the top, so that every running total below it changes.
#include "calc/notes/calculator.h"
#include "testing/calc/calc_harness.h"
#include "testing/editor/note_editor_test_support.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

enum class Layout { blocks, ledger };

QString budgetNote(int lines, Layout layout = Layout::blocks) {
  static const char16_t *const kProse[] = {u"Call the bank about the card", u"Groceries for the week",
                                           u"Meeting notes: plan the trip", u"Remember to water the plants"};
  static const char16_t *const kCalc[] = {u"Coffee: 12.40", u"5 km to miles", u"Rent: 1200 + 5%", u"$40 + 25 EUR",
                                          u"3 m * 4 m"};
  QString text = u"Budget"_qs;
  for (int i = 1; i < lines; ++i) {
    text += u'\n';
    const int kind = i % 10;
    if (kind < 5) {
      text += QString::fromUtf16(kProse[i % 4]);
    } else if (kind < 8) {
      text += QString::fromUtf16(kCalc[i % 5]);
    } else if (kind == 8) {
      text += (i % 20 == 8) ? u"v%1 = %1 EUR"_qs.arg(i) : u"v%1 * 2"_qs.arg(i - 10);
    } else if (layout == Layout::ledger) {
      text += (i % 20 == 19) ? u"total"_qs : QString::fromUtf16(kProse[i % 4]);
    } else {
      text += (i % 40 == 9) ? u"total"_qs : u""_qs;
    }
  }
  return text;
}

// The calculation line nearest the middle, and the offset just after its last digit.
qsizetype middleDigit(const QString &note) {
  qsizetype at = note.indexOf(u"Coffee: 12.40"_qs, note.size() / 2);
  return at + 13;
}

// In the ledger: after the digit of the first amount that every later total holds (twice,
// through "v8 * 2").
qsizetype topDigit(const QString &note) { return note.indexOf(u"v8 = 8 EUR"_qs) + 6; }

struct EditedNote {
  QString text;
  qsizetype at = 0;
};

EditedNote editedNote(int lines, Layout layout) {
  EditedNote n{budgetNote(lines, layout), 0};
  n.at = layout == Layout::ledger ? topDigit(n.text) : middleDigit(n.text);
  return n;
}

// One key: a digit typed, or the one typed before taken away again.
void typeOrTakeBack(QString &text, qsizetype at, bool &typed) {
  if (typed) {
    text.remove(at, 1);
  } else {
    text.insert(at, u'7');
  }
  typed = !typed;
}

tuvo::Calculator makeCalculator() {
  return tuvo::Calculator(
      tuvo::DigitGrouping::international, [] { return tuvo::calctest::pinnedClock(); }, u"20 Dec 2025"_qs,
      tuvo::calctest::pinnedRates(), u"UTC"_qs);
}

void editInEngine(benchmark::State &state, Layout layout) {
  const EditedNote note = editedNote(static_cast<int>(state.range(0)), layout);
  tuvo::Calculator calc = makeCalculator();
  (void)calc.evaluate(note.text);
  QString text = note.text;
  bool typed = false;
  const int before = calc.lineEvaluations();
  const int beforeTrees = calc.treeEvaluations();
  for (auto _ : state) {
    typeOrTakeBack(text, note.at, typed);
    benchmark::DoNotOptimize(calc.evaluate(text));
  }
  // Lines evaluated rather than taken from the cache, per key.
  state.counters["evaluated"] = double(calc.lineEvaluations() - before) / double(state.iterations());
  state.counters["trees"] = double(calc.treeEvaluations() - beforeTrees) / double(state.iterations());
}
// A key in the middle of a note of about 100 KB without a calculation: the calculator's share
// of a key in an ordinary long note.
void BM_EditProseNoteEngine(benchmark::State &state) {
  QString text = u"Plans"_qs;
  for (int i = 1; text.size() < 100'000; ++i)
    text += i % 7 ? u"\nCall the bank about the card, then plan the trip %1"_qs.arg(i % 5 ? u"today"_qs : u"soon"_qs)
                  : u"\n"_qs;
  const qsizetype at = text.indexOf(u"trip"_qs, text.size() / 2) + 4;
  tuvo::Calculator calc = makeCalculator();
  (void)calc.evaluate(text);
  bool typed = false;
  for (auto _ : state) {
    typeOrTakeBack(text, at, typed);
    benchmark::DoNotOptimize(calc.evaluate(text));
  }
  state.counters["visited"] = calc.linesVisited();
}
BENCHMARK(BM_EditProseNoteEngine)->Unit(benchmark::kMicrosecond);

void BM_EditCalculationLineEngine(benchmark::State &state) { editInEngine(state, Layout::blocks); }
BENCHMARK(BM_EditCalculationLineEngine)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
void BM_EditLedgerTopEngine(benchmark::State &state) { editInEngine(state, Layout::ledger); }
BENCHMARK(BM_EditLedgerTopEngine)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// What the interface thread pays for a key in a 1,000,000-line note: the start of the
// evaluation and its first slice (the rest follows in slices between frames).
void BM_KeyInMillionLineNoteFirstSlice(benchmark::State &state) {
  const QString note = budgetNote(1'000'000);
  const qsizetype at = middleDigit(note);
  tuvo::Calculator calc = makeCalculator();
  // Opening: the start and the end of the first evaluation run on the interface thread too.
  const auto o0 = std::chrono::steady_clock::now();
  calc.begin(note);
  const auto o1 = std::chrono::steady_clock::now();
  while (!calc.advance(1000)) {
  }
  const auto o2 = std::chrono::steady_clock::now();
  (void)calc.finish();
  const auto o3 = std::chrono::steady_clock::now();
  state.counters["open_begin_ms"] = std::chrono::duration<double, std::milli>(o1 - o0).count();
  state.counters["open_finish_ms"] = std::chrono::duration<double, std::milli>(o3 - o2).count();
  QString text = note;
  bool typed = false;
  double begun = 0;
  double sliced = 0;
  for (auto _ : state) {
    typeOrTakeBack(text, at, typed);
    const auto t0 = std::chrono::steady_clock::now();
    calc.begin(text);
    const auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(calc.advance(1000));
    const auto t2 = std::chrono::steady_clock::now();
    state.PauseTiming();
    begun += std::chrono::duration<double, std::milli>(t1 - t0).count();
    sliced += std::chrono::duration<double, std::milli>(t2 - t1).count();
    while (!calc.advance(100'000)) {
    }
    (void)calc.finish();
    state.ResumeTiming();
  }
  state.counters["begin_ms"] = benchmark::Counter(begun / double(state.iterations()));
  state.counters["slice_ms"] = benchmark::Counter(sliced / double(state.iterations()));
}
BENCHMARK(BM_KeyInMillionLineNoteFirstSlice)->Unit(benchmark::kMillisecond)->Iterations(6);

void editInEditor(benchmark::State &state, Layout layout) {
  const EditedNote note = editedNote(static_cast<int>(state.range(0)), layout);
  tuvo::testing::EditorFixture f;
  f.open(note.text);
  f.editor->setCalcEnvironment(std::make_shared<tuvo::Calculator>(makeCalculator()));
  f.caret(note.at);
  bool typed = false;
  for (auto _ : state) {
    if (typed) {
      f.backspace();
    } else {
      f.type(u"7"_qs);
    }
    typed = !typed;
    // A key is done when its results are there (a worker or slices may still be finishing).
    f.editor->finishCalculation();
    benchmark::DoNotOptimize(f.editor->calcResult());
  }
}
void BM_EditCalculationLineEditor(benchmark::State &state) { editInEditor(state, Layout::blocks); }
BENCHMARK(BM_EditCalculationLineEditor)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
void BM_EditLedgerTopEditor(benchmark::State &state) { editInEditor(state, Layout::ledger); }
BENCHMARK(BM_EditLedgerTopEditor)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
