// A typed query over a store of 10 000 generated notes (goal < 10 ms per query): the whole
// search as the notes list runs it, with every line built and lower-cased again.
#include "core/json/json.h"
#include "model/note_store.h"
#include "store/json_file_store.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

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

void BM_SearchTenThousandNotes(benchmark::State &state) {
  QTemporaryDir dir;
  tuvo::JsonFileStore::Options options;
  options.folder = dir.path();
  tuvo::JsonFileStore file(u"tuvo-notes.json"_s, options);
  auto loading = file.load();
  while (!loading.isFinished()) QCoreApplication::processEvents();
  QRandomGenerator rng(7);
  tuvo::json::Array notes;
  for (int i = 0; i < kNotes; ++i) notes.append(makeNote(rng, i));
  file.put(u"notes.v2"_s, tuvo::json::Object{{u"notes"_s, notes}, {u"tombstones"_s, tuvo::json::Array{}}});
  tuvo::NoteStore store(file);
  auto storeLoading = store.load();
  while (!storeLoading.isFinished()) QCoreApplication::processEvents();
  QCoreApplication::processEvents();

  const QString query = state.range(0) == 0 ? u"budget7 \"plan3 trip\""_s : u"milk12 garden4"_s;
  qsizetype found = 0;
  for (auto _ : state) {
    const auto results = store.search(query);
    found = results.size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["notes"] = double(store.live().size());
  state.counters["results"] = double(found);
  file.dispose();
}
BENCHMARK(BM_SearchTenThousandNotes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The first query after the notes were loaded, when every body is lower-cased for the first time.
void BM_FirstSearchAfterLoad(benchmark::State &state) {
  QTemporaryDir dir;
  tuvo::JsonFileStore::Options options;
  options.folder = dir.path();
  tuvo::JsonFileStore file(u"tuvo-notes.json"_s, options);
  auto loading = file.load();
  while (!loading.isFinished()) QCoreApplication::processEvents();
  QRandomGenerator rng(7);
  tuvo::json::Array notes;
  for (int i = 0; i < kNotes; ++i) notes.append(makeNote(rng, i));
  file.put(u"notes.v2"_s, tuvo::json::Object{{u"notes"_s, notes}, {u"tombstones"_s, tuvo::json::Array{}}});
  for (auto _ : state) {
    state.PauseTiming();
    auto store = std::make_unique<tuvo::NoteStore>(file);
    auto storeLoading = store->load();
    while (!storeLoading.isFinished()) QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    state.ResumeTiming();
    benchmark::DoNotOptimize(store->search(u"milk12 garden4").size());
    state.PauseTiming();
    store.reset();
    state.ResumeTiming();
  }
  file.dispose();
}
BENCHMARK(BM_FirstSearchAfterLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
