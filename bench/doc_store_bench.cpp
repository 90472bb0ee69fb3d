// The sync document store: loading 5000 record files at start (goal < 300 ms) and one write
// pass of 1000 dirty records (each its own file, written through ".tmp" and a rename).
#include "model/note_doc.h"
#include "sync/store/doc_store.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

template <typename T>
void waitForBench(const QFuture<T> &future) {
  while (!future.isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

// Records of about 2 KB of text each, with a short outbox.
void fillDocFolder(const QString &folder, int count) {
  tuvo::DocStore docs(QStringLiteral("bench0000001"), tuvo::DocStoreOptions{folder, nullptr, nullptr, 8});
  waitForBench(docs.ready());
  for (int i = 0; i < count; ++i) {
    tuvo::DocRecord *record = docs.createRecord(QStringLiteral("note-%1").arg(i), QStringLiteral("space"));
    tuvo::DocOpList sent;
    record->document().localReplace(0, 0, QStringLiteral("Line %1 of a synced note. ").arg(i).repeated(80), sent);
    tuvo::OutboxEntry entry{QStringLiteral("dev-%1").arg(i), QStringLiteral("space")};
    entry.deviceSeq = i;
    record->outbox.append(entry);
  }
  waitForBench(docs.flush());
}

void BM_LoadRecordFiles(benchmark::State &state) {
  QTemporaryDir dir;
  fillDocFolder(dir.path(), 5000);
  for (auto _ : state) {
    tuvo::DocStore docs(QStringLiteral("bench0000001"), tuvo::DocStoreOptions{dir.path(), nullptr, nullptr, 8});
    waitForBench(docs.ready());
    if (docs.records().size() != 5000) state.SkipWithError("records missing");
  }
}
BENCHMARK(BM_LoadRecordFiles)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_WritePassOf1000DirtyRecords(benchmark::State &state) {
  QTemporaryDir dir;
  fillDocFolder(dir.path(), 1000);
  tuvo::DocStore docs(QStringLiteral("bench0000001"), tuvo::DocStoreOptions{dir.path(), nullptr, nullptr, 8});
  waitForBench(docs.ready());
  int round = 0;
  for (auto _ : state) {
    for (const auto &[id, record] : docs.records()) {
      record->deviceSeq = ++round;
      docs.markDirty(id);
    }
    waitForBench(docs.flush());
  }
}
BENCHMARK(BM_WritePassOf1000DirtyRecords)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
