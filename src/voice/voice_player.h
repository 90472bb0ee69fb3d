/*
 * Declares the player and the observable values it feeds to the views. State changes such as
 * opening, pausing or seeking are announced by the changed signal, while ordinary position reports
 * from the pipeline travel only through the observables. A view can thus follow the progress of
 * one recording without hearing about the rest.
 */
#pragma once

#include "core/time/scheduler.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace tuvo {

class PlaybackPipeline;

enum class VoicePlaybackFailure { notDownloaded, unreadable };

// An observable value of the views: a recording's progress 0..1 or the playing position.
template <typename T>
class ObservableValue {
public:
  using Listener = std::function<void(const T &)>;
  [[nodiscard]] const T &value() const { return m_value; }
  void set(T value) {
    // An equal value is not announced, so T needs a comparison as well as a default value.
    if (value == m_value) return;
    m_value = std::move(value);
    // Views come and go with the notes opened: a gone view's listener goes with it.
    m_listeners.removeIf([](const Entry &e) { return e.bound && !e.context; });
    // The loop runs over a copy, because a listener may add listeners or call dispose() meanwhile.
    // One added during the round is first called at the next change.
    const QList<Entry> listeners = m_listeners;
    for (const Entry &e : listeners) {
      // Tested again for each entry, since an earlier listener in this round may have destroyed
      // the context.
      if (!e.bound || e.context) e.listener(m_value);
    }
  }
  // Stays until dispose(), so whatever the listener captures has to live as long.
  void listen(Listener listener) { m_listeners.append({std::move(listener), nullptr, false}); }
  // Heard only while `context` lives.
  void listen(QObject *context, Listener listener) { m_listeners.append({std::move(listener), context, true}); }
  void dispose() { m_listeners.clear(); }

private:
  struct Entry {
    Listener listener;
    QPointer<QObject> context;
    // Tells a listener that had no context from one whose context is gone; the pointer is null in
    // both cases.
    bool bound = false;
  };
  T m_value{};
  QList<Entry> m_listeners;
};

// Covers start up to but not including end, so a stretch with equal ends matches nothing.
struct PauseStretch {
  qint64 start = 0;  // ms
  qint64 end = 0;
};

// The one player of the application, made by the app root on first use and driven by the
// voice note tiles and the player bar. Every change emits `changed`.
class VoicePlayer : public QObject {
  Q_OBJECT
public:
  using Resolver = std::function<QCoro::Task<std::optional<QString>>(QString key)>;

  VoicePlayer(Resolver resolver, std::unique_ptr<PlaybackPipeline> pipeline, Scheduler &scheduler,
              QObject *parent = nullptr);
  // Defined in the source file, where PlaybackPipeline is complete, as deleting it through the
  // unique_ptr requires.
  ~VoicePlayer() override;

  QCoro::Task<void> play(QString key, std::optional<qint64> position = std::nullopt);
  QCoro::Task<void> open(QString key, std::optional<qint64> position, bool autoplay);
  void pause();
  void seek(qint64 position);
  void setSpeed(double speed);
  void setSkipPauses(bool on);
  void setPauses(const QString &key, QList<PauseStretch> stretches);
  void reload(const QString &key);
  // Creates the value on first request, so a view can listen before the recording is ever played.
  ObservableValue<std::optional<double>> &progressOf(const QString &key);
  ObservableValue<qint64> &observablePosition() { return m_position; }
  void dispose();

  [[nodiscard]] const std::optional<QString> &loadedKey() const { return m_loadedKey; }
  [[nodiscard]] const std::optional<QString> &openingKey() const { return m_openingKey; }
  [[nodiscard]] const std::optional<QString> &failedKey() const { return m_failedKey; }
  [[nodiscard]] std::optional<VoicePlaybackFailure> failure() const { return m_failure; }
  [[nodiscard]] bool playing() const { return m_playing; }
  [[nodiscard]] bool ended() const { return m_ended; }
  [[nodiscard]] qint64 position() const { return m_positionMs; }
  [[nodiscard]] std::optional<qint64> duration() const { return m_duration; }
  [[nodiscard]] double speed() const { return m_speed; }
  [[nodiscard]] bool skipPauses() const { return m_skipPauses; }
  [[nodiscard]] PlaybackPipeline &pipeline() { return *m_pipeline; }

Q_SIGNALS:
  void changed();

private:
  void notify();
  void unload();
  void publish();
  void onPosition(qint64 position);
  void onEnded();
  void startIdleTimer();

  Resolver m_resolver;
  std::unique_ptr<PlaybackPipeline> m_pipeline;
  Scheduler &m_scheduler;
  // Set once the file is found, before the pipeline has loaded it; m_duration stays empty until
  // loading succeeds.
  std::optional<QString> m_loadedKey;
  // Covers only the lookup of the file and is cleared before loading begins.
  std::optional<QString> m_openingKey;
  std::optional<QString> m_failedKey;
  // Set and cleared together with m_failedKey.
  std::optional<VoicePlaybackFailure> m_failure;
  bool m_playing = false;
  bool m_ended = false;
  qint64 m_positionMs = 0;
  std::optional<qint64> m_duration;
  double m_speed = 1.0;
  bool m_skipPauses = false;
  QHash<QString, QList<PauseStretch>> m_pauses;
  // Raised by each open() and by a pause during the lookup; a waiting open() compares its own
  // number with it.
  quint64 m_generation = 0;
  bool m_disposed = false;
  // Entries survive unloading, so a reference from progressOf() holds until dispose() clears the
  // table.
  QHash<QString, std::shared_ptr<ObservableValue<std::optional<double>>>> m_progress;
  ObservableValue<qint64> m_position;
  QList<QMetaObject::Connection> m_subscriptions;
  TimerHandle m_idleTimer;
};

}  // namespace tuvo
