// The find palette from the request to its first painted frame, in the whole application over
// 10,000 notes (goal < 100 ms), offscreen: opened and closed again and again in one process,
// the first opening timed on its own.
#include "app/views/app_entry.h"
#include "kit/views/popover.h"
#include "ui/palette/views/command_palette_panel.h"

#include "notes_settings_file.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kNotes = 10000;

void writeSettingsFile(const QString &folder) {
  QFile f(folder + QStringLiteral("/tuvo-notes.json"));
  if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write the settings file");
  f.write(settingsFileWithNotes(kNotes));
}

// Set once a widget inside the palette's panel has painted.
class PalettePaint final : public QObject {
public:
  bool painted = false;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() != QEvent::Paint || !watched->isWidgetType()) return false;
    for (auto *w = static_cast<QWidget *>(watched); w; w = w->parentWidget()) {
      if (qobject_cast<tuvo::CommandPalettePanel *>(w)) {
        painted = true;
        break;
      }
    }
    return false;
  }
};

void runUntil(const std::function<bool()> &done, int ms = 20000) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

void settle(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void BM_PaletteOpenToPainted(benchmark::State &state) {
  QTemporaryDir dir;
  writeSettingsFile(dir.path());
  tuvo::AppEntryOptions options;
  options.folder = dir.path();
  options.testHarness = true;
  tuvo::AppEntry entry(QStringList{}, options);
  const QFuture<void> started = entry.start();
  runUntil([&] { return started.isFinished(); });
  entry.window()->resize(1200, 800);
  // What start-up leaves for after its first frame is done before the palette is asked for.
  settle(1500);
  for (auto _ : state) {
    PalettePaint paint;
    qApp->installEventFilter(&paint);
    QElapsedTimer timer;
    timer.start();
    entry.openFinder();
    runUntil([&] { return paint.painted; });
    const qint64 ns = timer.nsecsElapsed();
    qApp->removeEventFilter(&paint);
    if (!paint.painted) {
      state.SkipWithError("the palette painted nothing");
      break;
    }
    state.SetIterationTime(double(ns) / 1e9);
    if (auto *route = entry.window()->findChild<tuvo::PopoverRoute *>()) route->close();
    settle(200);
  }
  state.counters["notes"] = kNotes;
}
// Argument 0: the first opening after start-up; 1: opened again and again.
BENCHMARK(BM_PaletteOpenToPainted)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PaletteOpenToPainted)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
