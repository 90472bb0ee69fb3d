// The connector's read tools over 10,000 notes: a two-word search through list_notes, and one
// read_note page of a 1,000,000-character note with calculations (with the calculator's line
// cache warm, as after the note was shown or read once, and cold, a calculator made anew).
#include "core/time/clock.h"
#include "testing/calc/calc_notes_testing.h"
#include "testing/connector/connector_seed.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace tuvo;
using namespace Qt::StringLiterals;

const QStringList kWords = {u"meeting"_s, u"garden"_s,  u"budget"_s, u"train"_s,  u"recipe"_s, u"call"_s,
                            u"school"_s,  u"holiday"_s, u"paint"_s,  u"doctor"_s, u"fence"_s,  u"invoice"_s,
                            u"milk"_s,    u"friday"_s,  u"bike"_s,   u"letter"_s, u"plan"_s,   u"review"_s};

// Runs the event loop until the future is done. Blocking here instead would hold back events
// queued for this thread, which the work may need in order to finish.
template <typename T>
void wait(QFuture<T> future) {
  while (!future.isFinished()) QCoreApplication::processEvents();
}

// Member order matters: members are destroyed in reverse, so the stores go before the file they
// were built on, and the folder is removed last.
struct Fixture {
  QTemporaryDir dir;
  std::unique_ptr<JsonFileStore> file;
  std::unique_ptr<ConnectorStores> stores;
  QString bigId;

  Fixture() {
    JsonFileStore::Options options;
    options.folder = dir.path();
    file = std::make_unique<JsonFileStore>(u"tuvo-notes.json"_s, options);
    wait(file->load());
    stores = std::make_unique<ConnectorStores>(*file, SystemClock::instance());
    // A fixed seed gives the same words in every run, which keeps timings comparable.
    QRandomGenerator random(7);
    QList<Note> made;
    const Instant now = Instant::fromMillis(1'700'000'000'000);
    for (int i = 0; i < 10'000; ++i) {
      QString body = u"Note %1 about %2\n"_s.arg(i).arg(kWords[random.bounded(kWords.size())]);
      // Whole lines of twelve words are added until 2000 characters are reached, so a body ends
      // slightly above that, by less than 100.
      while (body.size() < 2000) {
        for (int w = 0; w < 12; ++w) body += kWords[random.bounded(kWords.size())] + u' ';
        body += u'\n';
      }
      NoteData d;
      d.id = u"note-%1"_s.arg(i);
      d.body = body;
      // Each note is a minute older than the one before, so no two of these share a time; the last
      // lies 9,999 minutes back, just under a week.
      d.createdAt = d.updatedAt = now - std::chrono::minutes(i);
      made.append(Note(std::move(d)));
    }
    QString big = u"Household sums\n"_s;
    for (int line = 0; big.size() < 1'000'000; ++line)
      big += line % 3 == 0 ? u"rent %1 = %1 * 12 + 40\n"_s.arg(line) : u"words on line %1 of the note\n"_s.arg(line);
    NoteData d;
    d.id = bigId = u"note-big"_s;
    // The loop stops only after passing the limit, so the cut makes the length exact and may end
    // inside a line.
    d.body = big.left(1'000'000);
    d.createdAt = d.updatedAt = now;
    made.append(Note(std::move(d)));
    stores->notes->mergeNotes(made);
  }
};

// Built at the first call and shared by the benchmarks below. Each asks for it before its loop, so
// the costly set-up is not timed, but what one changes in it stays for the next.
Fixture &fixture() {
  static Fixture f;
  return f;
}

void BM_ListNotesTwoWordSearch(benchmark::State &state) {
  Fixture &f = fixture();
  // Both words are in kWords, so the search has notes to find.
  const json::Object args{{u"query"_s, u"garden fence"_s}};
  for (auto _ : state) {
    ToolOutcome outcome = f.stores->tools->call(u"list_notes"_s, args, false);
    benchmark::DoNotOptimize(outcome);
  }
}
BENCHMARK(BM_ListNotesTwoWordSearch)->Unit(benchmark::kMillisecond);

// Paging on through the note: the calculator's answers were worked out for the pages before.
void BM_ReadNoteNextPage(benchmark::State &state) {
  Fixture &f = fixture();
  // Halfway into the 1,000,000 characters. The call before the loop is not timed: it does the
  // first working-out, so that the timed calls find the cache warm.
  const json::Object args{{u"id"_s, f.bigId}, {u"offset"_s, qint64(500'000)}};
  (void)f.stores->tools->call(u"read_note"_s, args, false);
  for (auto _ : state) {
    ToolOutcome outcome = f.stores->tools->call(u"read_note"_s, args, false);
    benchmark::DoNotOptimize(outcome);
  }
}
BENCHMARK(BM_ReadNoteNextPage)->Unit(benchmark::kMillisecond);

// The first page with nothing worked out before: a calculator made anew.
void BM_ReadNoteFirstPageCold(benchmark::State &state) {
  Fixture &f = fixture();
  const json::Object args{{u"id"_s, f.bigId}};
  for (auto _ : state) {
    state.PauseTiming();
    // Replaced with the timer paused, so neither making the new calculator nor letting go of the
    // old one counts. Without the replacement, only the first pass would be cold.
    f.stores->calculator = std::make_shared<Calculator>(calctest::pinnedCalculator());
    state.ResumeTiming();
    ToolOutcome outcome = f.stores->tools->call(u"read_note"_s, args, false);
    benchmark::DoNotOptimize(outcome);
  }
}
BENCHMARK(BM_ReadNoteFirstPageCold)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
