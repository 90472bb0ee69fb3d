// Task tracker: the first pass over 5 000 notes holding 20 000 checklist lines, until every
// note's document is on disk (goal <= 1 s), and the pass after a one-line edit of one note
// (goal <= 1 ms).
#include "model/note_store.h"
#include "store/json_file_store.h"
#include "sync/store/doc_store.h"
#include "sync/store/sync_state.h"
#include "tasks/task_tracker.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kNotes = 5000;
constexpr int kLinesPerNote = 4;

template <typename T>
void waitUntilDone(const QFuture<T> &future) {
  while (!future.isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  QCoreApplication::processEvents();
}

QList<tuvo::Note> makeNotes() {
  QList<tuvo::Note> notes;
  const tuvo::Instant created = tuvo::Instant::fromMillis(1'700'000'000'000);
  for (int n = 0; n < kNotes; ++n) {
    QString body = u"Note "_s + QString::number(n) + u"\nSome words before the list.\n"_s;
    for (int l = 0; l < kLinesPerNote; ++l)
      body += (l % 3 == 2 ? u"- [x] "_s : u"☐ "_s) + u"task "_s + QString::number(l) + u" of note "_s +
              QString::number(n) + u"\n"_s;
    body += u"  a detail line\nclosing words"_s;
    tuvo::NoteData data;
    data.id = u"note"_s + QString::number(n);
    data.body = body;
    data.createdAt = created + std::chrono::milliseconds(n);
    data.updatedAt = data.createdAt;
    notes.append(tuvo::Note(std::move(data)));
  }
  return notes;
}

// The stores of one application folder holding the notes, with a tracker not yet loaded.
struct Fixture {
  Fixture() {
    file = std::make_unique<tuvo::JsonFileStore>(u"tuvo-notes.json"_s,
                                                 tuvo::JsonFileStoreOptions{dir.path(), nullptr, nullptr, nullptr});
    notes = std::make_unique<tuvo::NoteStore>(*file);
    waitUntilDone(notes->load());
    notes->mergeNotes(makeNotes());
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
  for (auto _ : state) {
    state.PauseTiming();
    auto f = std::make_unique<Fixture>();
    state.ResumeTiming();
    waitUntilDone(f->tracker->ready());
    waitUntilDone(f->tracker->docs()->flush());
    state.PauseTiming();
    if (f->tracker->store().size() != kNotes * 3) state.SkipWithError("wrong number of tasks");
    if (QDir(f->dir.path() + u"/tuvo-docs"_s).entryList({u"*.json"_s}, QDir::Files).size() != kNotes)
      state.SkipWithError("documents not written");
    f->tracker.reset();  // before the stores it listens to
    f.reset();           // removing the folder is not part of the pass
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstPass)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PassAfterOneLineEdit(benchmark::State &state) {
  Fixture f;
  waitUntilDone(f.tracker->ready());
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
  waitUntilDone(f.tracker->ready());
  for (auto _ : state) f.tracker->store().save();
  f.tracker.reset();
}
BENCHMARK(BM_SaveTaskList)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace
