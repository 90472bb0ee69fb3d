// The JSON codec on a ~10 MB document of 5000 note-like records, against nlohmann-json's
// ordered_json (the other codec that keeps key order) on the same text in the same run.
// After the run it prints how many times faster ours is.
#include "core/json/json.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <malloc.h>
#include <map>
#include <string>

namespace {

using namespace Qt::StringLiterals;
using tuvo::json::Array;
using tuvo::json::Object;
using tuvo::json::Value;

constexpr int kNotes = 5000;
// The least length of a body in UTF-16 units. Span starts and attachment offsets are drawn below
// it, so they fall inside the body.
constexpr qsizetype kTextUnits = 1500;

// A xorshift generator with a fixed seed, so the same build makes the same document on every run.
// The state must never be zero: shifts and xors would keep it zero for good.
struct Rng {
  quint64 state = 0x243F6A8885A308D3ull;
  quint64 next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  }
  // Gives 0 to n - 1. The caller must pass a positive n, since the modulo divides by it.
  int below(int n) { return static_cast<int>(next() % static_cast<quint64>(n)); }
};

QString hex(Rng &rng, int digits) {
  QString s;
  for (int i = 0; i < digits; ++i) s += QChar(u"0123456789abcdef"[rng.below(16)]);
  return s;
}

QString noteText(Rng &rng) {
  // Mostly plain words, with accents, other scripts, emoji and characters that need escapes.
  static const char16_t *const kWords[] = {
      u"the",      u"meeting",   u"notes",       u"about",    u"project", u"and",      u"with",   u"review",
      u"tomorrow", u"budget",    u"- [ ] task",  u"**bold**", u"#tag",    u"call",     u"555-0100", u"deadline",
      u"café",     u"naïve",     u"日本語",      u"テキスト", u"😀",      u"🚀 launch", u"Москва", u"€42.50",
      u"\"quoted\"", u"tab\there", u"path/to/file", u"back\\slash"};
  QString text;
  // The loop stops at the first word that reaches the limit. The longest word has 12 units and its
  // separator one, so a word begun at 1499 ends at 1512, well within the 32 spare units, and the
  // text never has to grow its buffer.
  text.reserve(kTextUnits + 32);
  while (text.size() < kTextUnits) {
    text += QString::fromUtf16(kWords[rng.below(std::size(kWords))]);
    text += rng.below(12) == 0 ? u'\n' : u' ';
  }
  return text;
}

