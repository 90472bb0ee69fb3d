// On-device speech: the voice-activity detector over 30 minutes of audio (goal: under 3 % of
// real time on one core), and the recogniser's load and one 20 s chunk's decode apart.
// The recogniser is the tiny fixture transducer unless TUVO_SPEECH_MODEL_DIR names a folder
// holding the real model's four files. Run pinned to one core: taskset -c 2 bench/speech_bench
#include "voice/speech/on_device_recognition.h"
#include "voice/speech/sherpa_api.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

#include "testing/voice/speech/speech_fixtures.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Prepares its inputs once per process: a temporary folder holds the fixture speech, the long
// recording made from it and, by default, the tiny model, and the benchmarks share them. A failed
// library load becomes a null pointer, so that a benchmark can skip with a message. Inputs are
// ready before the timing loops start, which then cover speech detection, building a recogniser,
// or decoding one chunk. Lengths are counted in samples, while file sizes use two bytes for a
// sample.
constexpr qint64 kThirtyMinutes = 30 * 60 * kSpeechSampleRate;

// Sums the processor time of all threads in the process, so work that a library hands to other
// threads counts too.
double processCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The folder is made on first use and removed at process exit, so the paths cached in the
// functions below stay valid through the run.
QTemporaryDir &benchDir() {
  static QTemporaryDir dir;
  return dir;
}

const sherpa::SherpaApi *speechApi() {
  try {
    return &sherpa::SherpaApi::load({QStringLiteral(TUVO_SHERPA_DIR)});
  } catch (const std::exception &) {
    return nullptr;
  }
}

// Spoken sentences (espeak-ng) with a 2 s pause, repeated to 30 minutes.
QString thirtyMinutesOfAudio() {
  // The lambda runs once. An empty path after a failure is kept as well, so later callers get it
  // without another try.
  static const QString path = [] {
    const testing::SpeechFixture fx =
        testing::makeSpeechFixture(benchDir().filePath(u"speech"_s), QStringLiteral(TUVO_TINY_TRANSDUCER));
    const QByteArray speech = testing::readBytes(fx.speechPcm);
    const QString file = benchDir().filePath(u"long.pcm"_s);
    QFile out(file);
    if (!fx.skipReason.isEmpty() || speech.isEmpty() || !out.open(QIODevice::WriteOnly))
      return QString();
    // The target is in bytes, and left() trims the last copy to fit: a target of 10 with 4 bytes
    // of speech is written as 4, 4 and 2.
    for (qint64 written = 0; written < 2 * kThirtyMinutes; written += speech.size())
      out.write(speech.left(2 * kThirtyMinutes - written));
    return file;
  }();
  return path;
}

OnDeviceTranscriptionInput recogniserInput() {
  static const OnDeviceTranscriptionInput input = [] {
    OnDeviceTranscriptionInput in;
    QString folder = qEnvironmentVariable("TUVO_SPEECH_MODEL_DIR");
    if (folder.isEmpty()) {
      folder = benchDir().filePath(u"model"_s);
      (void)testing::runTool(u"/usr/bin/python3"_s, {QStringLiteral(TUVO_TINY_TRANSDUCER), folder});
    }
    in.encoder = folder + u"/encoder.int8.onnx"_s;
    in.decoder = folder + u"/decoder.int8.onnx"_s;
    in.joiner = folder + u"/joiner.int8.onnx"_s;
    in.tokens = folder + u"/tokens.txt"_s;
    in.pcmPath = thirtyMinutesOfAudio();
    in.sampleCount = kThirtyMinutes;
    return in;
  }();
  return input;
}

void BM_VadThirtyMinutes(benchmark::State &state) {
  const sherpa::SherpaApi *api = speechApi();
  const QString vad = QStringLiteral(TUVO_SPEECH_BIN) + u"/assets/speech/silero_vad.onnx"_s;
  const QString audio = thirtyMinutesOfAudio();
  if (!api || !QFileInfo::exists(vad) || audio.isEmpty()) {
    state.SkipWithError("sherpa-onnx or the voice-activity asset is missing (scripts/setup.sh, build)");
    return;
  }
  qsizetype segments = 0;
  // Both clocks start once the audio exists and span all iterations together, so the totals are
  // divided by the audio of all iterations below.
  const auto wallStart = std::chrono::steady_clock::now();
  const double cpuStart = processCpuSeconds();
  for (auto _ : state) {
    PcmFileReader pcm(audio);
    segments = detectSpeechSegments(*api, vad, pcm, kThirtyMinutes).size();
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  const double cpu = processCpuSeconds() - cpuStart;
  // Two iterations stand for 3600 s of audio, so 36 s of processor time would be reported as 1 %.
  const double audioSeconds = 1800.0 * double(state.iterations());
  state.counters["segments"] = double(segments);
  // The share of the audio's own length, in per cent; the processor time is the steadier
  // figure on a busy machine.
  state.counters["real_time_pct"] = 100.0 * wall / audioSeconds;
  state.counters["cpu_time_pct"] = 100.0 * cpu / audioSeconds;
}
BENCHMARK(BM_VadThirtyMinutes)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

void BM_RecogniserLoad(benchmark::State &state) {
  const sherpa::SherpaApi *api = speechApi();
  if (!api) {
    state.SkipWithError("sherpa-onnx is missing (scripts/setup.sh)");
    return;
  }
  const OnDeviceTranscriptionInput input = recogniserInput();
  for (auto _ : state) {
    // Built and destroyed inside the loop, so the measured time includes the teardown.
    OfflineSpeechRecognizer recognizer(*api, input);
    benchmark::DoNotOptimize(&recognizer);
  }
}
BENCHMARK(BM_RecogniserLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RecogniserDecode20s(benchmark::State &state) {
  const sherpa::SherpaApi *api = speechApi();
  if (!api) {
    state.SkipWithError("sherpa-onnx is missing (scripts/setup.sh)");
    return;
  }
  const OnDeviceTranscriptionInput input = recogniserInput();
  // Built before the loop, so that loading the model stays out of the decode time.
  OfflineSpeechRecognizer recognizer(*api, input);
  PcmFileReader pcm(input.pcmPath);
  qsizetype words = 0;
  for (auto _ : state)
    words = recognizer.decodeChunk(pcm, {0, kMaxChunkSamples}).size();
  state.counters["words"] = double(words);
}
BENCHMARK(BM_RecogniserDecode20s)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tuvo
