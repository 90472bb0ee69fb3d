// Full parse of a 1 MB note, against libcmark-gfm (same extensions) on the same text in
// the same run. Goal: within 1.5x of cmark-gfm.
#include "editor/markdown/markdown_html.h"
#include "editor/markdown/markdown_parser.h"

#include <benchmark/benchmark.h>

#include <QString>

#ifdef TUVO_HAVE_CMARK_GFM
#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>
#endif

namespace {

// A note of about `bytes` characters mixing the constructs people write.
QString makeNote(qsizetype bytes) {
  const QString block = QStringLiteral(
      "# Weekly notes %1\n\n"
      "Some *emphasis*, some **strong words**, a `code span` and a [link](https://example.com/%1 \"title\"). "
      "Plain prose goes on for a while so that paragraphs have a realistic length, with numbers like 3*4 "
      "and prices like $5 and $6 that are not formulas, and a formula $E=mc^2$ inline.\n"
      "A second line of the same paragraph with ~~struck~~ text and www.example.org/page.\n\n"
      "- [ ] open task %1\n- [x] done task\n- plain item with _underscores_\n  - nested item\n\n"
      "1. first\n2. second\n\n"
      "> A quote with **bold**\n> over two lines.\n\n"
      "```cpp\nint main() { return %1; }\n```\n\n"
      "| Name | Value | Note |\n|:-----|------:|:----:|\n| a | 1 | x |\n| b | 2 | y |\n\n"
      "$$\n\\sum_{i=0}^{n} i\n$$\n\n"
      "Mail me at someone@example.com or see <https://example.net>.\n\n---\n\n");
  QString out;
  for (int i = 0; out.size() < bytes; ++i) out += block.arg(i);
  return out;
}

const QString &note() {
  static const QString text = makeNote(1 << 20);
  return text;
}

void BM_ParseDefault(benchmark::State &state) {
  for (auto _ : state) {
    auto doc = tuvo::markdown::parse(note());
    benchmark::DoNotOptimize(doc.nodeCount());
  }
  state.SetBytesProcessed(state.iterations() * note().size());
}
BENCHMARK(BM_ParseDefault)->Unit(benchmark::kMillisecond);

void BM_ParseWithOwnSyntaxes(benchmark::State &state) {
  for (auto _ : state) {
    auto doc = tuvo::markdown::parse(note(), tuvo::markdown::ParseOptions::withOwnSyntaxes());
    benchmark::DoNotOptimize(doc.nodeCount());
  }
  state.SetBytesProcessed(state.iterations() * note().size());
}
BENCHMARK(BM_ParseWithOwnSyntaxes)->Unit(benchmark::kMillisecond);

void BM_ParseAndRender(benchmark::State &state) {
  for (auto _ : state) {
    const QString html = tuvo::markdown::renderHtml(tuvo::markdown::parse(note()));
    benchmark::DoNotOptimize(html.size());
  }
  state.SetBytesProcessed(state.iterations() * note().size());
}
BENCHMARK(BM_ParseAndRender)->Unit(benchmark::kMillisecond);

#ifdef TUVO_HAVE_CMARK_GFM
cmark_parser *newCmarkParser() {
  cmark_gfm_core_extensions_ensure_registered();
  cmark_parser *parser = cmark_parser_new(CMARK_OPT_DEFAULT);
  for (const char *name : {"table", "strikethrough", "autolink", "tasklist"})
    cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension(name));
  return parser;
}

void BM_CmarkGfmParse(benchmark::State &state) {
  const QByteArray utf8 = note().toUtf8();
  for (auto _ : state) {
    cmark_parser *parser = newCmarkParser();
    cmark_parser_feed(parser, utf8.constData(), static_cast<size_t>(utf8.size()));
    cmark_node *doc = cmark_parser_finish(parser);
    benchmark::DoNotOptimize(doc);
    cmark_node_free(doc);
    cmark_parser_free(parser);
  }
  state.SetBytesProcessed(state.iterations() * note().size());
}
BENCHMARK(BM_CmarkGfmParse)->Unit(benchmark::kMillisecond);

void BM_CmarkGfmParseAndRender(benchmark::State &state) {
  const QByteArray utf8 = note().toUtf8();
  for (auto _ : state) {
    cmark_parser *parser = newCmarkParser();
    cmark_parser_feed(parser, utf8.constData(), static_cast<size_t>(utf8.size()));
    cmark_node *doc = cmark_parser_finish(parser);
    char *html = cmark_render_html(doc, CMARK_OPT_DEFAULT, cmark_parser_get_syntax_extensions(parser));
    benchmark::DoNotOptimize(html);
    free(html);
    cmark_node_free(doc);
    cmark_parser_free(parser);
  }
  state.SetBytesProcessed(state.iterations() * note().size());
}
BENCHMARK(BM_CmarkGfmParseAndRender)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
