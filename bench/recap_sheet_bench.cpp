// The recap sheet of a month holding 10,000 notes, in the whole application, offscreen: from
// the request to the sheet's first paint (goal <= 200 ms), to the paint of its body with what
// was gathered, the interface thread's longest stall meanwhile (goal <= 16 ms), and a making
// asked for until the interface thread is free again (goal <= 16 ms).
#include "ai/recaps/recap_store.h"
#include "ai/recaps/views/recap_sheet.h"
#include "app/views/app_entry.h"
#include "kit/views/popover.h"
#include "model/note_store.h"

#include "notes_settings_file.h"
#include "recap_event_loop.h"
#include "ui_stall.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace tuvo;

constexpr int kNotes = 10000;
// The bench file's notes fall in one week of it.
const RecapPeriod kMonth{RecapKind::month, QDate(2023, 11, 1)};

using bench::runUntil;
using bench::settle;

// The sheet's first paint, and its first paint with a body of a step (what was gathered).
class SheetPaint final : public QObject {
public:
  bool painted = false;
  bool stepPainted = false;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() != QEvent::Paint || !watched->isWidgetType()) return false;
    for (auto *w = static_cast<QWidget *>(watched); w; w = w->parentWidget())
      if (auto *sheet = qobject_cast<RecapSheet *>(w)) {
        painted = true;
        if (sheet->step()) stepPainted = true;
      }
    return false;
  }
};

struct App {
  QTemporaryDir dir;
  std::unique_ptr<AppEntry> entry;
  App() {
    QFile f(dir.filePath(QStringLiteral("tuvo-notes.json")));
    if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write the settings file");
    f.write(settingsFileWithNotes(kNotes));
    f.close();
    AppEntryOptions options;
    options.folder = dir.path();
    options.testHarness = true;
    entry = std::make_unique<AppEntry>(QStringList{}, options);
    const QFuture<void> started = entry->start();
    runUntil([&] { return started.isFinished(); });
    entry->window()->resize(1200, 800);
    settle(1500);
  }
};

App &app() {
  static App a;
  return a;
}

void closeSheets() {
  for (auto *route : app().entry->window()->findChildren<PopoverRoute *>()) route->close();
  settle(100);
}

struct SheetOpened {
  double paintedS = 0;  // to the first paint
  double bodyMs = 0;    // to the first paint of the body with what was gathered
  double stallMs = 0;   // the interface thread's longest stall until then
};

// Opens the month's sheet and times it; none when it painted nothing, or never its body.
std::optional<SheetOpened> openSheet() {
  AppEntry &entry = *app().entry;
  SheetPaint paint;
  qApp->installEventFilter(&paint);
  bench::UiStallWatch watch;
  QElapsedTimer timer;
  timer.start();
  showRecapSheetFor(entry.window(), kMonth, std::nullopt, entry.recaps(), {}, entry.recaps()->today());
  SheetOpened opened;
  const bool painted = runUntil([&] { return paint.painted; });
  opened.paintedS = double(timer.nsecsElapsed()) / 1e9;
  const bool bodyPainted = runUntil([&] { return paint.stepPainted; });
  opened.bodyMs = double(timer.nsecsElapsed()) / 1e6;
  opened.stallMs = watch.stopMs();
  qApp->removeEventFilter(&paint);
  closeSheets();
  if (!painted || !bodyPainted) return std::nullopt;
  return opened;
}

// Times each opening to the sheet's first paint; the body's paint and the longest stall as
// counters, the longest of the iterations.
void timeOpenings(benchmark::State &state, const std::function<void()> &before = {}) {
  double bodyMs = 0, stallMs = 0;
  for (auto _ : state) {
    if (before) {
      state.PauseTiming();
      before();
      state.ResumeTiming();
    }
    const std::optional<SheetOpened> opened = openSheet();
    if (!opened) {
      state.SkipWithError("the sheet painted nothing, or not its body");
      break;
    }
    state.SetIterationTime(opened->paintedS);
    bodyMs = std::max(bodyMs, opened->bodyMs);
    stallMs = std::max(stallMs, opened->stallMs);
  }
  state.counters["body_ms_max"] = bodyMs;
  state.counters["stall_ms_max"] = stallMs;
}

// The month's first sheet of the run: everything about every note is worked out afresh.
void BM_MonthSheetFirstOpening(benchmark::State &state) { timeOpenings(state); }
BENCHMARK(BM_MonthSheetFirstOpening)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MonthSheetToPainted(benchmark::State &state) { timeOpenings(state); }
BENCHMARK(BM_MonthSheetToPainted)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The same after a note of the month changed: what was gathered for the last sheet is gathered
// again.
void BM_MonthSheetToPaintedAfterAnEdit(benchmark::State &state) {
  NoteStore &notes = app().entry->notes();
  timeOpenings(state, [&notes] {
    notes.touchNote(notes.live().last()->id);
    settle(100);
  });
}
BENCHMARK(BM_MonthSheetToPaintedAfterAnEdit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The store's making asked for as the sheet's button asks: the call returns once the making
// waits for its first answer, or has ended.
void BM_MonthMakeAsked(benchmark::State &state) {
  RecapStore &store = *app().entry->recaps();
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    (void)store.make(store.newJob(kMonth));
    state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    settle(100);
  }
}
BENCHMARK(BM_MonthMakeAsked)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
