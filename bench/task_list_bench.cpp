// Task lists: the list rebuilt after one note changed, with 20 000 tasks in 5 000 notes
// (goal <= 4 ms), and the Up next view over 500 visible tasks.
#include "core/time/clock.h"
#include "model/note_store.h"
#include "store/json_file_store.h"
#include "sync/store/sync_state.h"
#include "tasks/task_list_controller.h"
#include "tasks/task_tracker.h"

#include "task_notes.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The notes scanned by a loaded tracker, and a controller over them.
struct ListFixture {
  explicit ListFixture(int noteCount) {
    file = std::make_unique<tuvo::JsonFileStore>(u"tuvo-notes.json"_s,
                                                 tuvo::JsonFileStoreOptions{dir.path(), nullptr, nullptr, nullptr});
    notes = std::make_unique<tuvo::NoteStore>(*file);
    bench::waitUntilFinished(notes->load());
    notes->mergeNotes(bench::makeTaskNotes(noteCount, false));
    sync = std::make_unique<tuvo::SyncState>(*file);
    tuvo::TaskTrackerOptions options;
    options.docFolder = dir.path() + u"/tuvo-docs"_s;
    tracker = std::make_unique<tuvo::TaskTracker>(*notes, *sync, *file, options);
    bench::waitUntilFinished(tracker->ready());
    controller = std::make_unique<tuvo::TaskListController>([](const tuvo::Note &) { return true; }, *tracker,
                                                            *notes, tuvo::SystemClock::instance());
  }
  ~ListFixture() {
    controller->dispose();
    controller.reset();
    tracker->dispose();
    tracker.reset();
  }

  QTemporaryDir dir;
  std::unique_ptr<tuvo::JsonFileStore> file;
  std::unique_ptr<tuvo::NoteStore> notes;
  std::unique_ptr<tuvo::SyncState> sync;
  std::unique_ptr<tuvo::TaskTracker> tracker;
  std::unique_ptr<tuvo::TaskListController> controller;
};

void BM_TaskListAfterOneChange(benchmark::State &state) {
  ListFixture f(5000);
  if (f.controller->taskList().open.size() != 5000 * bench::kTaskLinesPerNote) state.SkipWithError("wrong number of tasks");
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const tuvo::Note note = f.notes->notes()[round % 100];
    f.notes->updateContentFromEditor(note->id, note->body + u"!"_s, {});
    QCoro::waitFor(f.tracker->refresh());
    const int before = f.controller->noteBuilds();
    ++round;
    state.ResumeTiming();
    benchmark::DoNotOptimize(f.controller->taskList().open.size());
    state.PauseTiming();
    if (f.controller->noteBuilds() != before + 1) state.SkipWithError("more than one note built again");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TaskListAfterOneChange)->Unit(benchmark::kMillisecond)->Iterations(30);

// The same while the screens still hold the last list, and with a task added, which moves
// items rather than replacing them in place.
void BM_TaskListAfterOneChangeWhileShown(benchmark::State &state) {
  const bool addTask = state.range(0) != 0;
  ListFixture f(5000);
  tuvo::TaskList shown = f.controller->taskList();
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const tuvo::Note note = f.notes->notes()[round % 100];
    f.notes->updateContentFromEditor(note->id, note->body + (addTask ? u"\n☐ one more"_s : u"!"_s), {});
    QCoro::waitFor(f.tracker->refresh());
    const int before = f.controller->noteBuilds();
    ++round;
    state.ResumeTiming();
    shown = f.controller->taskList();
    state.PauseTiming();
    if (f.controller->noteBuilds() != before + 1) state.SkipWithError("more than one note built again");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TaskListAfterOneChangeWhileShown)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_UpNextView500(benchmark::State &state) {
  ListFixture f(125);
  if (f.controller->visibleItems().size() != 500) state.SkipWithError("wrong number of tasks");
  for (auto _ : state) benchmark::DoNotOptimize(f.controller->upNextView());
}
BENCHMARK(BM_UpNextView500)->Unit(benchmark::kMicrosecond);

}  // namespace