// Shaped like a stored note record: body text, format spans, attachments, sometimes a
// drawing (nested arrays of doubles), times in integer milliseconds.
Value note(Rng &rng) {
  static const char16_t *const kFormats[] = {u"bold", u"italic", u"heading", u"subtitle"};
  // The offset stays below 1,000,000,000 ms, so the creation times spread over about eleven and a
  // half days. These values need more than 32 bits.
  const qint64 created = 1'700'000'000'000 + qint64(rng.below(1'000'000'000));
  Object note{
      {u"id"_s, hex(rng, 8) + u'-' + hex(rng, 4) + u"-4"_s + hex(rng, 3) + u'-' + hex(rng, 4) + u'-' + hex(rng, 12)},
      {u"body"_s, noteText(rng)},
  };
  Array formats;
  // Between 2 and 9 spans. The count is drawn once in the loop's initialiser; drawn in the
  // condition it would change at every step and use up extra random numbers.
  for (int s = 0, n = 2 + rng.below(8); s < n; ++s) {
    // The end lies 1 to 40 units after the start, so a span is never empty. Spans are drawn
    // independently and may overlap.
    const int start = rng.below(int(kTextUnits));
    formats.append(Object{{u"start"_s, start}, {u"end"_s, start + 1 + rng.below(40)}, {u"format"_s, kFormats[rng.below(4)]}});
  }
  note.insert(u"formats"_s, formats);
  if (rng.below(3) == 0) {
    note.insert(u"attachments"_s, Array{Object{{u"kind"_s, u"image"}, {u"hash"_s, hex(rng, 64)},
                                               {u"width"_s, 640 + rng.below(2000)}, {u"height"_s, 480 + rng.below(1500)},
                                               {u"offset"_s, rng.below(int(kTextUnits))}}});
  }
  // About one note in eight gets a drawing of 3 strokes with 24 points each, which is 144
  // coordinates. Dividing by 100 gives fractions such as 12345 to 123.45, so number parsing and
  // printing meet real doubles as well as integers.
  if (rng.below(8) == 0) {
    Array strokes;
    for (int k = 0; k < 3; ++k) {
      Array points;
      for (int p = 0; p < 24; ++p) {
        points.append(Array{double(rng.below(80000)) / 100.0, double(rng.below(60000)) / 100.0});
      }
      strokes.append(Object{{u"color"_s, u"#222222"}, {u"width"_s, 2.5}, {u"points"_s, points}});
    }
    note.insert(u"drawing"_s, Object{{u"strokes"_s, strokes}, {u"scale"_s, 1.0}});
  }
  note.insert(u"createdAt"_s, created);
  note.insert(u"updatedAt"_s, created + rng.below(100'000'000));
  if (rng.below(10) == 0) note.insert(u"archivedAt"_s, created + rng.below(200'000'000));
  note.insert(u"syncedAt"_s, created + rng.below(100'000'000));
  // These four keys are added together or not at all, in about a quarter of the notes.
  if (rng.below(4) == 0) {
    note.insert(u"spaceId"_s, hex(rng, 32));
    note.insert(u"contentKey"_s, hex(rng, 43) + u'=');
    note.insert(u"contentKeyEpoch"_s, 1);
    note.insert(u"contentKeyGeneration"_s, 1 + rng.below(3));
  }
  return note;
}

// One document in the forms the benchmarks take as input. The members std and nlohmann may share
// their names with namespaces because a name before :: is looked up among namespaces and types
// only.
struct Document {
  QString text;
  QByteArray utf8;
  std::string std;
  Value value;
  nlohmann::ordered_json nlohmann;
};

const Document &document() {
  // Built on the first call and kept until exit, so references to it stay valid. Each form derives
  // from the one before: our encoder writes the text, and its UTF-8 bytes are what nlohmann
  // parses, so both codecs see the same content.
  static const Document doc = [] {
    Rng rng;
    Array notes;
    notes.reserve(kNotes);
    for (int i = 0; i < kNotes; ++i) notes.append(note(rng));
    Document d;
    d.value = Object{{u"notes.v2"_s, notes}};
    d.text = tuvo::json::encode(d.value);
    d.utf8 = d.text.toUtf8();
    d.std = d.utf8.toStdString();
    // By default this parse throws on malformed JSON, so it also shows that nlohmann accepts our
    // encoder's output.
    d.nlohmann = nlohmann::ordered_json::parse(d.std);
    return d;
  }();
  return doc;
}

void setBytes(benchmark::State &state) {
  // The UTF-8 size counts for every benchmark, also for those working on UTF-16 text, so that the
  // bytes per second can be compared across codecs. It is called after the loop, when the
  // iteration count is final.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(document().utf8.size()));
}

void BM_OurParse(benchmark::State &state) {
  const QString &text = document().text;
  // The parsed tree is a temporary that dies within the iteration, so freeing it is part of the
  // time, as it is in the nlohmann loops.
  for (auto _ : state) benchmark::DoNotOptimize(tuvo::json::parse(text));
  setBytes(state);
}

void BM_OurParseUtf8(benchmark::State &state) {
  const QByteArray &bytes = document().utf8;
  for (auto _ : state) benchmark::DoNotOptimize(tuvo::json::parseUtf8(bytes));
  setBytes(state);
}

void BM_OurEncode(benchmark::State &state) {
  const Value &value = document().value;
  for (auto _ : state) benchmark::DoNotOptimize(tuvo::json::encode(value));
  setBytes(state);
}

void BM_OurEncodeUtf8(benchmark::State &state) {
  const Value &value = document().value;
  for (auto _ : state) benchmark::DoNotOptimize(tuvo::json::encodeUtf8(value));
  setBytes(state);
}

void BM_OurParseEncode(benchmark::State &state) {
  const QString &text = document().text;
  for (auto _ : state) benchmark::DoNotOptimize(tuvo::json::encode(tuvo::json::parse(text)));
  setBytes(state);
}

void BM_OurParseEncodeUtf8(benchmark::State &state) {
  const QByteArray &bytes = document().utf8;
  for (auto _ : state) benchmark::DoNotOptimize(tuvo::json::encodeUtf8(tuvo::json::parseUtf8(bytes)));
  setBytes(state);
}

void BM_NlohmannParse(benchmark::State &state) {
  const std::string &text = document().std;
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::ordered_json::parse(text));
  setBytes(state);
}

void BM_NlohmannDump(benchmark::State &state) {
  const nlohmann::ordered_json &value = document().nlohmann;
  for (auto _ : state) benchmark::DoNotOptimize(value.dump());
  setBytes(state);
}

void BM_NlohmannParseDump(benchmark::State &state) {
  const std::string &text = document().std;
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::ordered_json::parse(text).dump());
  setBytes(state);
}

