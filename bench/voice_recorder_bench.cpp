// Stop to delivery of a 30-minute recording: what follows the end of the encoder (wrapping
// its ~28000 ADTS frames into the M4A, reading the file's length, the waveform of 18000
// levels, the hand-over to the note). Goal: under 1 s.
#include <benchmark/benchmark.h>

#include "voice/microphone_capture.h"
#include "voice/recorder/voice_recorder.h"
#include "voice/recording_stream.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include "testing/voice/adts_frames.h"
#include "testing/voice/await_task.h"

namespace {

using namespace tuvo;

constexpr int kThirtyMinuteFrames = 30 * 60 * 16000 / 1024;  // 28125

// The encoder has already ended: the ADTS stream of the whole recording is on disk, and
// finishing wraps it on a worker as the microphone capture does.
class EndedEncoderCapture final : public RecorderCapture {
public:
  explicit EndedEncoderCapture(QByteArray stream) : m_stream(std::move(stream)) {}
  QCoro::Task<bool> findMicrophone() override { co_return true; }
  QCoro::Task<void> start(QString target) override {
    m_target = target;
    QFile file(MicrophoneCapture::streamPathFor(target));
    if (file.open(QIODevice::WriteOnly)) file.write(m_stream);
    co_return;
  }
  QCoro::Task<void> pause() override { co_return; }
  QCoro::Task<void> resume() override { co_return; }
  QCoro::Task<std::optional<QString>> finish() override {
    const std::optional<QString> target = std::exchange(m_target, std::nullopt);
    if (target) {
      QFuture<bool> wrapping = QtConcurrent::run(wrapAdtsFile, MicrophoneCapture::streamPathFor(*target), *target);
      co_await wrapping;
    }
    co_return target;
  }
  QCoro::Task<void> dispose() override { co_return; }
  void levels(int count) {
    for (int i = 0; i < count; ++i) Q_EMIT level(-20.0 - (i % 40));
  }

private:
  QByteArray m_stream;
  std::optional<QString> m_target;
};

QCoro::Task<void> benchDelivered(int *count) {
  ++*count;
  co_return;
}

void BM_StopToDeliveryOf30Minutes(benchmark::State &state) {
  QTemporaryDir dir;
  EndedEncoderCapture capture(testing::adtsFrames(kThirtyMinuteFrames, 200));
  VoiceRecorder recorder(capture, VoiceRecorderOptions{dir.path(), nullptr, nullptr});
  int delivered = 0;
  recorder.setOnFinished([&delivered](const FinishedRecording &, const QString &) { return benchDelivered(&delivered); });
  for (auto _ : state) {
    state.PauseTiming();
    testing::awaitTask(recorder.start(QStringLiteral("note")));
    capture.levels(18000);  // one level per 100 ms of 30 minutes
    state.ResumeTiming();
    testing::awaitTask(recorder.finishPending());
    state.PauseTiming();
    for (const QString &name : QDir(dir.path()).entryList(QDir::Files)) QFile::remove(dir.filePath(name));
    state.ResumeTiming();
  }
  if (delivered != int(state.iterations())) state.SkipWithError("a recording was not delivered");
}
BENCHMARK(BM_StopToDeliveryOf30Minutes)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
