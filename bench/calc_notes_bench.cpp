// The calculator driver over whole notes: a cold evaluation (fresh calculator, empty line
// cache) and a one-character edit in the middle of a note that was evaluated before.
// Mix: 60% prose, 30% calculations, 10% variables and totals.
#include "calc/notes/calculator.h"
#include "testing/calc/calc_harness.h"

#include <benchmark/benchmark.h>

namespace {

QString generatedNote(int lines) {
  static const char16_t *const kProse[] = {u"Call the bank about the card",      u"Groceries for the week",
                                           u"Meeting notes: plan the trip",      u"Remember to water the plants",
                                           u"Ideas for the garden and the shed", u"Pick up the parcel"};
  static const char16_t *const kCalc[] = {u"5 km to miles",     u"200 + 10%",     u"$40 + 25 EUR",
                                          u"sqrt 16 + 9",       u"3 m * 4 m",     u"20% vat in 120",
                                          u"Coffee beans 12.50", u"five dollars", u"v9 * 2"};
  QString text = u"Budget"_qs;
  for (int i = 1; i < lines; ++i) {
    text += u'\n';
    const int kind = i % 10;
    if (kind < 6) {
      text += QString::fromUtf16(kProse[i % 6]);
    } else if (kind < 9) {
      text += QString::fromUtf16(kCalc[i % 9]);
    } else {
      text += (i % 20 == 9) ? u"v%1 = %1 EUR"_qs.arg(i) : u"total"_qs;
    }
  }
  return text;
}

// Clock, rates and zone are pinned, so results do not depend on the day or the machine.
tuvo::Calculator makeCalculator() {
  return tuvo::Calculator(
      tuvo::DigitGrouping::international, [] { return tuvo::calctest::pinnedClock(); }, u"20 Dec 2025"_qs,
      tuvo::calctest::pinnedRates(), u"UTC"_qs);
}

void BM_CalculatorCold(benchmark::State &state) {
  const QString note = generatedNote(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // Made inside the loop so that no pass finds lines cached by the one before. Its construction
    // and destruction are part of the measured time.
    tuvo::Calculator calc = makeCalculator();
    benchmark::DoNotOptimize(calc.evaluate(note));
  }
}
BENCHMARK(BM_CalculatorCold)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_CalculatorMiddleEdit(benchmark::State &state) {
  const QString note = generatedNote(static_cast<int>(state.range(0)));
  // The first line break at or after the middle, so the x goes on the end of an existing line and
  // the number of lines stays the same.
  const qsizetype middle = note.indexOf(u'\n', note.size() / 2);
  const QString edited = note.left(middle) + u'x' + note.mid(middle);
  tuvo::Calculator calc = makeCalculator();
  (void)calc.evaluate(note);
  // The unedited note was evaluated last, so the first timed pass must take the edited one.
  // Alternating from there keeps each pass one character away from the text before it; the same
  // text twice would measure no edit.
  bool flip = false;
  for (auto _ : state) {
    benchmark::DoNotOptimize(calc.evaluate(flip ? note : edited));
    flip = !flip;
  }
}
BENCHMARK(BM_CalculatorMiddleEdit)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
