// One keystroke in the middle of a 100 000-character note through the parse cache (goal
// < 1 ms; also a 1 MB note), against a whole parse of the same note. A note of 1,000,000
// empty lines is one chunk: its first parse and a line added to it go through it whole.
#include "editor/markdown/markdown_parse_cache.h"
#include "editor/markdown/markdown_span_parse.h"

#include <benchmark/benchmark.h>

namespace {

using namespace tuvo::markdown;

QString largeNote(qsizetype size = 100000) {
  static const QStringList kBlocks = {
      QStringLiteral("A paragraph with **bold**, *italic*, `code` and a [link](https://example.org) in it."),
      QStringLiteral("- item one\n- item two with ~~struck~~ text\n  - nested [x] item"),
      QStringLiteral("> a quote that runs\n> over two lines"),
      QStringLiteral("## A heading"),
      QStringLiteral("```js\nconst a = 1;\nconst b = a * 2;\n```"),
      QStringLiteral("| a | b |\n| - | :-: |\n| 1 | $x^2$ |"),
  };
  QString text;
  for (int i = 0; text.size() < size; ++i) text += kBlocks[i % kBlocks.size()] + QStringLiteral("\n\n");
  return text;
}

void keystrokeThroughCache(benchmark::State &state) {
  QString text = largeNote(state.range(0));
  MarkdownParseCache cache;
  (void)cache.parse(text);
  // Insert after a letter in the middle so the edit stays inside one paragraph.
  qsizetype at = text.indexOf(QStringLiteral("paragraph"), text.size() / 2) + 4;
  bool insert = true;
  for (auto _ : state) {
    if (insert)
      text.insert(at, u'x');
    else
      text.remove(at, 1);
    insert = !insert;
    benchmark::DoNotOptimize(cache.parse(text));
  }
  state.counters["chars"] = static_cast<double>(text.size());
}
BENCHMARK(keystrokeThroughCache)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

void wholeParse(benchmark::State &state) {
  const QString text = largeNote();
  for (auto _ : state) benchmark::DoNotOptimize(parseMarkdownSpans(text));
}
BENCHMARK(wholeParse)->Unit(benchmark::kMillisecond);

void emptyLinesFirstParse(benchmark::State &state) {
  const QString text(1'000'000, u'\n');
  for (auto _ : state) {
    MarkdownParseCache cache;
    benchmark::DoNotOptimize(cache.parse(text));
  }
}
BENCHMARK(emptyLinesFirstParse)->Unit(benchmark::kMillisecond);

void emptyLinesEnterThroughCache(benchmark::State &state) {
  QString text(1'000'000, u'\n');
  MarkdownParseCache cache;
  (void)cache.parse(text);
  for (auto _ : state) {
    text.append(u'\n');
    benchmark::DoNotOptimize(cache.parse(text));
  }
}
BENCHMARK(emptyLinesEnterThroughCache)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
