// Typing in a 100 KB note with calculation lines through the note editor's logic: the
// text-change pipeline with the recalculation of the line results (goal < 4 ms a key).
#include "calc/notes/calculator.h"
#include "testing/calc/calc_harness.h"
#include "testing/editor/note_editor_test_support.h"

#include <benchmark/benchmark.h>

namespace {

QString hundredKilobyteNote() {
  static const char16_t *const kLines[] = {u"Groceries for the week and the weekend", u"Coffee: 12.40",
                                           u"Meeting notes: plan the trip to the coast", u"5 km to miles",
                                           u"Rent: 1200 + 5%", u"Remember to water the plants on Sunday"};
  QString text = u"Budget"_qs;
  for (int i = 0; text.size() < 100'000; ++i) text += u'\n' + QString::fromUtf16(kLines[i % 6]);
  return text;
}

void BM_TypeInCalculatedNote(benchmark::State &state) {
  tuvo::testing::EditorFixture f;
  f.open(hundredKilobyteNote());
  // Argument 0: the pipeline alone, for comparison.
  if (state.range(0) != 0) {
    f.editor->setCalcEnvironment(std::make_shared<tuvo::Calculator>(
        tuvo::DigitGrouping::international, [] { return tuvo::calctest::pinnedClock(); }, u"20 Dec 2025"_qs,
        tuvo::calctest::pinnedRates(), u"UTC"_qs));
  }
  f.caret(f.editor->value().text.size() / 2);
  bool type = true;
  for (auto _ : state) {
    if (type) {
      f.type(u"7"_qs);
    } else {
      f.backspace();
    }
    type = !type;
    // A long note's later slices run between frames; the key is done when they are.
    f.editor->finishCalculation();
    benchmark::DoNotOptimize(f.editor->calcResult());
  }
}
BENCHMARK(BM_TypeInCalculatedNote)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
