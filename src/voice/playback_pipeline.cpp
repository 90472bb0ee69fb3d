/*
 * Plays a voice file by piping a decoding ffmpeg child into a second one that feeds the sound
 * server. A running child is never adjusted: pause, seek and speed changes store the position in
 * m_base and kill the pair, and startChildren() builds a new pair from m_base, m_path and m_speed.
 * Decoded bytes travel through this object's signal handlers, and the first of them starts the
 * stopwatch behind currentPosition(). watchSink() waits for both exits and reports the end, unless
 * endChildren() has already marked that pair as stopping.
 */
#include "voice/playback_pipeline.h"

#include "core/log.h"
#include "core/time/clock.h"
#include "voice/m4a_file.h"

#include <QFile>
#include <QPointer>

#include <qcoro/qcorosignal.h>

#include <optional>

namespace tuvo {

namespace {

// 48000 samples a second, 2 bytes each, for 0.4 s makes 38400 bytes.
constexpr qsizetype kTrailingSilence = 38400;  // 0.4 s at 48 kHz: the sink plays out its buffer
constexpr std::chrono::milliseconds kRestartDelay(120);
constexpr std::chrono::milliseconds kPositionInterval(250);

// Deletion waits for the event loop, because the last reference to a pair can go while one of its
// children is still emitting a signal.
void retire(std::unique_ptr<FfmpegProcess> child) {
  if (child) child.release()->deleteLater();
}

}  // namespace

// One decoder and sink pair. m_current and the watchSink() coroutine share ownership; the signal
// handlers hold weak references, so they do not keep a finished pair alive.
struct PlaybackPipeline::Processes {
  std::unique_ptr<FfmpegProcess> decoder;
  std::unique_ptr<FfmpegProcess> sink;
  // Empty until the first decoded bytes arrive, and again once the pair is being stopped.
  std::optional<Instant> stopwatchStart;
  bool stopping = false;

  ~Processes() {
    retire(std::move(decoder));
    retire(std::move(sink));
  }
};

PlaybackPipeline::PlaybackPipeline(FfmpegRunner &runner, Scheduler &scheduler, QObject *parent)
    : QObject(parent), m_runner(runner), m_scheduler(scheduler) {}

PlaybackPipeline::~PlaybackPipeline() {
  endChildren();
}

QStringList PlaybackPipeline::decoderArguments(qint64 base, const QString &file, double speed) {
  // Three decimals with trailing zeros trimmed down to one: 1.500 becomes "1.5" and 1.000 becomes
  // "1.0".
  QString tempo = QString::number(speed, 'f', 3);
  while (tempo.endsWith(QLatin1Char('0')) && !tempo.endsWith(QStringLiteral(".0"))) tempo.chop(1);
  // The start is given in seconds, so a base of 1500 ms becomes "1.500". Placed before -i, it
  // seeks in the input instead of decoding and discarding everything before it.
  return {QStringLiteral("-ss"),   QString::number(double(base) / 1000.0, 'f', 3),
          QStringLiteral("-i"),    file,
          QStringLiteral("-map"),  QStringLiteral("0:a:0"),
          QStringLiteral("-af"),   QStringLiteral("atempo=") + tempo,
          QStringLiteral("-ac"),   QStringLiteral("1"),
          QStringLiteral("-ar"),   QStringLiteral("48000"),
          QStringLiteral("-f"),    QStringLiteral("s16le"),
          QStringLiteral("pipe:1")};
}

QStringList PlaybackPipeline::sinkArguments() {
  return {QStringLiteral("-f"),
          QStringLiteral("s16le"),
          QStringLiteral("-ar"),
          QStringLiteral("48000"),
          QStringLiteral("-ac"),
          QStringLiteral("1"),
          QStringLiteral("-i"),
          QStringLiteral("pipe:0"),
          QStringLiteral("-f"),
          QStringLiteral("pulse"),
          QStringLiteral("-buffer_duration"),
          QStringLiteral("200"),
          QStringLiteral("-name"),
          QStringLiteral("Tuvo Notes"),
          QStringLiteral("Voice note")};
}

// Reads the whole file to find its length and starts no child. Path and duration change only once
// the length is known, so a failed load keeps the earlier ones, stopped at position 0.
QCoro::Task<qint64> PlaybackPipeline::load(QString file) {
  stop();
  if (!m_runner.findFfmpeg()) throw ProcessStartError(QStringLiteral("ffmpeg"), {}, QStringLiteral("not on PATH"), 0);
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) throw PlaybackFormatError("cannot open " + file.toStdString());
  const auto duration = readM4aDuration(in.readAll());
  if (!duration) throw PlaybackFormatError(file.toStdString() + ": no length in its header");
  m_path = file;
  m_duration = *duration;
  co_return *duration;
}

void PlaybackPipeline::unload() {
  stop();
  m_path.clear();
  m_duration = 0;
}

void PlaybackPipeline::stop() {
  m_playing = false;
  endChildren();
  m_base = 0;
}

void PlaybackPipeline::play() {
  if (m_playing || m_path.isEmpty()) return;
  m_playing = true;
  startChildren();
}

void PlaybackPipeline::pause() {
  if (!m_playing) return;
  // Must be read before endChildren(), which drops the stopwatch this position is computed from.
  m_base = currentPosition();
  m_playing = false;
  endChildren();
  Q_EMIT position(m_base);
}

void PlaybackPipeline::seek(qint64 to) {
  // Before a file is loaded the duration is 0, so every target becomes 0.
  m_base = std::clamp<qint64>(to, 0, m_duration);
  if (m_playing) {
    endChildren();
    // A burst of seeks restarts the children once, at the last position.
    m_restartTimer = m_scheduler.schedule(kRestartDelay, this, [this] { startChildren(); });
  }
  Q_EMIT position(m_base);
}

void PlaybackPipeline::setSpeed(double speed) {
  if (speed == m_speed) return;
  if (!m_playing) {
    m_speed = speed;
    return;
  }
  // The time played so far has to be converted at the old speed, so the base is fixed before
  // m_speed changes.
  m_base = currentPosition();
  endChildren();
  m_speed = speed;
  startChildren();
}

qint64 PlaybackPipeline::currentPosition() const {
  if (!m_current || !m_current->stopwatchStart) return m_base;
  // Elapsed time is scaled by the tempo: from a base of 10000 ms, 4000 ms at speed 1.5 gives 16000
  // ms. The result is capped at the duration, because the stopwatch also runs through the trailing
  // silence.
  const qint64 elapsedMs = (m_scheduler.clock().now().micros() - m_current->stopwatchStart->micros()) / 1000;
  return std::min(m_duration, m_base + qint64(double(elapsedMs) * m_speed));
}

void PlaybackPipeline::startChildren() {
  if (m_path.isEmpty() || !m_playing) return;
  // Also cancels a pending restart, so a seek followed by a speed change starts one pair, not two.
  endChildren();
  auto processes = std::make_shared<Processes>();
  m_current = processes;
  try {
    processes->decoder = m_runner.start(decoderArguments(m_base, m_path, m_speed));
    processes->sink = m_runner.start(sinkArguments());
  } catch (const ProcessStartError &error) {
    // The decoder may already be running when the sink fails to start, so it is killed here.
    processes->stopping = true;
    if (processes->decoder) killNow(*processes->decoder);
    if (m_current == processes) {
      m_current.reset();
      endPlayback(QStringLiteral("could not start ffmpeg: ") + QString::fromUtf8(error.what()));
    }
    return;
  }
  FfmpegProcess *decoder = processes->decoder.get();
  FfmpegProcess *sink = processes->sink.get();
  std::weak_ptr<Processes> weak = processes;
  connect(decoder, &FfmpegProcess::stdoutData, this, [this, weak, sink](const QByteArray &bytes) {
    const auto p = weak.lock();
    if (!p) return;
    // Counting starts with the first decoded audio, so the time the decoder needs to start does
    // not move the position.
    if (!p->stopwatchStart && !p->stopping) {
      p->stopwatchStart = m_scheduler.clock().now();
      m_positionTimer =
          m_scheduler.scheduleRepeating(kPositionInterval, this, [this] { Q_EMIT position(currentPosition()); });
    }
    sink->write(bytes);
  });
  connect(decoder, &FfmpegProcess::exited, this, [weak, sink] {
    const auto p = weak.lock();
    if (!p || p->stopping) return;
    // The silence goes in after the last decoded bytes; closing the input then lets the sink
    // finish and exit by itself, which watchSink() is waiting for.
    sink->write(QByteArray(kTrailingSilence, '\0'));
    sink->closeStdin();
  });
  watchSink(processes);
}

// Takes shared ownership so that both children outlive the waits, even after m_current has moved
// on.
QCoro::Task<void> PlaybackPipeline::watchSink(std::shared_ptr<Processes> processes) {
  QPointer<PlaybackPipeline> self(this);
  const auto sinkCode = co_await waitForExit(processes->sink.get());
  if (!self || !processes->sink) co_return;
  const int p = sinkCode.value_or(-1);
  // A failed sink no longer consumes audio, so the decoder is killed instead of being left to run
  // on.
  if (p != 0) killNow(*processes->decoder);
  const int d = (co_await waitForExit(processes->decoder.get())).value_or(-1);
  // A pair that was stopped or replaced meanwhile must not end the playback that followed it.
  if (!self || processes->stopping || m_current != processes) co_return;
  if (p != 0 || d != 0) {
    endPlayback(QStringLiteral("decoder exited %1 (%2), player exited %3 (%4)")
                    .arg(d)
                    .arg(processes->decoder->errorText())
                    .arg(p)
                    .arg(processes->sink->errorText()));
  } else {
    endPlayback({});
  }
}

void PlaybackPipeline::endChildren() {
  m_restartTimer.cancel();
  m_positionTimer.cancel();
  const auto processes = std::exchange(m_current, nullptr);
  if (!processes) return;
  // Set before the kills, so that the exits they cause neither write to the sink nor count as the
  // end of playback.
  processes->stopping = true;
  processes->stopwatchStart.reset();
  if (processes->decoder) killNow(*processes->decoder);
  if (processes->sink) killNow(*processes->sink);
}

// Failure and normal end take the same path: the position jumps to the duration and ended() is
// emitted. An empty message means a normal end.
void PlaybackPipeline::endPlayback(const QString &message) {
  if (!message.isEmpty()) logFailure(QStringLiteral("playback stopped: "), message);
  m_current.reset();
  m_positionTimer.cancel();
  m_playing = false;
  m_base = m_duration;
  Q_EMIT position(m_duration);
  Q_EMIT ended();
}

}  // namespace tuvo
