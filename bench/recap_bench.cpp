// Making recaps over 10 000 notes: the recap store's look for gone notes on a change that
// hides nothing (goal <= 1 ms), building the sidebar's recap schedule (goal <= 5 ms), a
// year's job, its statistics, material and plan (goal <= 16 ms), and a month's making asked
// for while signed in: until the call returns, and the interface thread's longest stall until
// the making ends (goal <= 16 ms each).
#include "ai/assistant/assistant_controller.h"
#include "ai/chats/chat_store.h"
#include "ai/recaps/recap_schedule.h"
#include "ai/recaps/recap_store.h"
#include "await_future.h"
#include "core/time/clock.h"
#include "model/note_store.h"
#include "notes_settings_file.h"
#include "recap_event_loop.h"
#include "store/json_file_store.h"
#include "ui_stall.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

using namespace tuvo;

constexpr int kNotes = 10000;

// Answers the first request and fails every later one: after a first making, which keeps the
// first part's digest, each making reads until it asks for the month's big part.
class FirstAnswerProvider final : public AnswerProvider {
public:
  QCoro::Task<QString> answer(ModelOption, AnswerRequest) override {
    if (++asked == 1) co_return u"A digest"_s;
    throw AiFailureException(AiError{u"bench"_s, true});
  }
  int asked = 0;
};

class SignedIn final : public Observable {};

// Notes of the week before the bench's clock, one a minute.
struct Stores {
  QTemporaryDir dir;
  std::unique_ptr<JsonFileStore> file;
  std::unique_ptr<NoteStore> notes;
  std::unique_ptr<ChatStore> chats;
  std::unique_ptr<RecapStore> recaps;
  SignedIn account;
  std::unique_ptr<AssistantController> assistant;
  std::unique_ptr<RecapStore> signedIn;  // the same notes, with a cloud route that answers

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
    RecapStoreOptions withAssistant = o;
    recaps = std::make_unique<RecapStore>(std::move(o));

    chats->settings().giveCloudConsent();
    AssistantControllerOptions options;
    options.account.changes = &account;
    options.account.signedIn = [] { return true; };
    options.account.sessionToken = [] { return std::optional<QString>(u"token"_s); };
    options.providers[int(TuvoModelKind::cloud)] = std::make_shared<FirstAnswerProvider>();
    assistant = std::make_unique<AssistantController>(*chats, *notes, std::move(options));
    withAssistant.assistant = assistant.get();
    // The notes are all the gathering reads: nothing else can change what it gives.
    withAssistant.inputs = [this] {
      RecapInputs in = noteStoreRecapInputs(*notes, QTimeZone::utc());
      in.sourcesRevision = 0;
      return in;
    };
    signedIn = std::make_unique<RecapStore>(std::move(withAssistant));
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
    // A turn of its own each time: the job kept for the rest of one is not given again.
    state.PauseTiming();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(YearJob)->Unit(benchmark::kMillisecond);

// The month the making below reads, gathered as the sheet gathers it.
void MonthJob(benchmark::State &state) {
  RecapStore &store = *stores().recaps;
  const RecapPeriod month{RecapKind::month, QDate(2023, 11, 1)};
  for (auto _ : state) {
    RecapJob job = store.newJob(month);
    benchmark::DoNotOptimize(job);
    state.PauseTiming();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(MonthJob)->Unit(benchmark::kMillisecond);

// As the sheet's Create asks: the job, then the making, which runs until its big part fails;
// with `sheetFirst`, the job was asked for a turn before, as the sheet asks when it is shown.
void monthMaking(benchmark::State &state, bool sheetFirst) {
  RecapStore &store = *stores().signedIn;
  const RecapPeriod month{RecapKind::month, QDate(2023, 11, 1)};
  const auto making = [](RecapStore &s, RecapPeriod period, bool &ended) -> QCoro::Task<void> {
    co_await s.make(s.newJob(period));
    ended = true;
  };
  const auto untilEnded = [](const bool &ended) { bench::runUntil([&ended] { return ended; }); };
  bool first = false;
  auto warm = making(store, month, first);
  untilEnded(first);
  double stalls = 0;
  for (auto _ : state) {
    bool ended = false;
    if (sheetFirst) {
      (void)store.newJob(month);
      QCoreApplication::processEvents();
    }
    bench::UiStallWatch watch;
    QElapsedTimer timer;
    timer.start();
    auto task = making(store, month, ended);
    state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    untilEnded(ended);
    stalls += watch.stopMs();
    if (!ended) state.SkipWithError("the making did not end");
  }
  state.counters["longest_stall_ms"] = benchmark::Counter(stalls, benchmark::Counter::kAvgIterations);
}
void MonthMakingSignedIn(benchmark::State &state) { monthMaking(state, false); }
BENCHMARK(MonthMakingSignedIn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
void MonthMakingAfterTheSheet(benchmark::State &state) { monthMaking(state, true); }
BENCHMARK(MonthMakingAfterTheSheet)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
