// One word step (Ctrl+Right / Ctrl+Left) in notes of growing size: the boundary looks at the
// three lines around the caret only, so the cost stays flat (goal < 50 µs at 1 MB).
#include "editor/field/text_boundaries.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>

namespace {

using namespace tuvo;

QString noteOfSize(qsizetype size) {
  QString text;
  for (int i = 0; text.size() < size; ++i) {
    text += QStringLiteral("Line %1 of a long note with some words to step through").arg(i);
    text += (i % 7 == 0) ? QStringLiteral("\n\n") : QStringLiteral("\n");
  }
  return text;
}

void wordStep(benchmark::State &state) {
  const QString text = noteOfSize(state.range(0));
  const WordBoundary words(text);
  QRandomGenerator random(7);
  bool forward = true;
  for (auto _ : state) {
    const TextPosition from{qsizetype(random.bounded(int(text.size()))), TextAffinity::Downstream};
    benchmark::DoNotOptimize(stepBeyond(words, from, forward, text.size()));
    forward = !forward;
  }
}
BENCHMARK(wordStep)->Arg(64 * 1024)->Arg(256 * 1024)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
