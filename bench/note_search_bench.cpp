// Search over a store of 10,000 generated notes as the notes list and the palette run it:
// whole queries, every prefix of real queries as they are typed (goal p95 < 5 ms; over 100,000
// notes within 12 times that), the first query after the notes loaded and the search warmed
// up, and one typed while it still warms up (goals < 10 ms).
#include "core/json/json.h"
#include "model/note_store.h"
#include "store/json_file_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

#include <benchmark/benchmark.h>

#include "await_future.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kNotes = 10000;

const QStringList kWords{u"meeting"_s, u"budget"_s, u"Groceries"_s, u"milk"_s, u"launch"_s, u"review"_s,
                         u"design"_s,  u"call"_s,   u"Friday"_s,    u"plan"_s, u"ideas"_s,  u"trip"_s,
                         u"book"_s,    u"garden"_s, u"invoice"_s,   u"draft"_s};

QString sentence(QRandomGenerator &rng, int words) {
  QStringList out;
  for (int i = 0; i < words; ++i)
    out.append(kWords[int(rng.bounded(kWords.size()))] + QString::number(rng.bounded(50)));
  return out.join(u' ');
}

// About 400 characters of body in 6 lines; every tenth note has a transcribed recording.
tuvo::json::Object makeNote(QRandomGenerator &rng, int i) {
  QStringList lines;
  for (int l = 0; l < 6; ++l) lines.append(sentence(rng, 8));
  tuvo::json::Object o{{u"id"_s, u"note-%1"_s.arg(i)},
                       {u"body"_s, lines.join(u'\n')},
                       {u"createdAt"_s, qint64(1'700'000'000'000) + i},
                       {u"updatedAt"_s, qint64(1'700'000'000'000) + i}};
  return o;
}

tuvo::json::Array generatedNotes(int count) {
  QRandomGenerator rng(7);
  tuvo::json::Array notes;
  for (int i = 0; i < count; ++i) notes.append(makeNote(rng, i));
  return notes;
}

// The settings file with the generated notes, and a store loaded from it as the app loads
// it: the notes, then the search warmed up after the first frame.
struct Library {
  explicit Library(int notes = kNotes) : file(u"tuvo-notes.json"_s, optionsIn(dir)) {
    await(file.load());
    file.put(u"notes.v2"_s,
             tuvo::json::Object{{u"notes"_s, generatedNotes(notes)}, {u"tombstones"_s, tuvo::json::Array{}}});
  }
  ~Library() { file.dispose(); }
  std::unique_ptr<tuvo::NoteStore> loadStore(bool warm = true) {
    auto store = std::make_unique<tuvo::NoteStore>(file);
    await(store->load());
    if (warm) await(store->warmSearch());
    return store;
  }
  static tuvo::JsonFileStore::Options optionsIn(const QTemporaryDir &dir) {
    tuvo::JsonFileStore::Options options;
    options.folder = dir.path();
    return options;
  }

  QTemporaryDir dir;
  tuvo::JsonFileStore file;
};

// Whole queries, each after the other, so that neither searches within the other's hits.
void BM_SearchTenThousandNotes(benchmark::State &state) {
  Library library;
  const auto store = library.loadStore();
  const QString queries[] = {u"budget7 \"plan3 trip\""_s, u"milk12 garden4"_s};
  const QString &query = queries[state.range(0)];
  const QString &other = queries[1 - state.range(0)];
  qsizetype found = 0;
  for (auto _ : state) {
    state.PauseTiming();
    benchmark::DoNotOptimize(store->search(other).size());
    state.ResumeTiming();
    const auto results = store->search(query);
    found = results.size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["notes"] = double(store->live().size());
  state.counters["results"] = double(found);
}
BENCHMARK(BM_SearchTenThousandNotes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Queries as a person types them, one key at a time: words of the notes, two-word queries, a
// quoted phrase, and words the notes do not hold (every prefix past the first letters
// matches nothing, which reads every note to its end).
const QStringList kTypedQueries{u"budget7"_s,          u"milk12 garden4"_s, u"\"plan3 trip"_s, u"invoice friday"_s,
                                u"review draft3"_s,    u"groceries"_s,      u"zebra"_s,        u"meeting49 budget"_s,
                                u"lunch with sam"_s,   u"design ideas"_s,   u"quarterly"_s,    u"book13"_s};

// Argument: the notes in the store (10,000 and 100,000: the growth goal is p95 within 12x).
void BM_SearchEveryTypedPrefix(benchmark::State &state) {
  Library library(int(state.range(0)));
  const auto store = library.loadStore();
  std::vector<double> samples;
  for (auto _ : state) {
    QElapsedTimer round;
    round.start();
    for (const QString &query : kTypedQueries) {
      for (qsizetype typed = 1; typed <= query.size(); ++typed) {
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(store->search(query.left(typed)).size());
        samples.push_back(double(timer.nsecsElapsed()) / 1e6);
      }
    }
    state.SetIterationTime(double(round.nsecsElapsed()) / 1e9);
  }
  std::sort(samples.begin(), samples.end());
  const auto at = [&](double q) { return samples[std::min(samples.size() - 1, size_t(q * double(samples.size())))]; };
  state.counters["p50_ms"] = at(0.5);
  state.counters["p95_ms"] = at(0.95);
  state.counters["max_ms"] = samples.back();
  state.counters["prefixes"] = double(samples.size()) / double(state.iterations());
}
BENCHMARK(BM_SearchEveryTypedPrefix)->Arg(kNotes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_SearchEveryTypedPrefix)->Arg(10 * kNotes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The first query after the notes were loaded and the search warmed up, as the app does after
// its first frame.
void BM_FirstSearchAfterLoad(benchmark::State &state) {
  Library library;
  for (auto _ : state) {
    state.PauseTiming();
    auto store = library.loadStore();
    state.ResumeTiming();
    benchmark::DoNotOptimize(store->search(u"milk12 garden4").size());
    state.PauseTiming();
    store.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstSearchAfterLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

// A query typed while the warm-up still runs: asked for as soon as the warm-up has started
// (goal <= 10 ms).
void BM_FirstSearchDuringWarmUp(benchmark::State &state) {
  Library library;
  for (auto _ : state) {
    state.PauseTiming();
    auto store = library.loadStore(false);
    QFuture<void> warming = store->warmSearch();
    state.ResumeTiming();
    benchmark::DoNotOptimize(store->search(u"milk12 garden4").size());
    state.PauseTiming();
    await(warming);
    store.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstSearchDuringWarmUp)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
