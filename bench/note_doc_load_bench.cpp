// NoteDoc load alone, in process: the snapshot of each editing trace's document (as
// note_doc_bench saves it) read again and again, its text asked for, and with a first edit.
// note_doc_bench times one load per process, where the other side's own times move by a third
// from run to run; these are the steadier figures of our side alone, for comparing two builds
// of the reader in alternating runs on one core:
//   taskset -c K build/bench/note_doc_load_bench --benchmark_repetitions=5
#include "model/note_doc.h"
#include "testing/traces/editing_trace.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QDir>

#include <map>

using namespace tuvo;
using namespace tracetest;

namespace {

// The snapshot of a trace's document: sequential traces typed as local edits, concurrent ones
// the first replica after the merge. Made once per trace, on first use.
const QByteArray &snapshotOf(const QString &path) {
  static std::map<QString, QByteArray> made;
  if (const auto it = made.find(path); it != made.end()) return it->second;
  const EditingTrace t = readEditingTrace(path);
  QByteArray bytes;
  if (t.concurrent) {
    ConcurrentReplay replay(t);
    ReplayCost cost;
    (void)replay.run(cost);
    bytes = replay.replicas().front().toSnapshotUtf8();
  } else {
    NoteDoc doc(QStringLiteral("local"));
    DocOpList ops;
    for (const TraceTxn &txn : t.txns) {
      for (const TracePatch &p : txn.patches) doc.localReplace(p.at, p.removed, p.text, ops);
    }
    bytes = doc.toSnapshotUtf8();
  }
  return made.emplace(path, std::move(bytes)).first->second;
}

void load(benchmark::State &state, const QString &path, bool firstEdit) {
  const QByteArray &bytes = snapshotOf(path);
  qsizetype shown = 0;
  for (auto _ : state) {
    NoteDoc loaded = NoteDoc::createFromUtf8(bytes, QStringLiteral("reader"));
    const QString text = loaded.text();
    if (firstEdit) {
      qsizetype middle = text.size() / 2;
      if (middle > 0 && text[middle].isLowSurrogate()) --middle;
      DocOpList edit;
      loaded.localReplace(middle, 0, u"x", edit);
    }
    shown = text.size();
    benchmark::DoNotOptimize(shown);
  }
  state.counters["bytes"] = double(bytes.size());
  state.counters["units"] = double(shown);
}

const bool registered = [] {
  // A load in note_doc_bench meets heap memory freed by the steps before it; here, without
  // this, each load's large buffers would be fresh pages from the system (a tenth of the time).
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  const QDir dir(QStringLiteral(TUVO_TRACES_DIR));
  for (const QString &f : dir.entryList({QStringLiteral("*.json.gz")}, QDir::Files, QDir::Name)) {
    const QString path = dir.filePath(f);
    const std::string name = f.section(u'.', 0, 0).toStdString();
    benchmark::RegisterBenchmark(("BM_Load/" + name).c_str(), [path](benchmark::State &s) { load(s, path, false); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BM_LoadAndFirstEdit/" + name).c_str(),
                                 [path](benchmark::State &s) { load(s, path, true); })
        ->Unit(benchmark::kMicrosecond);
  }
  return true;
}();

}  // namespace
