// The whole running application's memory with 10,000 notes in its store (goal: a peak of at
// most 125 MB three seconds after the first frame): the built tuvo-notes started on a private
// X server with a window manager, its first drawn frame waited for, then three seconds, and its
// peak (VmHWM) and present (VmRSS) resident size read from /proc. Each run is a fresh process
// over a fresh copy of the store; the median of the runs is printed.
// TUVO_BENCH_APP names another build's tuvo-notes to measure instead of this build's.
#include "notes_settings_file.h"
#include "testing/journeys/journey.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using tuvo::journeys::Journey;

constexpr int kStoreNotes = 10'000;
constexpr int kAfterFirstFrameMs = 3000;

// A field of /proc/<pid>/status in KiB, or -1.
long long statusKiB(qint64 pid, const QByteArray &field) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray &line : status.readAll().split('\n'))
    if (line.startsWith(field + ':')) return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
  return -1;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

bool writeStore(Journey &j, const QByteArray &text) {
  const QString data = j.homeFolder("data") + QStringLiteral("/tuvo-notes");
  QDir(data).removeRecursively();
  QDir().mkpath(data);
  QFile settings(data + QStringLiteral("/tuvo-notes.json"));
  return settings.open(QIODevice::WriteOnly) && settings.write(text) == text.size();
}

void BM_AppMemoryAfterFirstFrame(benchmark::State &state) {
  Journey j(QStringLiteral("app-memory"), {}, 600);
  if (!j.start()) {
    state.SkipWithError("the display did not come up");
    return;
  }
  if (const QString other = qEnvironmentVariable("TUVO_BENCH_APP"); !other.isEmpty()) j.setProgram(other);
  const QByteArray store = settingsFileWithNotes(kStoreNotes);
  std::vector<double> peaks, residents;
  for (auto _ : state) {
    if (!writeStore(j, store)) {
      state.SkipWithError("cannot write the settings file");
      return;
    }
    QElapsedTimer clock;
    clock.start();
    if (!j.startApp()) {
      state.SkipWithError("the app did not start");
      return;
    }
    // startMs() is when the window first showed drawn pixels.
    const qint64 wait = j.startMs() + kAfterFirstFrameMs - clock.elapsed();
    if (wait > 0) QThread::msleep(static_cast<unsigned long>(wait));
    const qint64 pid = j.app().processId();
    const long long peak = statusKiB(pid, "VmHWM");
    const long long resident = statusKiB(pid, "VmRSS");
    j.endApp();
    if (peak < 0 || resident < 0) {
      state.SkipWithError("no status of the app's process");
      return;
    }
    peaks.push_back(double(peak) / 1024);
    residents.push_back(double(resident) / 1024);
    state.SetIterationTime(double(j.startMs()) / 1e3);
  }
  const double peak = median(peaks);
  const double resident = median(residents);
  state.counters["peak_MiB"] = peak;
  state.counters["rss_MiB"] = resident;
  state.counters["notes"] = kStoreNotes;
  std::printf("%d notes, %zu runs, %d ms after the first frame: peak (VmHWM) median %.1f MiB [%.1f .. %.1f], "
              "resident (VmRSS) median %.1f MiB\n",
              kStoreNotes, peaks.size(), kAfterFirstFrameMs, peak, *std::min_element(peaks.begin(), peaks.end()),
              *std::max_element(peaks.begin(), peaks.end()), resident);
}
BENCHMARK(BM_AppMemoryAfterFirstFrame)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
