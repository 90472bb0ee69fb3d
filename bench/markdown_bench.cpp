// Full parse of 1 MB of markdown, against libcmark-gfm (same extensions) on the same text in
// the same run, both with the allocator's defaults. Goal: within 1.5x of cmark-gfm, for
// parse and for parse + render, with one parser kept on each side as the editor keeps one
// (the *KeptParser ratios); the ratios with a new parser per parse are shown beside them.
// Three inputs: "note", a generated note mixing what people write; "code", the CommonMark
// spec text repeated (about half of it fenced examples); "empty", 1,000,000 empty lines.
#include "editor/markdown/markdown_html.h"
#include "editor/markdown/markdown_parser.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QString>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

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

// The spec text, repeated up to `bytes` characters.
QString makeCodeHeavy(qsizetype bytes) {
  QFile file(QStringLiteral(TUVO_BENCH_DATA_DIR "/commonmark-spec/spec.txt"));
  if (!file.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "cannot read %s\n", qPrintable(file.fileName()));
    std::exit(1);
  }
  const QString spec = QString::fromUtf8(file.readAll());
  QString out;
  while (out.size() < bytes) out += spec;
  return out;
}

enum class Input { Note, Code, Empty };

const QString &input(Input which) {
  static const QString note = makeNote(1 << 20);
  static const QString code = makeCodeHeavy(1 << 20);
  static const QString empty(1'000'000, u'\n');
  switch (which) {
    case Input::Note: return note;
    case Input::Code: return code;
    case Input::Empty: return empty;
  }
  return note;
}

#ifdef TUVO_HAVE_CMARK_GFM
const QByteArray &inputUtf8(Input which) {
  static const QByteArray note = input(Input::Note).toUtf8();
  static const QByteArray code = input(Input::Code).toUtf8();
  static const QByteArray empty = input(Input::Empty).toUtf8();
  switch (which) {
    case Input::Note: return note;
    case Input::Code: return code;
    case Input::Empty: return empty;
  }
  return note;
}
#endif

void BM_ParseDefault(benchmark::State &state, Input which) {
  for (auto _ : state) {
    auto doc = tuvo::markdown::parse(input(which));
    benchmark::DoNotOptimize(doc.nodeCount());
  }
  state.SetBytesProcessed(state.iterations() * input(which).size());
  state.counters["nodes"] = static_cast<double>(tuvo::markdown::parse(input(which)).nodeCount());
}
BENCHMARK_CAPTURE(BM_ParseDefault, note, Input::Note)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ParseDefault, code, Input::Code)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ParseDefault, empty, Input::Empty)->Unit(benchmark::kMillisecond);

// The editor's options.
void BM_ParseWithOwnSyntaxes(benchmark::State &state, Input which) {
  for (auto _ : state) {
    auto doc = tuvo::markdown::parse(input(which), tuvo::markdown::ParseOptions::withOwnSyntaxes());
    benchmark::DoNotOptimize(doc.nodeCount());
  }
  state.SetBytesProcessed(state.iterations() * input(which).size());
}
BENCHMARK_CAPTURE(BM_ParseWithOwnSyntaxes, note, Input::Note)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ParseWithOwnSyntaxes, code, Input::Code)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ParseWithOwnSyntaxes, empty, Input::Empty)->Unit(benchmark::kMillisecond);

void BM_ParseAndRender(benchmark::State &state, Input which) {
  for (auto _ : state) {
    const QString html = tuvo::markdown::renderHtml(tuvo::markdown::parse(input(which)));
    benchmark::DoNotOptimize(html.size());
  }
  state.SetBytesProcessed(state.iterations() * input(which).size());
}
BENCHMARK_CAPTURE(BM_ParseAndRender, note, Input::Note)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ParseAndRender, code, Input::Code)->Unit(benchmark::kMillisecond);

void ourParse(Input which, bool render) {
  auto doc = tuvo::markdown::parse(input(which));
  if (render) {
    const QString html = tuvo::markdown::renderHtml(doc);
    benchmark::DoNotOptimize(html.size());
  }
  benchmark::DoNotOptimize(doc.nodeCount());
}

// A parser kept across parses, as the editor keeps one: each document is handed back.
void ourParseWith(tuvo::markdown::Parser &parser, Input which, bool render) {
  auto doc = parser.parse(input(which));
  if (render) {
    const QString html = tuvo::markdown::renderHtml(doc);
    benchmark::DoNotOptimize(html.size());
  }
  benchmark::DoNotOptimize(doc.nodeCount());
  parser.recycle(std::move(doc));
}

#ifdef TUVO_HAVE_CMARK_GFM
cmark_parser *newCmarkParser() {
  cmark_gfm_core_extensions_ensure_registered();
  cmark_parser *parser = cmark_parser_new(CMARK_OPT_DEFAULT);
  for (const char *name : {"table", "strikethrough", "autolink", "tasklist"})
    cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension(name));
  return parser;
}

void BM_CmarkGfmParse(benchmark::State &state, Input which) {
  const QByteArray &utf8 = inputUtf8(which);
  for (auto _ : state) {
    cmark_parser *parser = newCmarkParser();
    cmark_parser_feed(parser, utf8.constData(), static_cast<size_t>(utf8.size()));
    cmark_node *doc = cmark_parser_finish(parser);
    benchmark::DoNotOptimize(doc);
    cmark_node_free(doc);
    cmark_parser_free(parser);
  }
  state.SetBytesProcessed(state.iterations() * input(which).size());
}
BENCHMARK_CAPTURE(BM_CmarkGfmParse, note, Input::Note)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CmarkGfmParse, code, Input::Code)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CmarkGfmParse, empty, Input::Empty)->Unit(benchmark::kMillisecond);

