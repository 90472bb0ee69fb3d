// Paste interpretation: a 1 MB article with a 200 KB style block, on the worker (goal
// < 300 ms) and the interface thread's share of handing it there (goal < 2 ms);
// looksLikeMarkdown over 200 000 characters (goal < 20 ms) and half that, to show it linear,
// also on texts built against its patterns (a line of brackets, runs of blank lines).
#include "formats/blocks/markdown_patterns.h"
#include "formats/clipboard/clipboard_payload.h"

#include <QThreadPool>

#include <benchmark/benchmark.h>

namespace {

tuvo::ClipboardPayload articlePayload() {
  QString style = QStringLiteral("<style>");
  for (int i = 0; style.size() < 200'000; ++i)
    style += QStringLiteral(".c%1 { color: #%2; margin: 0 %3px; font-family: serif }\n").arg(i).arg(i % 999, 3, 10, QLatin1Char('0')).arg(i % 40);
  style += QStringLiteral("</style>");
  QString body;
  QString plain;
  for (int i = 0; body.size() < 800'000; ++i) {
    if (i % 12 == 0) body += QStringLiteral("<h2>Section %1</h2>").arg(i);
    body += QStringLiteral("<p class=\"c%1\">Paragraph %1 with <b>bold</b>, <a href=\"/p/%1\">a link</a> and "
                           "<code>code</code> in a longer sentence that reads like prose.</p>")
                .arg(i);
    if (i % 20 == 0) body += QStringLiteral("<ul><li>one</li><li>two</li></ul>");
    plain += QStringLiteral("Paragraph %1 with bold, a link and code in a longer sentence that reads like prose.\n").arg(i);
  }
  QVariantMap map{{QStringLiteral("html"), QStringLiteral("<html><head>") + style + QStringLiteral("</head><body>") + body +
                                               QStringLiteral("</body></html>")},
                  {QStringLiteral("text"), plain},
                  {QStringLiteral("sourceUrl"), QStringLiteral("https://example.com/article")}};
  return tuvo::ClipboardPayload::fromMap(map);
}

void BM_InterpretArticleOnWorker(benchmark::State &state) {
  const tuvo::ClipboardPayload payload = articlePayload();
  state.counters["html_chars"] = double(payload.html->size());
  for (auto _ : state) benchmark::DoNotOptimize(payload.interpret());
}
BENCHMARK(BM_InterpretArticleOnWorker)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_InterpretArticleUiThreadShare(benchmark::State &state) {
  const tuvo::ClipboardPayload payload = articlePayload();
  for (auto _ : state) {
    QFuture<tuvo::PasteContent> f = tuvo::interpretPayload(payload);
    state.PauseTiming();
    f.waitForFinished();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_InterpretArticleUiThreadShare)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LooksLikeMarkdown(benchmark::State &state) {
  QString text;
  for (int i = 0; text.size() < state.range(0); ++i)
    text += QStringLiteral("Plain prose line %1 with a * star and a [bracket] but no markdown to find here.\n").arg(i);
  text.truncate(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(tuvo::looksLikeMarkdown(text));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LooksLikeMarkdown)->Arg(100'000)->Arg(200'000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// Texts built to make the link, bold and code patterns try every start on one long line.
void BM_LooksLikeMarkdownHostile(benchmark::State &state) {
  QString text;
  switch (state.range(1)) {
    case 0: text = QString(state.range(0) - 3, u'[') + QStringLiteral("](x"); break;
    case 1: text = QStringLiteral("**a ").repeated(state.range(0) / 4); break;
    case 2: text = QString(state.range(0) - 1, u'`'); break;
    case 3: text = QStringLiteral("|").repeated(state.range(0)); break;
    case 4: text = QStringLiteral("![").repeated(state.range(0) / 2); break;
    default: text = QStringLiteral(" \n").repeated(state.range(0) / 2); break;
  }
  for (auto _ : state) benchmark::DoNotOptimize(tuvo::looksLikeMarkdown(text));
}
BENCHMARK(BM_LooksLikeMarkdownHostile)
    ->ArgsProduct({{20'000, 200'000}, {0, 1, 2, 3, 4, 5}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
