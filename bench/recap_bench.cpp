// Making recaps over 10 000 notes: the recap store's look for gone notes on a change that
// hides nothing (goal <= 1 ms), building the sidebar's recap schedule (goal <= 5 ms), and a
// year's job, its statistics, material and plan (goal <= 16 ms).
#include "ai/chats/chat_store.h"
#include "ai/recaps/recap_schedule.h"
#include "ai/recaps/recap_store.h"
#include "await_future.h"
#include "core/time/clock.h"
#include "model/note_store.h"
#include "notes_settings_file.h"
#include "store/json_file_store.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

using namespace tuvo;

constexpr int kNotes = 10000;

// Notes of the year before the bench's clock, one every 50 minutes.
struct Stores {
  QTemporaryDir dir;
  std::unique_ptr<JsonFileStore> file;
  std::unique_ptr<NoteStore> notes;
  std::unique_ptr<ChatStore> chats;
  std::unique_ptr<RecapStore> recaps;

  Stores() {
    QFile f(dir.filePath(u"tuvo-notes.json"_s));
    f.open(QIODevice::WriteOnly);
    f.write(settingsFileWithNotes(kNotes));
    f.close();
    file = std::make_unique<JsonFileStore>(u"tuvo-notes.json"_s, JsonFileStoreOptions{dir.path(), nullptr, nullptr, {}});
    await(file->load());
    notes = std::make_unique<NoteStore>(*file);
    await(notes->load());
    chats = std::make_unique<ChatStore>(*file, [] { return true; }, SystemClock::instance());
    RecapStoreOptions o;
    o.chats = chats.get();
    o.file = file.get();
    o.notes = notes.get();
    o.inputs = [this] { return noteStoreRecapInputs(*notes, QTimeZone::utc()); };
    o.weekStart = [] { return int(Qt::Sunday); };
    o.zone = QTimeZone::utc();
    recaps = std::make_unique<RecapStore>(std::move(o));
  }
};

Stores &stores() {
  static Stores s;
  return s;
}

void RefreshGoneNothingGone(benchmark::State &state) {
  RecapStore &store = *stores().recaps;
  for (auto _ : state) store.refreshGone();
}
BENCHMARK(RefreshGoneNothingGone)->Unit(benchmark::kMillisecond);

void ScheduleBuild(benchmark::State &state) {
  const QList<Note> notes = stores().notes->notes();
  const Instant now = Instant::fromMillis(1'700'000'000'000);
  const auto cache = std::make_shared<RecapScheduleCache>();
  for (auto _ : state) {
    RecapScheduleInputs in;
    in.inTimeZone = [](Instant at) { return at.toDateTime(QTimeZone::utc()); };
    in.notes = notes;
    in.now = now;
    in.cache = cache;
    in.zoneKey = u"UTC"_s;
    RecapPeriodSchedule schedule(std::move(in));
    benchmark::DoNotOptimize(schedule.rows({}));
  }
}
BENCHMARK(ScheduleBuild)->Unit(benchmark::kMillisecond);

void YearJob(benchmark::State &state) {
  RecapStore &store = *stores().recaps;
  const RecapPeriod year{RecapKind::year, QDate(2023, 1, 1)};
  for (auto _ : state) {
    RecapJob job = store.newJob(year);
    benchmark::DoNotOptimize(job);
  }
}
BENCHMARK(YearJob)->Unit(benchmark::kMillisecond);

}  // namespace