void BM_CmarkGfmParseAndRender(benchmark::State &state, Input which) {
  const QByteArray &utf8 = inputUtf8(which);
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
  state.SetBytesProcessed(state.iterations() * input(which).size());
}
BENCHMARK_CAPTURE(BM_CmarkGfmParseAndRender, note, Input::Note)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CmarkGfmParseAndRender, code, Input::Code)->Unit(benchmark::kMillisecond);

// One parser for one parse, or `kept` (finishing a parse leaves it ready for the next).
void cmarkGfmParse(Input which, bool render, cmark_parser *kept = nullptr) {
  const QByteArray &utf8 = inputUtf8(which);
  cmark_parser *parser = kept != nullptr ? kept : newCmarkParser();
  cmark_parser_feed(parser, utf8.constData(), static_cast<size_t>(utf8.size()));
  cmark_node *doc = cmark_parser_finish(parser);
  if (render) {
    char *html = cmark_render_html(doc, CMARK_OPT_DEFAULT, cmark_parser_get_syntax_extensions(parser));
    benchmark::DoNotOptimize(html);
    free(html);
  }
  benchmark::DoNotOptimize(doc);
  cmark_node_free(doc);
  if (kept == nullptr) cmark_parser_free(parser);
}

// Thread CPU time: on a shared machine wall time mostly measures the other processes.
double cpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Pages the thread touched for the first time since it started: fresh memory the kernel
// had to supply, which is where a parse loses most when it lets go of its memory.
double minorFaults() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return static_cast<double>(u.ru_minflt);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

// Both parsers in turn within every iteration, the order swapped each time, after one
// untimed round of each: they share warm-up, repeats and whatever else the machine is
// doing. Both run with the allocator's defaults. "ratio" is our median CPU time over
// cmark-gfm's. `kept`: each side keeps one parser object for all its parses (our Parser
// with documents handed back, one cmark_parser reused); otherwise every parse starts
// from nothing on both sides.
void sideBySide(benchmark::State &state, Input which, bool render, bool kept) {
  tuvo::markdown::Parser ourParser;
  cmark_parser *theirParser = kept ? newCmarkParser() : nullptr;
  const auto runOurs = [&] { kept ? ourParseWith(ourParser, which, render) : ourParse(which, render); };
  const auto runTheirs = [&] { cmarkGfmParse(which, render, theirParser); };
  runOurs();
  runTheirs();
  std::vector<double> ours;
  std::vector<double> theirs;
  std::vector<double> ourFaults;
  std::vector<double> theirFaults;
  for (auto _ : state) {
    const bool oursFirst = ours.size() % 2 == 0;
    for (int side = 0; side < 2; ++side) {
      const bool oursNow = (side == 0) == oursFirst;
      const double faults = minorFaults();
      const double start = cpuMs();
      if (oursNow) runOurs();
      else runTheirs();
      (oursNow ? ours : theirs).push_back(cpuMs() - start);
      (oursNow ? ourFaults : theirFaults).push_back(minorFaults() - faults);
    }
  }
  if (theirParser != nullptr) cmark_parser_free(theirParser);
  const double a = median(ours);
  const double b = median(theirs);
  state.counters["ours_ms"] = a;
  state.counters["cmark_gfm_ms"] = b;
  state.counters["ratio"] = b > 0 ? a / b : 0.0;
  state.counters["ours_faults"] = median(ourFaults);
  state.counters["cmark_gfm_faults"] = median(theirFaults);
  state.SetLabel(kept ? "one parser kept on each side" : "a new parser per parse on each side");
}

void BM_RatioToCmarkGfmParse(benchmark::State &state, Input which) { sideBySide(state, which, false, false); }
void BM_RatioToCmarkGfmParseAndRender(benchmark::State &state, Input which) { sideBySide(state, which, true, false); }
void BM_RatioToCmarkGfmParseKeptParser(benchmark::State &state, Input which) { sideBySide(state, which, false, true); }
void BM_RatioToCmarkGfmParseAndRenderKeptParser(benchmark::State &state, Input which) {
  sideBySide(state, which, true, true);
}
#define TUVO_RATIO_ROWS(input_name, which)                                                                  \
  BENCHMARK_CAPTURE(BM_RatioToCmarkGfmParse, input_name, which)->Unit(benchmark::kMillisecond)->MinTime(2.0); \
  BENCHMARK_CAPTURE(BM_RatioToCmarkGfmParseAndRender, input_name, which)                                   \
      ->Unit(benchmark::kMillisecond)                                                                       \
      ->MinTime(2.0);                                                                                       \
  BENCHMARK_CAPTURE(BM_RatioToCmarkGfmParseKeptParser, input_name, which)                                  \
      ->Unit(benchmark::kMillisecond)                                                                       \
      ->MinTime(2.0);                                                                                       \
  BENCHMARK_CAPTURE(BM_RatioToCmarkGfmParseAndRenderKeptParser, input_name, which)                         \
      ->Unit(benchmark::kMillisecond)                                                                       \
      ->MinTime(2.0)
TUVO_RATIO_ROWS(note, Input::Note);
TUVO_RATIO_ROWS(code, Input::Code);
TUVO_RATIO_ROWS(empty, Input::Empty);
#undef TUVO_RATIO_ROWS
#endif

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // One untimed pass so that the first benchmark does not pay for first use. The
  // allocator keeps its defaults for both parsers.
  ourParse(Input::Note, true);
#ifdef TUVO_HAVE_CMARK_GFM
  cmarkGfmParse(Input::Note, true);
#endif
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
