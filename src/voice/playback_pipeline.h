#pragma once

#include "core/time/instant.h"
#include "core/time/scheduler.h"
#include "voice/ffmpeg_process.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <stdexcept>

namespace tuvo {

// A file whose header gives no length.
class PlaybackFormatError : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Plays one file through two ffmpeg children: a decoder from a start position at a tempo
// into 48 kHz PCM, and a sink into PulseAudio. Pause, seek and speed changes replace the
// children; the position between restarts comes from a stopwatch. Positions in ms.
class PlaybackPipeline : public QObject {
  Q_OBJECT
public:
  PlaybackPipeline(FfmpegRunner &runner, Scheduler &scheduler, QObject *parent = nullptr);
  ~PlaybackPipeline() override;

  // The duration; throws ProcessStartError (no ffmpeg) or PlaybackFormatError.
  QCoro::Task<qint64> load(QString file);
  void unload();
  void play();
  void pause();
  void seek(qint64 position);
  void setSpeed(double speed);
  [[nodiscard]] qint64 currentPosition() const;
  [[nodiscard]] bool playing() const { return m_playing; }
  [[nodiscard]] double speed() const { return m_speed; }
  [[nodiscard]] qint64 duration() const { return m_duration; }

  [[nodiscard]] static QStringList decoderArguments(qint64 base, const QString &file, double speed);
  [[nodiscard]] static QStringList sinkArguments();

Q_SIGNALS:
  void position(qint64 position);
  void ended();

private:
  struct Processes;

  void stop();
  void startChildren();
  void endChildren();
  void endPlayback(const QString &message);
  QCoro::Task<void> watchSink(std::shared_ptr<Processes> processes);

  FfmpegRunner &m_runner;
  Scheduler &m_scheduler;
  QString m_path;
  qint64 m_duration = 0;
  double m_speed = 1.0;
  bool m_playing = false;
  qint64 m_base = 0;
  std::shared_ptr<Processes> m_current;
  TimerHandle m_positionTimer;
  TimerHandle m_restartTimer;
};

}  // namespace tuvo