// Medians of a few repetitions: the machines this runs on are shared and noisy.
void configure(benchmark::internal::Benchmark *b) {
  // RatioReporter depends on the repetitions: the library computes a median only from two or more,
  // and without one no ratio is printed.
  b->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(3)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_OurParse)->Apply(configure);
BENCHMARK(BM_OurParseUtf8)->Apply(configure);
BENCHMARK(BM_OurEncode)->Apply(configure);
BENCHMARK(BM_OurEncodeUtf8)->Apply(configure);
BENCHMARK(BM_OurParseEncode)->Apply(configure);
BENCHMARK(BM_OurParseEncodeUtf8)->Apply(configure);
BENCHMARK(BM_NlohmannParse)->Apply(configure);
BENCHMARK(BM_NlohmannDump)->Apply(configure);
BENCHMARK(BM_NlohmannParseDump)->Apply(configure);

// Keeps the time per iteration of each benchmark for the ratios printed after the run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &run : runs) {
      // Mean and deviation rows arrive here too; only the median is kept.
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" && run.iterations > 0) {
        const double n = static_cast<double>(run.iterations);
        // The key is the bare function name, without the suffixes for minimum time and repetitions
        // that the printed name carries, so printRatio can look up "BM_OurParse". The accumulated
        // times cover n iterations; the division gives seconds for one.
        m_seconds[run.run_name.function_name] = {run.real_accumulated_time / n, run.cpu_accumulated_time / n};
      }
    }
    // The base class does the console printing, so without this call the normal result rows would
    // vanish.
    ConsoleReporter::ReportRuns(runs);
  }

  void printRatio(const char *label, const std::string &ours, const std::string &theirs) const {
    const auto a = m_seconds.find(ours), b = m_seconds.find(theirs);
    // A benchmark left out by a filter flag has no entry, and its ratio line is dropped silently.
    // The checks on our times also guard the divisions below.
    if (a == m_seconds.end() || b == m_seconds.end() || a->second.real <= 0 || a->second.cpu <= 0) return;
    // Their time over ours, so above 1 means ours is faster: 50 ms against 120 ms prints 2.40x.
    std::printf("%-46s %5.2fx real (%6.1f vs %6.1f ms)  %5.2fx cpu (%6.1f vs %6.1f ms)\n", label,
                b->second.real / a->second.real, a->second.real * 1e3, b->second.real * 1e3,
                b->second.cpu / a->second.cpu, a->second.cpu * 1e3, b->second.cpu * 1e3);
  }

private:
  struct Seconds {
    double real;
    double cpu;
  };
  std::map<std::string, Seconds> m_seconds;
};

}  // namespace

int main(int argc, char **argv) {
  // Keep freed memory in the process: on virtual machines a page fault can cost tens of
  // microseconds, and whichever codec happens to make glibc trim or remap its heap would pay
  // for refaulting tens of megabytes. Both codecs run under the same settings.
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  // The top of the heap goes back to the system only once more than 1 GiB of it is free.
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // The first call builds the document, here rather than inside some benchmark's run.
  const Document &doc = document();
  std::printf("document: %d notes, %.2f MB UTF-8, %.2f M UTF-16 units\n", kNotes, doc.utf8.size() / 1e6,
              doc.text.size() / 1e6);
  // One untimed pass of each codec so that the first benchmark does not pay for growing the heap.
  benchmark::DoNotOptimize(tuvo::json::encodeUtf8(tuvo::json::parse(doc.text)));
  benchmark::DoNotOptimize(nlohmann::ordered_json::parse(doc.std).dump());
  RatioReporter reporter;
  // The reporter gathers the medians during this call, so the ratios can only be printed after it.
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nours vs nlohmann ordered_json (times faster):\n");
  // The names must match the benchmark functions exactly, ours first and then theirs.
  reporter.printRatio("parse + encode (UTF-16 text) vs parse + dump", "BM_OurParseEncode", "BM_NlohmannParseDump");
  reporter.printRatio("parse + encode (UTF-8 bytes) vs parse + dump", "BM_OurParseEncodeUtf8",
                      "BM_NlohmannParseDump");
  reporter.printRatio("parse (UTF-16 text) vs parse", "BM_OurParse", "BM_NlohmannParse");
  reporter.printRatio("parse (UTF-8 bytes) vs parse", "BM_OurParseUtf8", "BM_NlohmannParse");
  reporter.printRatio("encode (UTF-16 text) vs dump", "BM_OurEncode", "BM_NlohmannDump");
  reporter.printRatio("encode (UTF-8 bytes) vs dump", "BM_OurEncodeUtf8", "BM_NlohmannDump");
  benchmark::Shutdown();
  return 0;
}
