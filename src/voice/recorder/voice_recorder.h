#pragma once

#include "core/observable.h"
#include "core/time/instant.h"
#include "core/time/scheduler.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tuvo {

class AudioDecoder;
class MicrophoneCapture;

// The capture as the recorder drives it; `MicrophoneCapture` in the application.
class RecorderCapture : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;
  virtual QCoro::Task<bool> findMicrophone() = 0;
  // Throws when the capture cannot start.
  virtual QCoro::Task<void> start(QString target) = 0;
  virtual QCoro::Task<void> pause() = 0;
  virtual QCoro::Task<void> resume() = 0;
  // The path of the finished file (it exists only when audio was encoded).
  virtual QCoro::Task<std::optional<QString>> finish() = 0;
  virtual QCoro::Task<void> dispose() = 0;

Q_SIGNALS:
  void level(double dbfs);
  void interruption(bool stopped);
};

// The application's capture: the microphone through ffmpeg.
class MicrophoneRecorderCapture final : public RecorderCapture {
  Q_OBJECT
public:
  explicit MicrophoneRecorderCapture(std::unique_ptr<MicrophoneCapture> capture, QObject *parent = nullptr);
  ~MicrophoneRecorderCapture() override;
  QCoro::Task<bool> findMicrophone() override;
  QCoro::Task<void> start(QString target) override;
  QCoro::Task<void> pause() override;
  QCoro::Task<void> resume() override;
  QCoro::Task<std::optional<QString>> finish() override;
  QCoro::Task<void> dispose() override;

private:
  std::unique_ptr<MicrophoneCapture> m_capture;
};

struct RecorderState {
  QString noteId;
  std::chrono::seconds elapsed{0};
  double level = 0;
  qint64 levelTick = 0;
  bool paused = false;
  bool interrupted = false;
  bool saving = false;
  bool starting = false;
  bool silent = false;
  friend bool operator==(const RecorderState &, const RecorderState &) = default;
};

struct FinishedRecording {
  QString file;
  std::chrono::milliseconds duration{0};
  QByteArray peaks;  // 100 bytes
};

// Wall-clock time that can be paused.
class RecordingClock {
public:
  explicit RecordingClock(const Clock &clock) : m_clock(&clock) {}
  void pause();
  void resume();
  [[nodiscard]] std::chrono::microseconds elapsed() const;

private:
  const Clock *m_clock;
  std::chrono::microseconds m_accumulated{0};
  std::optional<Instant> m_resumedAt;
};

// The meter value of a level: -45 dBFS and below show as 0, 0 dBFS as 1.
[[nodiscard]] double meterValue(double dbfs);
// The waveform of a recording: 100 buckets of levels, each its loudest level as 0..255.
[[nodiscard]] QByteArray recordingPeaks(const QList<double> &levels);
// The loudest sample of each 1600-sample block of s16le PCM as dBFS (-160 for silence).
[[nodiscard]] QList<double> blockLevels(QByteArrayView pcm);

struct VoiceRecorderOptions {
  // Recordings in progress and their markers; the private voice folder in the application.
  QString folder;
  Scheduler *scheduler = nullptr;  // the Qt scheduler when null
  // Decodes recovered recordings to draw their waveform; zero peaks without one.
  AudioDecoder *decoder = nullptr;
};

// Records one voice note at a time into a note, marks it on disk while it runs so that a
// recording cut off by a crash is delivered at the next start, and sweeps stray files.
class VoiceRecorder : public Observable {
  Q_OBJECT
public:
  static constexpr std::chrono::seconds kLimit{1800};
  static constexpr double kHeardDbfs = -80;
  static constexpr std::chrono::hours kStrayAge{1};

  // Plain callables that hand over to a coroutine: GCC 12 loses the arguments of coroutine
  // lambdas called through std::function.
  using FinishedCallback = std::function<QCoro::Task<void>(FinishedRecording, QString noteId)>;
  using FlushCallback = std::function<QCoro::Task<void>()>;

  VoiceRecorder(RecorderCapture &capture, VoiceRecorderOptions options, QObject *parent = nullptr);
  ~VoiceRecorder() override;

  [[nodiscard]] const std::optional<RecorderState> &state() const { return m_state; }
  void setOnFinished(FinishedCallback callback) { m_onFinished = std::move(callback); }
  void setOnFlush(FlushCallback callback) { m_onFlush = std::move(callback); }

  QCoro::Task<bool> hasMicrophone();
  QCoro::Task<bool> start(QString noteId);
  QCoro::Task<void> pause();
  QCoro::Task<void> resume();
  // True only when discardIfSilent was asked and the recording was dropped as silent.
  // Concurrent calls share one delivery.
  QCoro::Task<bool> finishPending(bool discardIfSilent = false);
  QCoro::Task<void> cancel();
  // Levels were measured and none was above -80 dBFS.
  [[nodiscard]] bool noAudioHeard() const;
  QCoro::Task<void> recoverUnfinished();
  // Deletes unmarked recordings older than an hour; waits until recovery has run once.
  QCoro::Task<void> sweepStrayRecordings();
  void dispose();

  // The marker of a recording: the path with its extension replaced by "json".
  [[nodiscard]] static QString markerPathFor(const QString &recording);
  [[nodiscard]] const QString &folder() const { return m_folder; }

private:
  struct Pending;

  void setState(std::optional<RecorderState> state);
  void onLevel(double dbfs);
  void onInterruption(bool stopped);
  void onTick();
  void stopTimers();
  static QCoro::Task<void> runPending(VoiceRecorder *recorder, QPointer<VoiceRecorder> alive,
                                     std::shared_ptr<Pending> pending, bool discardIfSilent);
  QCoro::Task<bool> deliver(bool discardIfSilent);
  QCoro::Task<std::optional<FinishedRecording>> stop(bool discardIfSilent);
  void writeMarker(const QString &recording, const QString &noteId);
  QCoro::Task<bool> recoverOne(QString marker);
  QCoro::Task<QByteArray> peaksOfRecording(QString recording);
  [[nodiscard]] QString newRecordingPath() const;

  RecorderCapture &m_capture;
  QString m_folder;
  Scheduler *m_scheduler;
  AudioDecoder *m_decoder;
  std::optional<RecorderState> m_state;
  std::optional<QString> m_path;
  std::unique_ptr<RecordingClock> m_clock;
  TimerHandle m_ticker;
  QList<QMetaObject::Connection> m_subscriptions;
  QList<double> m_levels;
  bool m_heard = false;
  bool m_userPaused = false;
  bool m_disposed = false;
  bool m_recovered = false;
  std::shared_ptr<Pending> m_pending;
  FinishedCallback m_onFinished;
  FlushCallback m_onFlush;
};

}  // namespace tuvo
