// Full parse of 1 MB of markdown, against libcmark-gfm (same extensions) on the same text in
// the same run, both with the allocator's defaults. Goal: at most 1.0x cmark-gfm's time, for
// parse and for parse + render, with a new parser per parse and with one parser kept on each
// side as the editor keeps one. Three inputs: "note", a generated note mixing what people
// write; "code", the CommonMark spec text repeated (about half of it fenced examples);
// "empty", 1,000,000 empty lines.
//
//   markdown_bench [--rounds=N] [--benchmark_* flags]
// The ratio rows run N alternating rounds (default 21) and the run ends with their table:
// medians of thread CPU time on each side and their ratio, with cmark-gfm's version.
#include "editor/markdown/markdown_html.h"
#include "editor/markdown/markdown_parser.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QString>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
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
int g_rounds = 21;

// One row of the closing table.
struct RatioRow {
  std::string input;
  const char *step;
  const char *parsers;
  double oursMs = 0;
  double theirsMs = 0;
  double oursFaults = 0;
  double theirsFaults = 0;
  double lowestRatio = 0;  // of single rounds
  double highestRatio = 0;
};
std::vector<RatioRow> g_rows;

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

// Both parsers in turn within every round, the order swapped each time, after one untimed
// round of each: they share warm-up, repeats and whatever else the machine is doing. Both run
// with the allocator's defaults. "ratio" is our median CPU time over cmark-gfm's. `kept`:
// each side keeps one parser object for all its parses (our Parser with documents handed
// back, one cmark_parser reused); otherwise every parse starts from nothing on both sides.
void sideBySide(benchmark::State &state, const char *inputName, Input which, bool render, bool kept) {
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
  RatioRow row{inputName, render ? "parse+render" : "parse", kept ? "kept" : "new"};
  row.oursMs = median(ours);
  row.theirsMs = median(theirs);
  row.oursFaults = median(ourFaults);
  row.theirsFaults = median(theirFaults);
  for (size_t i = 0; i < ours.size(); ++i) {
    const double r = theirs[i] > 0 ? ours[i] / theirs[i] : 0.0;
    row.lowestRatio = i == 0 ? r : std::min(row.lowestRatio, r);
    row.highestRatio = std::max(row.highestRatio, r);
  }
  g_rows.push_back(row);
  state.counters["ours_ms"] = row.oursMs;
  state.counters["cmark_gfm_ms"] = row.theirsMs;
  state.counters["ratio"] = row.theirsMs > 0 ? row.oursMs / row.theirsMs : 0.0;
  state.counters["ours_faults"] = row.oursFaults;
  state.counters["cmark_gfm_faults"] = row.theirsFaults;
  state.SetLabel(kept ? "one parser kept on each side" : "a new parser per parse on each side");
}

void printRatioTable() {
  if (g_rows.empty()) return;
  std::printf("\nMarkdown against cmark-gfm %s, medians of %d alternating rounds of thread CPU time\n"
              "(ratio = ours / cmark-gfm: below 1.00 ours is faster; parsers: a new one per parse, or one kept)\n",
              cmark_version_string(), g_rounds);
  std::printf("%-6s %-13s %-8s %10s %14s %7s %13s %12s %14s\n", "input", "step", "parsers", "ours ms", "cmark-gfm ms",
              "ratio", "rounds' range", "ours faults", "cmark-gfm flt");
  for (const RatioRow &r : g_rows) {
    std::printf("%-6s %-13s %-8s %10.2f %14.2f %7.2f %6.2f-%-6.2f %12.0f %14.0f\n", r.input.c_str(), r.step, r.parsers,
                r.oursMs, r.theirsMs, r.theirsMs > 0 ? r.oursMs / r.theirsMs : 0.0, r.lowestRatio, r.highestRatio,
                r.oursFaults, r.theirsFaults);
  }
}

void BM_RatioToCmarkGfmParse(benchmark::State &state, const char *name, Input which) {
  sideBySide(state, name, which, false, false);
}
void BM_RatioToCmarkGfmParseAndRender(benchmark::State &state, const char *name, Input which) {
  sideBySide(state, name, which, true, false);
}
void BM_RatioToCmarkGfmParseKeptParser(benchmark::State &state, const char *name, Input which) {
  sideBySide(state, name, which, false, true);
}
void BM_RatioToCmarkGfmParseAndRenderKeptParser(benchmark::State &state, const char *name, Input which) {
  sideBySide(state, name, which, true, true);
}

// Registered from main, once the number of rounds is known.
void registerRatioRows() {
  using Fn = void (*)(benchmark::State &, const char *, Input);
  const std::pair<const char *, Fn> steps[] = {
      {"BM_RatioToCmarkGfmParse", BM_RatioToCmarkGfmParse},
      {"BM_RatioToCmarkGfmParseAndRender", BM_RatioToCmarkGfmParseAndRender},
      {"BM_RatioToCmarkGfmParseKeptParser", BM_RatioToCmarkGfmParseKeptParser},
      {"BM_RatioToCmarkGfmParseAndRenderKeptParser", BM_RatioToCmarkGfmParseAndRenderKeptParser},
  };
  const std::pair<const char *, Input> inputs[] = {{"note", Input::Note}, {"code", Input::Code}, {"empty", Input::Empty}};
  for (const auto &[inputName, which] : inputs) {
    for (const auto &[stepName, fn] : steps) {
      const std::string name = std::string(stepName) + "/" + inputName;
      benchmark::RegisterBenchmark(name.c_str(), fn, inputName, which)
          ->Unit(benchmark::kMillisecond)
          ->Iterations(g_rounds);
    }
  }
}
#endif

}  // namespace

int main(int argc, char **argv) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--rounds=", 9) == 0) {
#ifdef TUVO_HAVE_CMARK_GFM
      g_rounds = std::max(1, std::atoi(argv[i] + 9));
#endif
      continue;
    }
    argv[kept++] = argv[i];
  }
  argc = kept;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // One untimed pass so that the first benchmark does not pay for first use. The
  // allocator keeps its defaults for both parsers.
  ourParse(Input::Note, true);
#ifdef TUVO_HAVE_CMARK_GFM
  cmarkGfmParse(Input::Note, true);
  registerRatioRows();
#endif
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
#ifdef TUVO_HAVE_CMARK_GFM
  printRatioTable();
#endif
  return 0;
}
