// Formula render cache: restyling a note whose 200 formulas did not change (lookups only,
// goal < 1 ms), one cold typeset in the TeX engine, and how long the calling thread is held
// when a note with 100 new formulas opens (goal: no stall over 16 ms).
#include "editor/note/formula_render_cache.h"
#include "editor/note/tex/tex_typesetter.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

namespace tuvo {
namespace {

QString benchFormula(int i) { return QStringLiteral("\\frac{x_{%1}}{1+y^{%1}}").arg(i); }

void BM_RestyleUnchangedFormulas(benchmark::State &state) {
  auto engine = std::make_shared<TexTypesetter>();
  FormulaRenderCache cache(engine, nullptr);
  const Colour ink = Colour::rgb(0x202020);
  for (int i = 0; i < 200; ++i) (void)cache.layout(benchFormula(i), ink, i, i % 5 == 0, 15.4, 600);
  QElapsedTimer t;
  t.start();
  while (engine->waiting() > 0 && t.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  for (auto _ : state)
    for (int i = 0; i < 200; ++i)
      benchmark::DoNotOptimize(cache.layout(benchFormula(i), ink, i, i % 5 == 0, 15.4, 600));
}
BENCHMARK(BM_RestyleUnchangedFormulas)->Unit(benchmark::kMicrosecond);

void BM_ColdTypeset(benchmark::State &state) {
  TexEngine engine;
  (void)engine.typeset(QStringLiteral("x"), false);  // loads the engine
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(engine.typeset(benchFormula(1000 + i++), true));
}
BENCHMARK(BM_ColdTypeset)->Unit(benchmark::kMillisecond);

void BM_EngineLoad(benchmark::State &state) {
  for (auto _ : state) {
    TexEngine engine;
    benchmark::DoNotOptimize(engine.typeset(QStringLiteral("x"), false));
  }
}
BENCHMARK(BM_EngineLoad)->Unit(benchmark::kMillisecond)->Iterations(2);

// The longest single hold of the calling thread while 100 new formulas are laid out and land.
void BM_OpenNoteWith100NewFormulas(benchmark::State &state) {
  int round = 0;
  double worst = 0;
  for (auto _ : state) {
    auto engine = std::make_shared<TexTypesetter>();
    FormulaRenderCache cache(engine, nullptr);
    const Colour ink = Colour::rgb(0x202020);
    int landed = 0;
    cache.setOnChanged([&] { ++landed; });
    QElapsedTimer step;
    step.start();
    for (int i = 0; i < 100; ++i) (void)cache.layout(benchFormula(round * 1000 + i), ink, i, false, 15.4, 600);
    worst = std::max(worst, step.nsecsElapsed() / 1e6);
    QElapsedTimer t;
    t.start();
    while (engine->waiting() > 0 && t.elapsed() < 60000) {
      step.restart();
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      worst = std::max(worst, step.nsecsElapsed() / 1e6);
    }
    ++round;
  }
  state.counters["worst_ui_hold_ms"] = worst;
}
BENCHMARK(BM_OpenNoteWith100NewFormulas)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace tuvo
