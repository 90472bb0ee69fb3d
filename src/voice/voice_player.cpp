/*
 * Plays one recording at a time through one pipeline. open() asks the resolver for the file, loads
 * it and then subscribes to the pipeline, whose reports flow through onPosition() and onEnded() to
 * publish() and the observers. open() can be overtaken while it waits, so each run takes a new
 * generation number and a stale run leaves the state alone. Pausing or reaching the end starts a
 * timer that unloads an idle recording after 300 seconds.
 */
#include "voice/voice_player.h"

#include "core/log.h"
#include "voice/playback_pipeline.h"

#include <QPointer>

namespace tuvo {

namespace {
constexpr std::chrono::seconds kIdleUnload(300);
}

VoicePlayer::VoicePlayer(Resolver resolver, std::unique_ptr<PlaybackPipeline> pipeline, Scheduler &scheduler,
                         QObject *parent)
    : QObject(parent), m_resolver(std::move(resolver)), m_pipeline(std::move(pipeline)), m_scheduler(scheduler) {}

VoicePlayer::~VoicePlayer() {
  dispose();
}

void VoicePlayer::notify() {
  if (!m_disposed) Q_EMIT changed();
}

QCoro::Task<void> VoicePlayer::play(QString key, std::optional<qint64> position) {
  if (m_loadedKey == key) {
    m_idleTimer.cancel();
    if (position) {
      // A given position wins; without one, an ended recording starts over and a paused one goes
      // on where it stood.
      seek(*position);
    } else if (m_ended) {
      seek(0);
    }
    m_playing = true;
    notify();
    m_pipeline->play();
    co_return;
  }
  // Opening the same key again would make the running lookup stale and start it afresh.
  if (m_openingKey == key) co_return;
  co_await open(key, position, true);
}

QCoro::Task<void> VoicePlayer::open(QString key, std::optional<qint64> position, bool autoplay) {
  QPointer<VoicePlayer> self(this);
  const quint64 generation = ++m_generation;
  // The QPointer is tested first, because the player may be destroyed during a wait and its
  // members are then out of reach.
  auto current = [&] { return self && !m_disposed && generation == m_generation; };
  m_openingKey = key;
  m_failedKey.reset();
  m_failure.reset();
  unload();
  // unload() notifies progress listeners, and one of them may have opened another recording or
  // disposed of the player.
  if (!current()) co_return;
  notify();
  std::optional<QString> file;
  try {
    file = co_await m_resolver(key);
  } catch (const std::exception &error) {
    // Only a log entry: file stays empty, so a failed lookup ends as notDownloaded below.
    if (self) logFailure(QStringLiteral("could not find recording %1: ").arg(key), error);
  }
  if (!current()) co_return;
  m_openingKey.reset();
  if (!file) {
    m_failedKey = key;
    m_failure = VoicePlaybackFailure::notDownloaded;
    notify();
    co_return;
  }
  m_loadedKey = key;
  m_positionMs = 0;
  m_ended = false;
  notify();
  QString error;
  try {
    const qint64 length = co_await m_pipeline->load(*file);
    if (!current()) co_return;
    // The length has to be known before the seek, which clamps against it.
    m_duration = length;
    m_pipeline->setSpeed(m_speed);
    if (position) seek(*position);
  } catch (const std::exception &e) {
    error = QString::fromUtf8(e.what());
  }
  if (!current()) co_return;
  // Null means no error; an exception with an empty message still gives a string that is not null.
  if (!error.isNull()) {
    logFailure(QStringLiteral("could not open recording %1: ").arg(key), error);
    m_loadedKey.reset();
    m_failedKey = key;
    m_failure = VoicePlaybackFailure::unreadable;
    notify();
    co_return;
  }
  m_subscriptions.append(
      connect(m_pipeline.get(), &PlaybackPipeline::position, this, [this](qint64 at) { onPosition(at); }));
  m_subscriptions.append(connect(m_pipeline.get(), &PlaybackPipeline::ended, this, [this] { onEnded(); }));
  m_playing = autoplay;
  notify();
  if (autoplay) {
    m_pipeline->play();
  } else {
    startIdleTimer();
  }
}

void VoicePlayer::unload() {
  if (!m_loadedKey) return;
  for (const auto &c : std::as_const(m_subscriptions)) disconnect(c);
  m_subscriptions.clear();
  // value() does not create an entry, and none tells the views that the recording is no longer
  // loaded. This needs the key, so it comes before the reset.
  if (const auto p = m_progress.value(*m_loadedKey)) p->set(std::nullopt);
  m_loadedKey.reset();
  m_playing = false;
  m_ended = false;
  m_positionMs = 0;
  m_duration.reset();
  m_position.set(0);
  m_pipeline->unload();
}

void VoicePlayer::pause() {
  if (m_openingKey) {
    // Pausing during the lookup cancels it: the waiting open() finds its number stale and stops.
    ++m_generation;
    m_openingKey.reset();
    notify();
    return;
  }
  if (!m_playing) return;
  m_playing = false;
  notify();
  m_pipeline->pause();
  startIdleTimer();
}

void VoicePlayer::seek(qint64 position) {
  if (!m_loadedKey) return;
  m_ended = false;
  // Without a known length the position is its own upper limit. For a length of 8000, 9000 becomes
  // 8000; -5 becomes 0 either way.
  m_positionMs = std::clamp<qint64>(position, 0, m_duration.value_or(position < 0 ? 0 : position));
  publish();
  m_pipeline->seek(m_positionMs);
  notify();
}

void VoicePlayer::setSpeed(double speed) {
  // Kept even with nothing loaded, since open() applies it to the next recording.
  m_speed = speed;
  notify();
  if (m_loadedKey) m_pipeline->setSpeed(speed);
}

void VoicePlayer::setSkipPauses(bool on) {
  m_skipPauses = on;
  notify();
}

void VoicePlayer::setPauses(const QString &key, QList<PauseStretch> stretches) {
  m_pauses.insert(key, std::move(stretches));
}

void VoicePlayer::reload(const QString &key) {
  if (m_loadedKey != key) return;
  m_idleTimer.cancel();
  // Read before open() unloads, which resets both the position and the playing flag.
  const qint64 at = m_ended ? 0 : m_positionMs;
  open(key, at, m_playing);
}

ObservableValue<std::optional<double>> &VoicePlayer::progressOf(const QString &key) {
  auto &slot = m_progress[key];
  if (!slot) slot = std::make_shared<ObservableValue<std::optional<double>>>();
  return *slot;
}

void VoicePlayer::publish() {
  if (m_loadedKey) {
    const qint64 d = m_duration.value_or(0);
    // An unknown or zero length counts as no progress, which also avoids dividing by zero.
    progressOf(*m_loadedKey).set(d < 1 ? 0.0 : std::clamp(double(m_positionMs) / double(d), 0.0, 1.0));
  }
  m_position.set(m_positionMs);
}

void VoicePlayer::onPosition(qint64 position) {
  if (m_disposed) return;
  if (m_skipPauses && m_playing && m_loadedKey) {
    for (const auto &stretch : m_pauses.value(*m_loadedKey)) {
      // The end is exclusive, so the position sought to does not match the same stretch again.
      if (stretch.start <= position && position < stretch.end) {
        seek(stretch.end);
        return;
      }
    }
  }
  m_positionMs = position;
  publish();
}

void VoicePlayer::onEnded() {
  if (m_disposed) return;
  m_playing = false;
  m_ended = true;
  // The last report may fall short of the end; this brings the progress to exactly 1 for a length
  // above zero.
  if (m_duration) m_positionMs = *m_duration;
  publish();
  notify();
  startIdleTimer();
}

void VoicePlayer::startIdleTimer() {
  m_idleTimer = m_scheduler.schedule(kIdleUnload, this, [this] {
    if (m_playing) return;
    unload();
    m_pipeline->unload();
    notify();
  });
}

void VoicePlayer::dispose() {
  if (m_disposed) return;
  m_disposed = true;
  m_idleTimer.cancel();
  for (const auto &c : std::as_const(m_subscriptions)) disconnect(c);
  m_subscriptions.clear();
  m_pipeline->unload();
  for (const auto &p : std::as_const(m_progress)) p->dispose();
  m_progress.clear();
  m_position.dispose();
}

}  // namespace tuvo
