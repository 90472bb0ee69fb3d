// The sidebar's list model: sections, day groups, visible order and the items for 1,000 and
// 10,000 notes (goals < 5 ms and < 30 ms); the rebuild after one of 10,000 notes was edited,
// with the rows' texts, which re-summarises that note alone (goal < 5 ms); and the inputs the
// workspace hands the list for 20,000 notes with 500 tags (goal < 5 ms).
#include "model/note_store.h"
#include "store/json_file_store.h"
#include "testing/home/fake_home_ports.h"
#include "ui/home/store_home_ports.h"
#include "ui/home/home_workspace.h"
#include "ui/home/views/home_sidebar_binding.h"
#include "ui/home/workspace/workspace_storage.h"
#include "ui/sidebar/sidebar_model.h"
#include "ui/sidebar/views/sidebar.h"
#include "ui/sidebar/views/sidebar_note_row.h"

#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

#include "testing/fake_clock.h"
#include "testing/wait_for.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kBenchNow = 1'800'000'000'000LL;

tuvo::Note modelNote(int i, int version) {
  tuvo::NoteData d;
  d.id = u"n%1"_s.arg(i);
  d.body = u"Note %1\nA line of the note, version %2"_s.arg(i).arg(version);
  // Twenty notes an hour apart a day: 10,000 notes over 500 days.
  d.updatedAt = tuvo::Instant::fromMillis(kBenchNow - qint64(i / 20) * 86'400'000 - qint64(i % 20) * 3'600'000);
  d.createdAt = d.updatedAt;
  return tuvo::Note(std::move(d));
}

tuvo::SidebarModelInputs modelInputs(int count) {
  tuvo::SidebarModelInputs in;
  for (int i = 0; i < count; ++i) in.notes.append(modelNote(i, 0));
  for (int i = 0; i < count; i += 97) in.pinnedIds.insert(in.notes[i]->id);
  in.today = tuvo::Instant::fromMillis(kBenchNow).toDateTime().toUTC().date();
  in.inTimeZone = [](tuvo::Instant at) { return at.toDateTime().toUTC(); };
  in.noteDay = [](const QString &) { return std::optional<QDate>(); };
  in.activeNoteId = u"n5"_s;
  in.hasOpenInNewTab = in.hasTogglePinned = in.hasOpenToTheSide = true;
  return in;
}

void BM_SidebarModelBuild(benchmark::State &state) {
  const tuvo::SidebarModelInputs in = modelInputs(int(state.range(0)));
  for (auto _ : state) {
    tuvo::SidebarModel model(in);
    benchmark::DoNotOptimize(model.items().size());
  }
  state.counters["notes"] = double(state.range(0));
}
BENCHMARK(BM_SidebarModelBuild)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMillisecond);

// The rebuild after an edit: a new model, the items handed to the rows, and the edited row's
// texts (every other row keeps its summary).
void BM_SidebarModelOneEdited(benchmark::State &state) {
  tuvo::SidebarModelInputs in = modelInputs(10'000);
  tuvo::SidebarRowContext context;
  context.now = tuvo::Instant::fromMillis(kBenchNow);
  context.pinnedIds = in.pinnedIds;
  tuvo::SidebarNoteRowModel rows;
  {
    const tuvo::SidebarModel first(in);
    rows.setItems(in.notes, first.items(), context);
    for (int r = 0; r < rows.rowCount(); ++r) (void)rows.texts(r);
  }
  const qint64 before = rows.summaries().computations();
  int version = 0;
  for (auto _ : state) {
    in.notes[3] = modelNote(3, ++version);
    const tuvo::SidebarModel model(in);
    rows.setItems(in.notes, model.items(), context);
    benchmark::DoNotOptimize(rows.texts(rows.rowOf(in.notes[3]->id)).summary.checklistCount);
  }
  const qint64 computed = rows.summaries().computations() - before;
  if (computed != version) state.SkipWithError("an edit re-summarised more than the edited note");
  state.counters["summarised_per_edit"] = version > 0 ? double(computed) / version : 0;
}
BENCHMARK(BM_SidebarModelOneEdited)->Unit(benchmark::kMillisecond);

// The workspace's configuration of the list over the real note store: filters, count, tabs
// and flags over 20,000 notes carrying 500 tags.
void BM_SidebarListInputs(benchmark::State &state) {
  using namespace tuvo::testing;
  QTemporaryDir dir;
  FakeClock clock;
  FakeScheduler scheduler{clock};
  tuvo::JsonFileStore file(u"tuvo-notes.json"_s, tuvo::JsonFileStore::Options{dir.path(), &scheduler, nullptr, {}});
  tuvo::waitFor(file.load());
  tuvo::NoteStore store(file, clock);
  tuvo::waitFor(store.load());
  QList<tuvo::Note> notes;
  for (int i = 0; i < 20'000; ++i) notes.append(modelNote(i, 0));
  store.applyImport(notes);
  QSet<QString> pins;
  for (int i = 0; i < 20'000; i += 250) pins.insert(notes[i]->id);
  store.setPinned(pins, true);
  tuvo::NoteStoreHomeLibrary library(store);
  FakeSettings settings;
  FakeRecorder recorder;
  FakeEditors editors;
  FakeToasts toasts;
  FakeCalendar calendar;
  tuvo::MemoryWorkspaceStorage storage;
  tuvo::HomePorts ports{&library, &settings, &recorder, &editors, &toasts, nullptr, nullptr, &calendar, &scheduler};
  tuvo::HomeWorkspace home(ports, storage, QString(), tuvo::LaunchIntent{});
  home.start();
  scheduler.runDue();
  QList<tuvo::NoteTagView> tags;
  for (int t = 0; t < 500; ++t) tags.append({std::nullopt, u"Tag %1"_s.arg(t)});
  tuvo::HomeSidebarServices services;
  services.notes = [&store](const QStringList &ids) { return tuvo::notesWithIds(store.notes(), ids); };
  services.tagsOf = [&tags](const QString &id) {
    return QList<tuvo::NoteTagView>{tags[int(qHash(id) % 500)]};
  };
  services.now = [] { return tuvo::Instant::fromMillis(kBenchNow); };
  tuvo::installToolkitPalette(tuvo::toToolkitTheme(tuvo::ThemePalettes::riverbankLight()));
  tuvo::Sidebar sidebar({});  // never shown: the binding is asked directly
  tuvo::HomeSidebarBinding binding(home, services, sidebar);
  for (auto _ : state) {
    const tuvo::SidebarConfig config = binding.config();
    benchmark::DoNotOptimize(config.notes.size());
  }
  state.counters["notes"] = 20'000;
  state.counters["tags"] = 500;
}
BENCHMARK(BM_SidebarListInputs)->Unit(benchmark::kMillisecond);

}  // namespace
