// A 30-minute recording through the noise cleaner with the model-sized fixture and the real
// libmufflet, ffmpeg decoding and encoding included: the real-time factor and the share of
// the time spent outside tm_clean (goal under 10 %). NOISE_BENCH_MINUTES shortens the run.
#include <benchmark/benchmark.h>

#include "core/time/scheduler.h"
#include "voice/aac_encoder.h"
#include "voice/audio_decoder.h"
#include "voice/ffmpeg_process.h"
#include "voice/noise/clean_copy_folder.h"
#include "voice/noise/clean_job.h"
#include "voice/noise/mufflet_library.h"
#include "voice/noise/noise_cleaner.h"
#include "voice/noise/noise_removal_run.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <cstdlib>

#include "testing/voice/audio_tools.h"
#include "testing/voice/await_task.h"

namespace {

using namespace tuvo;

// Encodes a sine tone as a recording, then times one noise removal run over it while the main
// thread turns the event loop. The cleaner gets its decoder, encoder and clean job as callbacks,
// and the job's callback adds its own duration to a total shared with the loop. Subtracting that
// total from the wall time gives the share spent outside the job.
const QString kBenchHash = QString(64, u'b');

void BM_CleanRecording(benchmark::State &state) {
  const QString model = QStringLiteral(MUFFLET_FIXTURE_DIR "/dpdfnet_sized.onnx");
  // The fixture is made on demand, and success is judged by the file being there, not by the
  // command's exit code.
  if (!QFileInfo::exists(model)) QProcess::execute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral(MUFFLET_FIXTURE_COMMAND)});
  if (!QFileInfo::exists(model)) {
    state.SkipWithError("the model-sized fixture could not be made (python3-onnx)");
    return;
  }
  // Unset or empty means 30 minutes; text that is no number reads as 0 and, like a negative value,
  // is raised to 1.
  const qint64 minutes = std::max(1, std::atoi(qgetenv("NOISE_BENCH_MINUTES").isEmpty() ? "30" : qgetenv("NOISE_BENCH_MINUTES").constData()));
  // At 16,000 samples a second, 30 minutes are 28,800,000 samples.
  const qint64 samples = minutes * 60 * 16000;
  QTemporaryDir dir;
  QProcessFfmpegRunner runner;
  AudioDecoder decoder(runner, dir.path());
  AacEncoder encoder(runner);
  const QString pcm = dir.filePath(QStringLiteral("source.pcm"));
  testing::writeBytes(pcm, testing::sinePcm(samples, 330));
  const QString recording = dir.filePath(QStringLiteral("recording.m4a"));
  testing::awaitTask(encoder.encode(pcm, recording));
  QFile::remove(pcm);

  MuffletLibrary library({QStringLiteral(TUVO_BENCH_MUFFLET_LIBRARY)});
  CleanCopyFolder folder(dir.path());
  double insideClean = 0;
  auto cleaner = std::make_shared<NoiseCleaner>(
      folder, [&decoder](QString file) { return decoder.startDecoding(file); },
      [&encoder](QString target) { return encoder.startEncoding(target); },
      [&library, &insideClean](const QString &m, const QString &in, const QString &out) {
        // Shared because the continuation still needs the timer after this callback has returned.
        auto started = std::make_shared<QElapsedTimer>();
        started->start();
        std::shared_ptr<CleanJob> job = CleanJob::start(library, m, in, out);
        // Sync runs the continuation where the job finishes, so no wait for an event loop turn is
        // counted as cleaning.
        job->completion().then(QtFuture::Launch::Sync,
                               [started, &insideClean] { insideClean += double(started->nsecsElapsed()) / 1e9; });
        return job;
      },
      QtScheduler::instance());

  for (auto _ : state) {
    insideClean = 0;
    QElapsedTimer wall;
    wall.start();
    const auto run = NoiseRemovalRun::start(cleaner, kBenchHash, model, recording);
    while (!run->completion().isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Read before result(), which rethrows a failure of the run.
    const double seconds = double(wall.nsecsElapsed()) / 1e9;
    try {
      (void)run->completion().result();
    } catch (const std::exception &e) {
      state.SkipWithError(e.what());
      break;
    }
    state.SetIterationTime(seconds);
    state.counters["audio_minutes"] = double(minutes);
    state.counters["real_time_factor"] = seconds / double(minutes * 60);
    // For example, 60 s of wall time with 57 s inside the job gives 5 %.
    state.counters["share_outside_tm_clean_pct"] = 100.0 * (seconds - insideClean) / seconds;
    QFile::remove(folder.cleanCopyOf(kBenchHash));
  }
}
BENCHMARK(BM_CleanRecording)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
