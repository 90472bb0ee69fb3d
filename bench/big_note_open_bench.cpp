// Opening a 100 000-line note: the calculation colours of the whole text through the note
// text controller, and the evaluation of every line, for plain prose and for a note that
// mixes prose with calculations. What the window pays before the first screen of a big note.
#include "calc/notes/calc_line_scanner.h"
#include "calc/notes/calculator.h"
#include "editor/markdown/styling/note_text_controller.h"
#include "editor/markdown/styling/text_measurer.h"
#include "kit/theme/theme_palettes.h"
#include "testing/calc/calc_harness.h"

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
  }
}
BENCHMARK(BM_OpenColours)->ArgName("calculations")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_OpenEvaluation(benchmark::State &state) {
  const QString text = bigNote(state.range(0) != 0);
  Calculator calc = calculator();
  for (auto _ : state) benchmark::DoNotOptimize(calc.evaluate(text).lines.size());
}
BENCHMARK(BM_OpenEvaluation)->ArgName("calculations")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
