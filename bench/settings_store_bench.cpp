// One change put into a settings store of ~10 MB (5000 notes of 2 KB): what the interface
// thread spends on the put and on starting the write, apart from the worker's encode and
// write, which run while the interface goes on.
#include "core/json/json.h"
#include "store/json_file_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

tuvo::json::Object makeNote(int i, int revision) {
  const QString body = QStringLiteral("Line %1 of a note, revision %2. ").arg(i).arg(revision).repeated(70);
  return tuvo::json::Object{{QStringLiteral("id"), QStringLiteral("note-%1").arg(i)},
                            {QStringLiteral("body"), body.left(2000)},
                            {QStringLiteral("createdAt"), qint64(1'700'000'000'000) + i},
                            {QStringLiteral("updatedAt"), qint64(1'700'000'000'000) + i + revision},
                            {QStringLiteral("pinned"), i % 7 == 0}};
}

void waitFor(const QFuture<bool> &future) {
  while (!future.isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

void BM_PutIntoLargeStore(benchmark::State &state) {
  QTemporaryDir dir;
  tuvo::JsonFileStore::Options options;
  options.folder = dir.path();
  tuvo::JsonFileStore store(QStringLiteral("tuvo-notes.json"), options);
  auto loading = store.load();
  while (!loading.isFinished()) QCoreApplication::processEvents();

  tuvo::json::Array notes;
  for (int i = 0; i < 5000; ++i) notes.append(makeNote(i, 0));
  store.putNow(QStringLiteral("notes.v2"), tuvo::json::Object{{QStringLiteral("notes"), notes}});
  waitFor(store.flush());

  int revision = 0;
  double workerMs = 0;
  for (auto _ : state) {
    // The caller's new value is made outside the timed part: it is the note store's cost.
    notes[revision % 5000] = makeNote(revision % 5000, revision + 1);
    tuvo::json::Value value(tuvo::json::Object{{QStringLiteral("notes"), notes}});
    ++revision;

    const auto start = std::chrono::steady_clock::now();
    store.put(QStringLiteral("notes.v2"), std::move(value));
    QFuture<bool> written = store.flush();  // starts the write as the 250 ms timer would
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());

    QElapsedTimer worker;
    worker.start();
    waitFor(written);
    workerMs += double(worker.nsecsElapsed()) / 1e6;
  }
  state.counters["worker_ms_per_write"] = benchmark::Counter(workerMs / double(state.iterations()));
  state.counters["file_mb"] = benchmark::Counter(double(QFileInfo(store.path()).size()) / 1e6);
}
BENCHMARK(BM_PutIntoLargeStore)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
