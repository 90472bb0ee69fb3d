// Start-up to the first painted window with 5000 notes in the settings file: the notes
// load, the settings, the window, the root and the home workspace, offscreen.
#include "app/views/app_entry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kNotes = 5000;

void writeSettingsFile(const QString &folder) {
  QByteArray text = R"({"onboarding.v1":1,"notes.v2":{"notes":[)";
  const QByteArray body = QByteArray("Line of a note with some words in it. ").repeated(24);
  for (int i = 0; i < kNotes; ++i) {
    if (i) text += ',';
    const qint64 at = 1'700'000'000'000LL - qint64(i) * 60'000;
    text += R"({"id":")" + QByteArray::number(i).rightJustified(36, '0') + R"(","body":"Note )" +
            QByteArray::number(i) + R"(\n)" + body + R"(","createdAt":)" + QByteArray::number(at) +
            R"(,"updatedAt":)" + QByteArray::number(at) + '}';
  }
  text += R"(],"tombstones":[]}})";
  QFile f(folder + QStringLiteral("/tuvo-notes.json"));
  if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write the settings file");
  f.write(text);
}

// Done once the window has painted for the first time.
class FirstPaint final : public QObject {
public:
  bool painted = false;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Paint && watched->isWidgetType()) painted = true;
    return false;
  }
};

void BM_StartupToPaintedWindow(benchmark::State &state) {
  QTemporaryDir dir;
  writeSettingsFile(dir.path());
  for (auto _ : state) {
    FirstPaint paint;
    QElapsedTimer timer;
    timer.start();
    tuvo::AppEntryOptions options;
    options.folder = dir.path();
    options.testHarness = true;
    auto entry = std::make_unique<tuvo::AppEntry>(QStringList{}, options);
    qApp->installEventFilter(&paint);
    (void)entry->start();
    while (!paint.painted && timer.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    qApp->removeEventFilter(&paint);
    state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    entry.reset();
    QCoreApplication::processEvents();
  }
  state.counters["notes"] = kNotes;
}
BENCHMARK(BM_StartupToPaintedWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
