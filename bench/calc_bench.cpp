// Calculator engine: lex + parse + evaluate + total for every line of a generated note
// (no line cache; the driver's cache sits above this). Mix: 60% prose, 30% calculations,
// 10% variables and totals.
#include "testing/calc/calc_harness.h"

#include <benchmark/benchmark.h>

namespace {

// The last digit of i picks the kind of line: 0 to 5 prose, 6 to 8 a calculation, 9 a variable or
// a total.
QString generatedNote(int lines) {
  static const char16_t *const kProse[] = {u"Call the bank about the card",      u"Groceries for the week",
                                           u"Meeting notes: plan the trip",      u"Remember to water the plants",
                                           u"Ideas for the garden and the shed", u"Pick up the parcel"};
  static const char16_t *const kCalc[] = {u"5 km to miles", u"200 + 10%",         u"$40 + 25 EUR", u"sqrt 16 + 9",
                                          u"3 m * 4 m",     u"20% of what is 50", u"1,234.50 * 12"};
  QString text = u"Budget"_qs;
  for (int i = 1; i < lines; ++i) {
    text += u'\n';
    const int kind = i % 10;
    if (kind < 6) {
      text += QString::fromUtf16(kProse[i % 6]);
    } else if (kind < 9) {
      text += QString::fromUtf16(kCalc[i % 7]);
    } else {
      text += (i % 20 == 9) ? u"v%1 = %1 EUR"_qs.arg(i) : u"total"_qs;
    }
  }
  return text;
}

void BM_EvaluateNote(benchmark::State &state) {
  const tuvo::calctest::CalcHarness harness;
  const QString note = generatedNote(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(harness.runNote(note));
  // One item is one line of the note, so the reported rate is lines per second.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EvaluateNote)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_Tokenize(benchmark::State &state) {
  const QString line = u"rent = 1,234.50 EUR + 20% of 3 km to miles // note"_qs;
  for (auto _ : state) benchmark::DoNotOptimize(tuvo::tokenize(line));
}
BENCHMARK(BM_Tokenize);

}  // namespace

BENCHMARK_MAIN();
