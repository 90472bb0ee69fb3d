// The recap sheet of a month holding 10,000 notes, in the whole application, offscreen: from
// the request to the sheet's first paint (goal <= 200 ms), and a making asked for until the
// interface thread is free again (goal <= 16 ms).
#include "ai/recaps/recap_store.h"
#include "ai/recaps/views/recap_sheet.h"
#include "app/views/app_entry.h"
#include "kit/views/popover.h"
#include "model/note_store.h"

#include "notes_settings_file.h"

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

class SheetPaint final : public QObject {
public:
  bool painted = false;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() != QEvent::Paint || !watched->isWidgetType()) return false;
    for (auto *w = static_cast<QWidget *>(watched); w; w = w->parentWidget())
      if (qobject_cast<RecapSheet *>(w)) painted = true;
    return false;
  }
};

void runUntil(const std::function<bool()> &done, int ms = 60000) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

void settle(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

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

// Opens the month's sheet and times it to its first paint; none when it painted nothing.
std::optional<double> openSheetSeconds() {
  AppEntry &entry = *app().entry;
  SheetPaint paint;
  qApp->installEventFilter(&paint);
  QElapsedTimer timer;
  timer.start();
  showRecapSheetFor(entry.window(), kMonth, std::nullopt, entry.recaps(), {}, entry.recaps()->today());
  runUntil([&] { return paint.painted; });
  const qint64 ns = timer.nsecsElapsed();
  qApp->removeEventFilter(&paint);
  closeSheets();
  if (!paint.painted) return std::nullopt;
  return double(ns) / 1e9;
}

void BM_MonthSheetToPainted(benchmark::State &state) {
  for (auto _ : state) {
    const std::optional<double> seconds = openSheetSeconds();
    if (!seconds) {
      state.SkipWithError("the sheet painted nothing");
      break;
    }
    state.SetIterationTime(*seconds);
  }
}
BENCHMARK(BM_MonthSheetToPainted)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The same after a note of the month changed: what was gathered for the last sheet is gathered
// again.
void BM_MonthSheetToPaintedAfterAnEdit(benchmark::State &state) {
  NoteStore &notes = app().entry->notes();
  for (auto _ : state) {
    state.PauseTiming();
    notes.touchNote(notes.live().last()->id);
    settle(100);
    state.ResumeTiming();
    const std::optional<double> seconds = openSheetSeconds();
    if (!seconds) {
      state.SkipWithError("the sheet painted nothing");
      break;
    }
    state.SetIterationTime(*seconds);
  }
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
