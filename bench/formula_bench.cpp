// Formula render cache: restyling a note whose 200 formulas did not change (lookups only,
// goal < 1 ms), one cold typeset in the TeX engine, and how long the calling thread is held
// when a note with 100 new formulas opens (goal: no stall over 16 ms), through the cache
// alone and in the shown note editor.
#include "editor/note/formula_render_cache.h"
#include "editor/note/tex/tex_typesetter.h"
#include "editor/note/views/formula_layer.h"
#include "editor/note/views/note_editor.h"
#include "tasks/task_hints.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <time.h>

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

// CPU time of the calling thread: on a loaded machine a gap in wall time may be another
// program's, a gap in this clock is the interface thread's own work.
qint64 threadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// A note of 100 formulas, one display formula in four; `round` makes every source new.
QString formulaNote(int round) {
  QString text = QStringLiteral("Formulas\n\n");
  for (int i = 0; i < 100; ++i) {
    const QString f = QStringLiteral("\\frac{x_{%1}}{1+y^{%2}}").arg(round).arg(i);
    if (i % 4 == 0)
      text += QStringLiteral("$$\n%1\n$$\n").arg(f);
    else
      text += QStringLiteral("Line %1 holds $%2$ in its words.\n").arg(i).arg(f);
  }
  return text;
}

// The note editor shown with a note of 100 formulas it has never seen, the engine already
// loaded: `open_ms` is the editor's creation to its first frame (the formulas show their
// source) and the events that frame left, `worst_stall_ms` the longest the interface thread then goes without turning its
// event loop while the formulas are typeset on the worker, land and the note restyles
// (`worst_stall_cpu_ms`: the same gap in the thread's own CPU time).
void BM_OpenEditorWith100NewFormulas(benchmark::State &state) {
  installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
  QTemporaryDir dir;
  TaskHints hints(JsonFileStoreOptions{dir.path(), nullptr, nullptr, {}});
  QFuture<void> loading = hints.load();
  while (!hints.isLoaded()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  // The editors share this typesetter while it lives: its engine loads once, here.
  const std::shared_ptr<TexTypesetter> engine = TexTypesetter::shared();
  {
    FormulaRenderCache warm(engine, nullptr);
    (void)warm.layout(QStringLiteral("x"), Colour::rgb(0), 0, false, 15.4, 0);
    QElapsedTimer t;
    t.start();
    while (engine->waiting() > 0 && t.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  int round = 0;
  double open = 0;
  double worst = 0;
  double worstCpu = 0;
  int overBudget = 0;
  int drawn = 0;
  for (auto _ : state) {
    NoteEditorPane pane;
    pane.noteId = QStringLiteral("formulas");
    pane.text = formulaNote(++round);
    pane.onChanged = [](const QString &, const QList<FormatSpan> &, const QList<Attachment> &,
                        std::optional<EditRange>) {};
    NoteEditorContext context;
    context.taskHints = &hints;
    QElapsedTimer clock;
    clock.start();
    NoteEditor editor(std::move(pane), context);
    editor.resize(720, 900);
    editor.show();
    editor.rebuildNow();
    editor.repaint();
    // The events the first frame left behind (deferred layout, the first scheduled frame).
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    open = std::max(open, clock.nsecsElapsed() / 1e6);

    QEventLoop loop;
    QTimer beat;
    beat.setInterval(0);
    qint64 last = clock.nsecsElapsed();
    qint64 lastCpu = threadCpuNs();
    qint64 settledAt = -1;
    QObject::connect(&beat, &QTimer::timeout, &loop, [&] {
      const qint64 now = clock.nsecsElapsed();
      const qint64 cpu = threadCpuNs();
      worst = std::max(worst, (now - last) / 1e6);
      if (now - last > 16'000'000) ++overBudget;
      worstCpu = std::max(worstCpu, (cpu - lastCpu) / 1e6);
      last = now;
      lastCpu = cpu;
      // Past the last landing the note restyles once more; keep watching a while.
      if (settledAt < 0 && engine->waiting() == 0) settledAt = now;
      if ((settledAt >= 0 && now - settledAt > 300'000'000) || now > 120'000'000'000) loop.quit();
    });
    beat.start();
    loop.exec();
    if (auto *layer = editor.findChild<FormulaLayer *>(QStringLiteral("note-formulas"))) {
      layer->repaint();
      drawn = layer->drawnTypeset();
    }
  }
  state.counters["open_ms"] = open;
  state.counters["worst_stall_ms"] = worst;
  state.counters["worst_stall_cpu_ms"] = worstCpu;
  state.counters["stalls_over_16ms"] = overBudget;
  state.counters["visible_typeset"] = drawn;
}
BENCHMARK(BM_OpenEditorWith100NewFormulas)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace tuvo
