// Highlighting 500 lines of C++ and of JavaScript with the exported grammars (goal < 5 ms
// each), from the grammar tree to the coloured runs.
#include "editor/highlight/code_runs.h"
#include "editor/highlight/grammar_set.h"
#include "editor/highlight/highlight_engine.h"

#include <QFile>

#include <benchmark/benchmark.h>

namespace {

using namespace tuvo::highlight;

// The language's samples repeated up to 500 lines.
QString fiveHundredLines(const QString &language, const QString &file) {
  QFile f(QStringLiteral(TUVO_HIGHLIGHT_SAMPLES) + u'/' + language + u'/' + file);
  // A sample that cannot be read gives an empty string, which highlightLines turns into a skipped
  // benchmark.
  if (!f.open(QIODevice::ReadOnly)) return {};
  // Splitting yields at least one entry even for an empty file, so the modulo below never divides
  // by zero. A final newline in the sample adds an empty last entry, which shows up as a blank
  // line between repeats.
  const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
  QString code;
  for (int i = 0; i < 500; ++i) code += lines[i % lines.size()] + u'\n';
  return code;
}

void highlightLines(benchmark::State &state, const QString &language, const QString &file) {
  const GrammarSet &set = GrammarSet::shared();
  const Grammar *grammar = set.lookup(language);
  const QString code = fiveHundredLines(language, file);
  if (!grammar || code.isEmpty()) {
    state.SkipWithError("no grammar or sample");
    return;
  }
  // Built once, before the loop, so its construction is not timed. Each iteration covers both
  // steps: the engine's highlighting and the flattening of its tree into runs over the whole code.
  const HighlightEngine engine(set);
  for (auto _ : state) {
    const HighlightResult result = engine.highlight(*grammar, code);
    benchmark::DoNotOptimize(codeRunsFromTree(result.tree, code.size()));
  }
  // Counts UTF-16 units, not bytes.
  state.counters["chars"] = double(code.size());
}

void cpp500(benchmark::State &state) { highlightLines(state, QStringLiteral("cpp"), QStringLiteral("widget.cpp")); }
void javascript500(benchmark::State &state) {
  highlightLines(state, QStringLiteral("javascript"), QStringLiteral("app.js"));
}

BENCHMARK(cpp500)->Unit(benchmark::kMillisecond);
BENCHMARK(javascript500)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
