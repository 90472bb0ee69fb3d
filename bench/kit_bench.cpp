// Link detection per keystroke in a 1 MB note (only the touched line is rescanned), a whole
// scan for comparison, and settings ranking over 300 entries per keystroke.
#include "core/text/fuzzy_rank.h"
#include "core/text/link_cache.h"

#include <benchmark/benchmark.h>

namespace {

using namespace Qt::StringLiterals;
using tuvo::LinkCache;

QString megabyteNote() {
  QString text;
  for (int i = 0; text.size() < 1'000'000; ++i) {
    text += (i % 5 == 0) ? u"see https://example.com/page/%1 and docs.example.org, then a.b.c\n"_s.arg(i)
                         : u"Plain words of a note line number %1 without any address in it\n"_s.arg(i);
  }
  return text;
}

void BM_LinkCacheKeystroke(benchmark::State &state) {
  const QString base = megabyteNote();
  // The first update, outside the loop, scans the whole note, so the timed updates start from a
  // filled cache.
  LinkCache cache;
  (void)cache.update(base);
  QString text = base;
  const qsizetype at = text.size() / 2;
  bool typed = false;
  for (auto _ : state) {
    // Alternate typing and deleting one character in the middle.
    if (typed) {
      text.remove(at, 1);
    } else {
      text.insert(at, u'x');
    }
    // Taking turns keeps the note at its base length or one unit more, however many iterations
    // run, and the removal always takes out the x just inserted. The edit itself is timed along
    // with the update.
    typed = !typed;
    benchmark::DoNotOptimize(cache.update(text));
  }
}
BENCHMARK(BM_LinkCacheKeystroke)->Unit(benchmark::kMicrosecond);

void BM_DetectLinksWhole(benchmark::State &state) {
  const QString text = megabyteNote();
  for (auto _ : state) benchmark::DoNotOptimize(tuvo::detectLinks(text));
}
BENCHMARK(BM_DetectLinksWhole)->Unit(benchmark::kMillisecond);

void BM_RankFuzzy(benchmark::State &state) {
  QList<tuvo::FuzzyFields> entries;
  for (int i = 0; i < 300; ++i) {
    // Keywords and sections repeat across entries: setting 20 gets keyword3 and Section 8.
    entries.append({u"Setting %1 option"_s.arg(i),
                    {u"keyword%1"_s.arg(i % 17), u"dark"_s},
                    u"Group"_s,
                    u"Section %1"_s.arg(i % 12),
                    u"A longer description of what setting %1 changes"_s.arg(i)});
  }
  for (auto _ : state) {
    // The lambda returns each entry by value, so copying its fields counts in the time.
    benchmark::DoNotOptimize(
        tuvo::rankFuzzyPositions(u"set opt"_s, entries.size(), [&entries](qsizetype i) { return entries[i]; }));
  }
}
BENCHMARK(BM_RankFuzzy)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
