#pragma once

#include "voice/ffmpeg_process.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

namespace tuvo {

struct CaptureTiming {
  std::chrono::milliseconds firstAudio{5000};
  std::chrono::milliseconds encoderGrace{30000};
};

// Default PulseAudio microphone -> ffmpeg capture child -> (this object: level meter) ->
// ffmpeg encoder child -> recording file. Pausing stops only the capture, so one
// recording is one file however often it is paused. The voice recorder owns one.
//
// The encoder writes ADTS ("<target>.aac" beside the target) while recording: a stream
// cut off by a power loss or a killed encoder keeps every complete frame, where an M4A
// without its index (written only at the end) would be lost. `finish` wraps the frames
// into the M4A target.
class MicrophoneCapture : public QObject {
  Q_OBJECT
public:
  using Timing = CaptureTiming;

  explicit MicrophoneCapture(FfmpegRunner &runner, Timing timing = Timing(), QObject *parent = nullptr);
  ~MicrophoneCapture() override;

  QCoro::Task<bool> findMicrophone();
  // Completes when audio flows; throws when a child cannot start or no audio arrives in time.
  QCoro::Task<void> start(QString target);
  QCoro::Task<void> pause();
  QCoro::Task<void> resume();
  // The target path (the file exists only when some audio was encoded), or none when idle.
  QCoro::Task<std::optional<QString>> finish();
  QCoro::Task<std::optional<QString>> cancel() { return finish(); }
  // Finishes the encoder and closes both event streams.
  QCoro::Task<void> dispose();

  // The growing ADTS stream of a recording in progress.
  [[nodiscard]] static QString streamPathFor(const QString &target);
  // Whether a `-sources pulse` listing shows a usable microphone.
  [[nodiscard]] static bool microphoneInListing(const QString &listing);

  // The carry and meter, fed as the capture's output would be (exposed for tests).
  void feed(const QByteArray &chunk);

Q_SIGNALS:
  void level(double dbfs);  // one per 1600 samples
  void interruption(bool stopped);
  void captureSettled();  // first audio of a capture, or its exit before any

private:
  using Child = std::unique_ptr<FfmpegProcess>;

  QCoro::Task<void> startCapture();
  QCoro::Task<void> stopCapture();
  QCoro::Task<void> finishEncoder();
  void onCaptureData(FfmpegProcess *child, const QByteArray &bytes);
  void onCaptureExit(FfmpegProcess *child, int code);
  void onEncoderExit(FfmpegProcess *child, int code);
  static void retire(Child child);

  FfmpegRunner &m_runner;
  Timing m_timing;
  std::optional<QString> m_target;
  Child m_encoder;
  Child m_capture;
  bool m_captureHadAudio = false;
  std::optional<ProcessError> m_captureFailure;
  std::optional<char> m_carry;
  int m_peak = 0;
  int m_count = 0;
  bool m_closed = false;
};

}  // namespace tuvo
