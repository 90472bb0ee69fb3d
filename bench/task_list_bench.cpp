// Task lists: the list rebuilt after one note changed, with 20 000 tasks in 5 000 notes
// (goal <= 4 ms); the Up next view over 500 visible tasks; and, with 20 000 tasks, the way
// from a typed letter in a task line, or a ticked task, to the Up next view the screen shows
// (goal: p95 <= 16 ms, reported as p95_ms).
#include "core/time/clock.h"
#include "model/note_store.h"
#include "store/json_file_store.h"
#include "sync/store/sync_state.h"
#include "tasks/task_list_controller.h"
#include "tasks/task_tracker.h"

#include "task_notes.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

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

// The slowest twentieth of the rounds begins at this time, in milliseconds.
double p95(std::vector<double> times) {
  if (times.empty()) return 0;
  std::sort(times.begin(), times.end());
  return times[std::min(times.size() - 1, size_t(double(times.size()) * 0.95))];
}

// A person keeps choosing (a few picks and a Do now), then types one letter into a task's
// words: the note changes, the tracker scans it, and Up next is asked for the new list. With
// the argument 1 the screen's waiting test is set at every build, reading each task's note
// from the store; with 2 it is the workspace's: the notes placed later, read once.
void BM_TypeInTaskLineToUpNext(benchmark::State &state) {
  ListFixture f(5000);
  const int64_t waitingTest = state.range(0);
  const QSet<QString> later{u"note17"_s, u"note4000"_s};
  const tuvo::TaskItems open = f.controller->taskList().open;
  if (open.size() != 5000 * bench::kTaskLinesPerNote) state.SkipWithError("wrong number of tasks");
  for (int i = 0; i < 6; ++i) f.controller->addToUpNext(open[i * 2500]);
  f.controller->makeDoNow(open[7000]);
  benchmark::DoNotOptimize(f.controller->upNextView());
  std::vector<double> times;
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const QString id = u"note"_s + QString::number((round * 37) % 5000);
    const tuvo::Note note = *f.notes->findNote(id);
    QString body = note->body;
    body.insert(body.indexOf(u"task 2"_s) + 6, u"x"_s);
    ++round;
    state.ResumeTiming();
    QElapsedTimer clock;
    clock.start();
    f.notes->updateContentFromEditor(id, body, {});
    f.tracker->scanNotes();
    if (waitingTest == 1)
      f.controller->setIsWaiting([&f](const tuvo::TaskItem &item) {
        const std::optional<tuvo::Note> stored = f.notes->findNote(item.note->id);
        return stored && (*stored).displayTitle().startsWith(u"Later"_s);
      });
    if (waitingTest == 2)
      f.controller->setIsWaiting([later](const tuvo::TaskItem &item) { return later.contains(item.note->id); });
    const tuvo::UpNextView view = f.controller->upNextView();
    benchmark::DoNotOptimize(view.rest.size());
    times.push_back(double(clock.nsecsElapsed()) / 1e6);
  }
  state.counters["p95_ms"] = p95(times);
}
BENCHMARK(BM_TypeInTaskLineToUpNext)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(60);

// The screen ticks the Do now task: the box in the note, the entry's registers, the rescan,
// and the Up next view that follows.
void BM_TickTaskToUpNext(benchmark::State &state) {
  ListFixture f(5000);
  if (f.controller->taskList().open.size() != 5000 * bench::kTaskLinesPerNote) state.SkipWithError("wrong number of tasks");
  std::vector<double> times;
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const tuvo::TaskItems open = f.controller->taskList().open;
    const tuvo::TaskItem item = open[(round * 131) % open.size()];
    ++round;
    state.ResumeTiming();
    QElapsedTimer clock;
    clock.start();
    if (!QCoro::waitFor(f.controller->toggleDone(item, true))) state.SkipWithError("not ticked");
    const tuvo::UpNextView view = f.controller->upNextView();
    benchmark::DoNotOptimize(view.rest.size());
    times.push_back(double(clock.nsecsElapsed()) / 1e6);
  }
  state.counters["p95_ms"] = p95(times);
}
BENCHMARK(BM_TickTaskToUpNext)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace
