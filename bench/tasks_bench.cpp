// Task tracker: the first pass over 5 000 notes holding 20 000 checklist lines, until every
// note's document is on disk (goal <= 1 s), and the pass after a one-line edit of one note
// (goal <= 1 ms).
#include "model/note_store.h"
#include "store/json_file_store.h"
#include "sync/store/doc_store.h"
#include "sync/store/sync_state.h"
#include "tasks/task_tracker.h"

#include "task_notes.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kNotes = 5000;

// The stores of one application folder holding the notes, with a tracker not yet loaded.
struct Fixture {
  Fixture() {
    file = std::make_unique<tuvo::JsonFileStore>(u"tuvo-notes.json"_s,
                                                 tuvo::JsonFileStoreOptions{dir.path(), nullptr, nullptr, nullptr});
    notes = std::make_unique<tuvo::NoteStore>(*file);
    bench::waitUntilFinished(notes->load());
    notes->mergeNotes(bench::makeTaskNotes(kNotes, true));
    // The app starts with its notes on disk: the save of the merge is not part of the pass.
    bench::waitUntilFinished(file->flush());
    sync = std::make_unique<tuvo::SyncState>(*file);
    tuvo::TaskTrackerOptions options;
    options.docFolder = dir.path() + u"/tuvo-docs"_s;
    tracker = std::make_unique<tuvo::TaskTracker>(*notes, *sync, *file, options);
  }

  QTemporaryDir dir;
  std::unique_ptr<tuvo::JsonFileStore> file;
  std::unique_ptr<tuvo::NoteStore> notes;
  std::unique_ptr<tuvo::SyncState> sync;
  std::unique_ptr<tuvo::TaskTracker> tracker;
};

void BM_FirstPass(benchmark::State &state) {
  // Where the time goes: the pass itself, the writing of the documents, and the pages the
  // pass first touched (each a fault, which costs much in a virtual machine).
  double passMs = 0;
  double writeMs = 0;
  double passFaults = 0;
  double uiMs = 0;  // what the pass took of the interface thread's own time
  const auto threadMs = [] {
    rusage r{};
    getrusage(RUSAGE_THREAD, &r);
    return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1e3 + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e3;
  };
  double firstMs = -1;  // the pass as the app runs it: once, in a fresh process
  for (auto _ : state) {
    state.PauseTiming();
    auto f = std::make_unique<Fixture>();
    state.ResumeTiming();
    QElapsedTimer clock;
    clock.start();
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const double uiBefore = threadMs();
    bench::waitUntilFinished(f->tracker->ready());
    uiMs += threadMs() - uiBefore;
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    passFaults += double(after.ru_minflt - before.ru_minflt);
    passMs += double(clock.nsecsElapsed()) / 1e6;
    clock.restart();
    bench::waitUntilFinished(f->tracker->docs()->flush());
    writeMs += double(clock.nsecsElapsed()) / 1e6;
    if (firstMs < 0) firstMs = passMs + writeMs;
    state.PauseTiming();
    if (f->tracker->store().size() != kNotes * 3) state.SkipWithError("wrong number of tasks");
    if (QDir(f->dir.path() + u"/tuvo-docs"_s).entryList({u"*.json"_s}, QDir::Files).size() != kNotes)
      state.SkipWithError("documents not written");
    f->tracker.reset();  // before the stores it listens to
    f.reset();           // removing the folder is not part of the pass
    state.ResumeTiming();
  }
  state.counters["pass_ms"] = benchmark::Counter(passMs, benchmark::Counter::kAvgIterations);
  state.counters["write_ms"] = benchmark::Counter(writeMs, benchmark::Counter::kAvgIterations);
  state.counters["first_ms"] = firstMs;
  state.counters["pass_faults"] = benchmark::Counter(passFaults, benchmark::Counter::kAvgIterations);
  state.counters["ui_thread_ms"] = benchmark::Counter(uiMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FirstPass)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PassAfterOneLineEdit(benchmark::State &state) {
  Fixture f;
  bench::waitUntilFinished(f.tracker->ready());
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const QString id = u"note"_s + QString::number(round % kNotes);
    const tuvo::Note note = *f.notes->findNote(id);
    QString body = note->body;
    body.insert(body.indexOf(u"task 1"_s) + 6, u"x"_s);  // one more letter in one task's words
    f.notes->updateContentFromEditor(id, body, {});
    ++round;
    state.ResumeTiming();
    f.tracker->scanNotes();
  }
  f.tracker.reset();
}
BENCHMARK(BM_PassAfterOneLineEdit)->Unit(benchmark::kMicrosecond)->Iterations(200);

// What the pass above spends on writing the whole task list into the settings map.
void BM_SaveTaskList(benchmark::State &state) {
  Fixture f;
  bench::waitUntilFinished(f.tracker->ready());
  for (auto _ : state) f.tracker->store().save();
  f.tracker.reset();
}
BENCHMARK(BM_SaveTaskList)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace
