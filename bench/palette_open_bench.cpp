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
#include <QLineEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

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

// A word that every note holds typed into the open palette one letter at a time, each letter
// timed from the field's change through the palette's repaint (goals: the first <= 30 ms, each
// later one <= 16 ms). Argument 0: the first letter; 1: the later ones.
void BM_PaletteTypingEveryNoteMatches(benchmark::State &state) {
  QTemporaryDir dir;
  writeSettingsFile(dir.path());
  tuvo::AppEntryOptions options;
  options.folder = dir.path();
  options.testHarness = true;
  tuvo::AppEntry entry(QStringList{}, options);
  const QFuture<void> started = entry.start();
  runUntil([&] { return started.isFinished(); });
  entry.window()->resize(1200, 800);
  settle(1500);
  const QString word = QStringLiteral("words");
  std::vector<double> later;
  for (auto _ : state) {
    entry.openFinder();
    auto *panel = entry.window()->findChild<tuvo::CommandPalettePanel *>();
    if (!panel) {
      state.SkipWithError("no palette");
      break;
    }
    settle(200);
    double first = 0;
    for (qsizetype typed = 1; typed <= word.size(); ++typed) {
      QElapsedTimer timer;
      timer.start();
      panel->field()->setText(word.left(typed));
      // The rows' repaint, posted by the change.
      QCoreApplication::sendPostedEvents();
      panel->repaint();
      const double ms = double(timer.nsecsElapsed()) / 1e6;
      settle(50);
      if (typed == 1)
        first = ms;
      else
        later.push_back(ms);
    }
    state.SetIterationTime((state.range(0) == 0 ? first : later.back()) / 1e3);
    if (auto *route = entry.window()->findChild<tuvo::PopoverRoute *>()) route->close();
    settle(200);
  }
  if (!later.empty()) {
    std::sort(later.begin(), later.end());
    state.counters["later_p50_ms"] = later[later.size() / 2];
    state.counters["later_max_ms"] = later.back();
  }
}
BENCHMARK(BM_PaletteTypingEveryNoteMatches)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PaletteTypingEveryNoteMatches)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
