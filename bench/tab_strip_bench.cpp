// The note tab strip's choice of shown tabs with 100 tabs in a narrow strip (goal < 0.2 ms),
// and the notes of one day among 20,000 notes (goal < 2 ms).
#include "testing/fake_clock.h"
#include "testing/home/fake_home_ports.h"
#include "ui/home/home_workspace.h"
#include "ui/home/note_tab_layout.h"
#include "ui/home/workspace/workspace_storage.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace tuvo {
namespace {

// Times two pure look-ups of the home screen on prepared data: choosing the tabs for a narrow
// strip, and picking one day's notes from a large library. Fixtures are built before the loops.
// The workspace runs on in-memory fakes, so neither disk nor a real clock plays a part.
void BM_TabStripChoice(benchmark::State &state) {
  QList<NoteTabItem> items;
  QStringList recent;
  for (int i = 0; i < 100; ++i) {
    const QString id = QString::number(i);
    items.append({id, QStringLiteral("A note called number %1").arg(i), NoteTabGlyph::note,
                  i % 7 == 0 ? std::optional<bool>(true) : std::nullopt});
    // Prepending gives the order 99, 98 … 0, so tab "3", passed to the layout below, is near the
    // end of the recent list.
    recent.prepend(id);
  }
  // A fixed width per character stands in for font measuring: "A note called number 42" has 23
  // characters and measures 149.5.
  const auto measure = [](const QString &t) { return 6.5 * double(t.size()); };
  for (auto _ : state) {
    NoteTabLayout layout = layoutNoteTabs(items, QStringLiteral("3"), recent, 900, measure, measure);
    benchmark::DoNotOptimize(layout);
  }
}
BENCHMARK(BM_TabStripChoice)->Unit(benchmark::kMicrosecond);

void BM_NotesOfDay(benchmark::State &state) {
  testing::FakeLibrary library;
  testing::FakeSettings settings;
  testing::FakeRecorder recorder;
  testing::FakeEditors editors;
  testing::FakeToasts toasts;
  testing::FakeDialogs dialogs;
  testing::FakeLock lock;
  testing::FakeCalendar calendar;
  testing::FakeDays days;
  testing::FakeClock clock;
  testing::FakeScheduler scheduler{clock};
  MemoryWorkspaceStorage storage;
  const QDate today = calendar.todayDate();
  for (int i = 0; i < 20'000; ++i) {
    // Spreads the notes evenly over 400 days, 50 to a day, so the query for three days ago matches
    // notes 3, 403 … 19603.
    library.add(QStringLiteral("n%1").arg(i), {.day = today.addDays(-(i % 400)), .createdAt = i});
  }
  // The ports are plain pointers to the fakes above, which are declared before the workspace and
  // therefore outlive it.
  HomePorts ports{&library, &settings, &recorder, &editors, &toasts, &dialogs, &lock, &calendar, &scheduler, &days};
  HomeWorkspace home(ports, storage, QString(), {});
  home.start();
  scheduler.runDue();
  const QList<HomeNote> all = library.allNotes();
  for (auto _ : state) {
    QList<HomeNote> notes = home.notesOfDay(today.addDays(-3), all, {});
    benchmark::DoNotOptimize(notes);
  }
}
BENCHMARK(BM_NotesOfDay)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tuvo

BENCHMARK_MAIN();
