// Note summaries for a list of 10,000 notes: all of them cold, and the rebuild after one note
// changed, which re-summarises only that note. Goal for the rebuild: < 5 ms, one computed.
#include "calc/notes/calculator.h"
#include "testing/calc/calc_harness.h"
#include "ui/sidebar/note_preview_calculator.h"
#include "ui/sidebar/note_summary_cache.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kNotes = 10'000;

// Every third note gets a sum as its second line, the others an open task: 3 gives "rent = 1200 +
// 3", 4 gives "- [ ] call about item 4". A new version keeps the id and both times and changes
// only the body.
tuvo::Note summaryNote(int i, int version) {
  tuvo::NoteData d;
  d.id = QString::number(i);
  const QString second = i % 3 == 0 ? u"rent = 1200 + %1"_s.arg(i) : u"- [ ] call about item %1"_s.arg(i);
  d.body = u"Note %1\n%2\n- [x] done %3\nMore text that the summary never reads, version %3"_s.arg(i).arg(second).arg(
      version);
  // Each note is a minute older than the one before it, so the list runs newest first.
  d.updatedAt = tuvo::Instant::fromMillis(1'700'000'000'000LL - qint64(i) * 60'000);
  d.createdAt = d.updatedAt;
  return tuvo::Note(std::move(d));
}

tuvo::PreviewCalculatorRef makeBenchCalculator() {
  // Clock, rates, date text and zone are all given, so results don't hang on the day or machine.
  return tuvo::makePreviewCalculator(std::make_shared<tuvo::Calculator>(
      tuvo::DigitGrouping::international, [] { return tuvo::calctest::pinnedClock(); }, u"20 Dec 2025"_s,
      tuvo::calctest::pinnedRates(), u"UTC"_s));
}

QList<tuvo::Note> summaryNotes() {
  QList<tuvo::Note> notes;
  notes.reserve(kNotes);
  for (int i = 0; i < kNotes; ++i) notes << summaryNote(i, 0);
  return notes;
}

void BM_NoteSummariesCold(benchmark::State &state) {
  const QList<tuvo::Note> notes = summaryNotes();
  const tuvo::PreviewCalculatorRef calculator = makeBenchCalculator();
  for (auto _ : state) {
    // Made inside the loop, since a cache kept from the last iteration would already hold the
    // summaries.
    tuvo::NoteSummaryCache cache;
    for (const tuvo::Note &n : notes) benchmark::DoNotOptimize(cache.summaryOf(n, calculator).doneCount);
    state.counters["computed"] = double(cache.computations());
  }
}
BENCHMARK(BM_NoteSummariesCold)->Unit(benchmark::kMillisecond);

void BM_NoteSummariesOneChanged(benchmark::State &state) {
  QList<tuvo::Note> notes = summaryNotes();
  const tuvo::PreviewCalculatorRef calculator = makeBenchCalculator();
  tuvo::NoteSummaryCache cache;
  // Fills the cache before timing starts, leaving the loop to measure rebuilds only.
  for (const tuvo::Note &n : notes) (void)cache.summaryOf(n, calculator);
  int version = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ++version;
    // Version 1 replaces note 1, and version 10,000 wraps round to note 0. As the version keeps
    // rising, a note replaced again still gets a new body.
    notes[version % kNotes] = summaryNote(version % kNotes, version);
    // Taken afresh each iteration, so the counter shows the last pass alone, without the filling
    // above.
    const qint64 before = cache.computations();
    state.ResumeTiming();
    for (const tuvo::Note &n : notes) benchmark::DoNotOptimize(cache.summaryOf(n, calculator).doneCount);
    state.counters["computed"] = double(cache.computations() - before);
  }
}
BENCHMARK(BM_NoteSummariesOneChanged)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
