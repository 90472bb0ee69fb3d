/*
 * Runs the application's life around its stores, from start to shutdown. init() connects the
 * settings, shell and platform signals and prepares the notes and calculator; two frame steps
 * later deferredStart() restores the session and arms the delayed jobs. Lifecycle changes then arm
 * those jobs again on resume, or flush the notes on the way to the background. Asynchronous
 * answers check a weak pointer to m_alive, and mostly m_disposed too, because dispose() can run
 * while they are still pending. Services are optional pointers, tested before use.
 */
#include "app/app_root.h"

#include "account/session/keyring_warning.h"
#include "app/desktop_shell.h"
#include "app/onboarding.h"
#include "app/stored_exchange_rates.h"
#include "app/update_checker.h"
#include "calc/text/calc_number_words.h"
#include "core/log.h"
#include "core/test_mode.h"
#include "core/time/clock.h"
#include "voice/voice_settings.h"
#include "model/note_store.h"
#include "platform/platform_channels.h"
#include "settings/app_settings.h"
#include "settings/window_placement.h"
#include "store/json_file_store.h"
#include "kit/theme/night_schedule.h"

#include <QCoreApplication>
#include <QtConcurrent/QtConcurrentRun>
#include <QGuiApplication>
#include <QPromise>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// 24 hours less one microsecond: a run exactly 24 hours ago is due again.
constexpr std::chrono::microseconds kDailyDue{86'399'999'999};

LifecycleState lifecycleOf(Qt::ApplicationState state) {
  switch (state) {
    case Qt::ApplicationActive: return LifecycleState::resumed;
    case Qt::ApplicationInactive: return LifecycleState::inactive;
    case Qt::ApplicationHidden: return LifecycleState::hidden;
    case Qt::ApplicationSuspended: return LifecycleState::paused;
  }
  // Reached only for a value outside the cases above. Inactive is the mildest answer: it flushes
  // the notes but stops nothing.
  return LifecycleState::inactive;
}

QFuture<void> readyVoid() { return QtFuture::makeReadyFuture(); }

// The calculator reads its number system and zone from the app settings.
class SettingsCalcSource final : public CalcSettingsSource {
public:
  explicit SettingsCalcSource(AppSettings &settings) : m_settings(settings) {
    // Passes on any settings change, not only one of grouping or zone, so listeners may be told
    // when neither value differs.
    connect(&settings, &Observable::changed, this, &Observable::changed);
  }
  [[nodiscard]] DigitGrouping digitGrouping() const override { return m_settings.digitGrouping(); }
  [[nodiscard]] std::optional<QString> timeZone() const override { return m_settings.timeZone(); }

private:
  AppSettings &m_settings;
};

}  // namespace

// The scheduler and the harness flag read m_options, not the moved-from parameter, so m_options
// has to be declared before both of them in the class.
AppRoot::AppRoot(RootView view, RootServices services, AppRootOptions options, QObject *parent)
    : QObject(parent),
      m_view(view),
      m_services(services),
      m_options(std::move(options)),
      m_scheduler(m_options.scheduler ? *m_options.scheduler : QtScheduler::instance()),
      m_testHarness(m_options.testHarness.value_or(isTestMode())) {}

AppRoot::~AppRoot() {
  dispose();
}

// Time comes from the scheduler's own clock, so an injected scheduler controls both when jobs fire
// and what time they see.
Instant AppRoot::now() const { return m_scheduler.clock().now(); }

bool AppRoot::isArmed(Timer timer) const {
  switch (timer) {
    case Timer::rates: return m_ratesTimer.isActive();
    case Timer::queue: return m_queueTimer.isActive();
    case Timer::update: return m_updateTimer.isActive();
    case Timer::straySweep: return m_straySweepTimer.isActive();
    case Timer::daily: return m_dailyTimer.isActive();
    case Timer::minute: return m_minuteTimer.isActive();
  }
  return false;
}

// Runs once, and not after dispose(). Glass and night state are each applied by a direct call as
// well as connected, because the signals report only later changes.
void AppRoot::init() {
  if (m_inited || m_disposed) return;
  m_inited = true;
  // The Hidden Notes lock, the voice, summary and transcription services, the assistant and
  // the recaps are built by their own subsystems and reach the root through RootServices.
  if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
    m_connections << connect(app, &QGuiApplication::applicationStateChanged, this,
                             [this](Qt::ApplicationState state) { onLifecycleChange(lifecycleOf(state)); });
  }
  AppSettings &settings = m_view.settings;
  m_connections << connect(&settings.glass(), &SettingsValueBase::changed, this, &AppRoot::applyGlass);
  m_connections << connect(&settings.transparencyAmount(), &SettingsValueBase::changed, this, &AppRoot::applyGlass);
  applyGlass();
  m_connections << connect(&settings.nightTheme(), &SettingsValueBase::changed, this, &AppRoot::minuteTick);
  minuteTick();
  startContrast();
  if (m_view.shell) {
    // Both hooks capture the root directly, so the shell must not call them once the root is gone.
    m_view.shell->setSaveBeforeQuit([this] { return flushBeforeQuit(); });
    m_view.shell->setStopRecording([this] { return m_services.recorder ? m_services.recorder->finishPending() : readyVoid(); });
  }
  onStoresLoaded();
}

// Listens for changes and also asks for the present value, since the signal alone would not tell
// the state at start. Either path emits shellChanged() only when the value differs; no answer
// counts as normal contrast.
void AppRoot::startContrast() {
  PlatformChannels *channels = m_options.channels;
  if (!channels) return;
  m_connections << connect(channels, &PlatformChannels::contrastChanged, this, [this](bool increased) {
    if (increased == m_systemContrast) return;
    m_systemContrast = increased;
    emit shellChanged();
  });
  const std::weak_ptr<bool> alive = m_alive;
  channels->increaseContrast()
      .then(this,
            [this, alive](std::optional<bool> answer) {
              if (alive.expired() || m_disposed) return;
              const bool increased = answer.value_or(false);
              if (increased == m_systemContrast) return;
              m_systemContrast = increased;
              emit shellChanged();
            })
      .onFailed(this, [] {});
}

void AppRoot::onStoresLoaded() {
  if (m_storesLoaded || m_disposed) return;
  NoteStore &notes = m_view.notes;
  m_startNoteId = Onboarding(m_view.settingsFile).createWelcomeNote(notes);
  // Captured text wins over the welcome note: both notes may be created, but the one to open is
  // the captured one.
  if (!m_options.capturedText.isEmpty()) m_startNoteId = notes.createNote(m_options.capturedText)->id;
  // Only to forget a default note that no longer exists.
  (void)m_view.settings.noteToOpen([&notes](const QString &id) {
    const std::optional<Note> note = notes.findNote(id);
    return note && note->isLive() && !notes.isErased(id);
  });
  m_view.rates.load();
  if (m_view.voiceSettings) m_view.voiceSettings->load();
  m_calcSettings = std::make_unique<SettingsCalcSource>(m_view.settings);
  // The environment works on the rates and on m_calcSettings by reference, so both are ready
  // before it is built.
  m_calc = std::make_unique<CalcEnvironment>(m_view.rates, *m_calcSettings,
                                             [this] { return now(); });
  // startTimers() does nothing until this is set, so a resume that came earlier could not start
  // jobs on unprepared stores.
  m_storesLoaded = true;
  if (m_services.voice) m_services.voice->resumePendingNoiseRemovals();
  // The second step is requested from inside the first, so deferredStart() comes no sooner than
  // the second turn and the first window content need not wait for it.
  afterFrame([this] { afterFrame([this] { deferredStart(); }); });
}

void AppRoot::afterFrame(std::function<void()> step) {
  const std::weak_ptr<bool> alive = m_alive;
  // The guard is wrapped around the step before it is handed out, so a step held by an outside
  // frame callback does nothing after dispose().
  auto guarded = [this, alive, step = std::move(step)] {
    if (alive.expired() || m_disposed) return;
    step();
  };
  if (m_options.afterFrame) {
    m_options.afterFrame(std::move(guarded));
    return;
  }
  m_frames.push_back(m_scheduler.schedule(std::chrono::milliseconds(0), this, std::move(guarded)));
}

void AppRoot::deferredStart() {
  if (m_started || m_disposed) return;
  // Both frame steps have fired by now, so their handles are no longer needed.
  m_frames.clear();
  m_view.updates.load();
  // The keyring check never fails outward; a missing answer counts as present.
  auto restoreSession = [this] {
    if (m_services.session) m_services.session->restore();
  };
  if (PlatformChannels *channels = m_options.channels) {
    const std::weak_ptr<bool> alive = m_alive;
    // The session is restored only after the keyring has answered, so a warning comes first. A
    // failed check restores it too; otherwise one platform error would leave the user without a
    // session.
    channels->hasKeyring()
        .then(this,
              [alive, restoreSession](std::optional<bool> present) {
                if (!present.value_or(true)) KeyringWarning::instance().warnKeyringMissing();
                if (!alive.expired()) restoreSession();
              })
        .onFailed(this, [alive, restoreSession] {
          if (!alive.expired()) restoreSession();
        });
  } else {
    restoreSession();
  }
  if (!m_testHarness && m_services.recorder) m_services.recorder->recoverUnfinished();
  startTimers();
  // Pure and slow to compile: ready off this thread before a calculation line asks.
  (void)QtConcurrent::run(prepareNumberWords);
  m_started = true;
  // Does not wait for the keyring answer, so the session may still be unrestored when listeners
  // hear this.
  emit startedUp();
}

// Called at the deferred start and again on each resume, which schedules the short-delay jobs
// anew. A test harness gets none of them.
void AppRoot::startTimers() {
  if (!m_storesLoaded || m_testHarness || m_disposed) return;
  m_ratesTimer = m_scheduler.schedule(kRatesDelay, this, [this] {
    if (m_services.refreshers) m_services.refreshers->refreshRatesIfDue();
  });
  m_queueTimer = m_scheduler.schedule(kQueueDelay, this, [this] {
    if (m_services.voice) m_services.voice->loadAndPumpQueue();
  });
  m_straySweepTimer = m_scheduler.schedule(kStraySweepDelay, this, [this] {
    if (m_services.voice) m_services.voice->sweepStrayRecordings();
  });
  // Resuming 3 hours after the last daily run leaves the timer set by dailyJob() in place;
  // resuming 25 hours after it, for example after sleep, schedules a run after the short delay.
  if (!m_lastDailyRun || now() - *m_lastDailyRun > kDailyDue) {
    m_dailyTimer = m_scheduler.schedule(kDailyDelay, this, [this] { (void)dailyJob(); });
  }
  m_updateTimer = m_scheduler.schedule(kUpdateDelay, this, [this] {
    if (m_services.refreshers) m_services.refreshers->startUpdateCheck();
  });
}

void AppRoot::minuteTick() {
  if (m_disposed) return;
  // This runs from its own timer, from a setting change and on resume. Cancelling first keeps a
  // single chain of minute timers.
  m_minuteTimer.cancel();
  const NightThemeSchedule schedule = m_view.settings.nightTheme().value();
  const Instant at = now();
  const bool active = isNightActiveAt(schedule, at, m_options.zone);
  if (active != m_nightNow) {
    m_nightNow = active;
    emit shellChanged();
  }
  // Tested after the comparison, so switching the schedule off still announces the end of night.
  // No timer is left then; a setting change or a resume starts the next look.
  if (!schedule.enabled) return;
  // Rounded up so that the timer does not fire just before the minute: 29.9995 s becomes 30,000
  // ms, where rounding down would wake half a millisecond early and see the old minute.
  const auto delay = std::chrono::ceil<std::chrono::milliseconds>(untilNextMinute(at, m_options.zone));
  m_minuteTimer = m_scheduler.schedule(delay, this, [this] { minuteTick(); });
}

// The effects grow with the distance from the foreground: inactive only flushes, hidden also drops
// the toast and releases held removals, and paused or detached stops the engine and unloads the
// summary model as well.
void AppRoot::onLifecycleChange(LifecycleState state) {
  if (m_disposed) return;
  RootSyncEngine *engine = m_services.session ? m_services.session->syncEngine() : nullptr;
  if (state == LifecycleState::resumed) {
    startTimers();
    minuteTick();
    if (engine) {
      engine->wake();
      (void)engine->start();
    }
    emit lifecycleChanged(state);
    return;
  }
  if (state != LifecycleState::inactive) {
    if (m_services.toasts) m_services.toasts->hideToastIfShown();
    // Comes before flushState(), so that what the removals change can still be part of that flush.
    if (m_services.session) m_services.session->flushHeldRemovals();
  }
  if (state == LifecycleState::paused || state == LifecycleState::detached) {
    if (engine) engine->stop();
    if (m_services.voice) m_services.voice->unloadSummaryModel();
  }
  (void)flushState();
  emit lifecycleChanged(state);
}

// Saves in three steps: the settings file, the engine's pending changes, then the file again for
// what the engine changed in it. A failed first write answers false without asking the engine. If
// the root is disposed during the first write, that write's result is the answer; if during the
// engine's step, the answer is false.
QFuture<bool> AppRoot::flushState() {
  auto promise = std::make_shared<QPromise<bool>>();
  promise->start();
  auto finish = [promise](bool ok) {
    promise->addResult(ok);
    promise->finish();
  };
  QFuture<bool> result = promise->future();
  const std::weak_ptr<bool> alive = m_alive;
  JsonFileStore &store = m_view.settingsFile;
  store.flush().then(this, [this, alive, finish](bool first) {
    if (!first || alive.expired()) return finish(first);
    RootSyncEngine *engine = m_services.session ? m_services.session->syncEngine() : nullptr;
    QFuture<void> pending = engine ? engine->flushPending() : readyVoid();
    pending
        .then(this,
              [this, alive, finish] {
                if (alive.expired()) return finish(false);
                m_view.settingsFile.flush().then(this, [finish](bool second) { finish(second); });
              })
        .onFailed(this, [finish](const std::exception &e) {
          logFailure(u"could not flush sync changes: "_s, e);
          finish(false);
        })
        .onFailed(this, [finish] { finish(false); });
  });
  return result;
}

// Finishes the recording first, so that what it adds to the notes is included in the flush. The
// answer is that of flushState(), or false when the root was disposed meanwhile.
QFuture<bool> AppRoot::flushBeforeQuit() {
  auto promise = std::make_shared<QPromise<bool>>();
  promise->start();
  auto finish = [promise](bool ok) {
    promise->addResult(ok);
    promise->finish();
  };
  QFuture<bool> result = promise->future();
  QFuture<void> recording = m_services.recorder ? m_services.recorder->finishPending() : readyVoid();
  const std::weak_ptr<bool> alive = m_alive;
  auto flush = [this, alive, finish] {
    if (alive.expired()) return finish(false);
    flushState().then(this, [finish](bool ok) { finish(ok); });
  };
  recording.then(this, flush).onFailed(this, [flush](const std::exception &e) {
    // A recording that could not be finished must not keep the notes from being saved.
    logFailure(u"could not finish the recording before quit: "_s, e);
    flush();
  });
  return result;
}

QFuture<void> AppRoot::dailyJob() {
  if (m_disposed) return readyVoid();
  // Stamped before the work starts, so a resume during a long sync does not count the job as due
  // again.
  m_lastDailyRun = now();
  m_dailyTimer = m_scheduler.schedule(kDailyPeriod, this, [this] { (void)dailyJob(); });
  const std::weak_ptr<bool> alive = m_alive;
  auto purge = [this, alive] {
    if (alive.expired() || m_disposed) return;
    // Files are swept only when notes were really removed, and the returned future does not wait
    // for that sweep.
    if (m_view.notes.purgeExpiredTrash() != 0) (void)sweepUnusedFiles();
  };
  RootSyncEngine *engine = m_services.session ? m_services.session->syncEngine() : nullptr;
  if (!engine) {
    purge();
    return readyVoid();
  }
  // Marks which success counts: for a pass begun at 09:00, a last success at 08:50 skips the purge
  // until the next run, while one at 09:01 allows it.
  const Instant passStart = now();
  auto afterPass = [this, alive, passStart, purge] {
    if (alive.expired() || m_disposed) return;
    // Asked for again because the session may have changed during the pass; without an engine
    // there is no success to read and nothing is purged.
    RootSyncEngine *current = m_services.session ? m_services.session->syncEngine() : nullptr;
    const std::optional<Instant> last = current ? current->lastSuccessfulSync() : std::nullopt;
    // Only a pass that succeeded tells that the trash here is what the other devices have.
    if (!last || *last < passStart) return;
    purge();
  };
  return engine->start().then(this, afterPass).onFailed(this, [](const std::exception &e) {
    logFailure(u"could not sync before the daily clean-up: "_s, e);
  });
}

QFuture<int> AppRoot::sweepUnusedFiles() {
  // Before the notes are loaded the set of hashes to keep would be incomplete, and files still in
  // use would look unused.
  if (!m_view.notes.isLoaded() || !m_services.files) return QtFuture::makeReadyFuture(0);
  const QSet<QString> keep = referencedHashes(m_view.notes);
  RootFileSweeper *files = m_services.files;
  auto promise = std::make_shared<QPromise<int>>();
  promise->start();
  QFuture<int> result = promise->future();
  // Answers 0 even when the first sweep succeeded: with 3 blobs removed and the copies failing,
  // the caller gets 0, not 3.
  auto fail = [promise](const std::exception &e) {
    logFailure(u"could not sweep unused files: "_s, e);
    promise->addResult(0);
    promise->finish();
  };
  files->sweepBlobs(keep)
      .then(this,
            [this, files, keep, promise, fail](int blobs) {
              // The copies are swept on a worker, and a continuation posted from there must not
              // name a root that may be gone by then: the application outlives both.
              QObject *app = QCoreApplication::instance();
              files->sweepCleanCopies(keep)
                  .then(app,
                        [promise, blobs](int copies) {
                          promise->addResult(blobs + copies);
                          promise->finish();
                        })
                  .onFailed(app, fail);
            })
      .onFailed(this, fail);
  return result;
}

// m_glassApplied records what the window really shows, not what is wanted: glass wanted but
// refused settles as false. A change of the amount alone reaches the platform but emits no signal
// while that state stays the same.
void AppRoot::applyGlass() {
  if (m_disposed) return;
  const bool wanted = m_view.settings.glass().value();
  const double amount = m_view.settings.transparencyAmount().value();
  const std::weak_ptr<bool> alive = m_alive;
  auto settle = [this, alive, wanted](bool ok) {
    if (alive.expired() || m_disposed) return;
    const bool applied = wanted && ok;
    // A late answer for a setting that changed again is dropped.
    if (m_view.settings.glass().value() != wanted || applied == m_glassApplied) return;
    m_glassApplied = applied;
    emit shellChanged();
  };
  if (!m_options.channels) return settle(false);
  setWindowGlass(*m_options.channels, wanted, amount)
      .then(this, settle)
      .onFailed(this, [settle](const std::exception &e) {
        logFailure(u"could not set the window material: "_s, e);
        settle(false);
      });
}

void AppRoot::dispose() {
  if (m_disposed) return;
  m_disposed = true;
  *m_alive = false;
  // The pending callbacks test whether their weak pointer has expired, so releasing the last owner
  // is what stops them; the flag's value alone would not.
  m_alive.reset();
  // Disconnected before the services are disposed, so that a signal sent during their shutdown
  // does not reach a root half taken down.
  for (const auto &c : std::as_const(m_connections)) disconnect(c);
  m_connections.clear();
  m_minuteTimer.cancel();
  m_ratesTimer.cancel();
  m_queueTimer.cancel();
  m_updateTimer.cancel();
  m_straySweepTimer.cancel();
  m_dailyTimer.cancel();
  m_frames.clear();
  if (m_services.voice) {
    m_services.voice->unloadSummaryModel();
    m_services.voice->dispose();
  }
  if (m_services.recorder) m_services.recorder->dispose();
  // The calculator reads the rates, so it is disposed before them.
  if (m_calc) m_calc->dispose();
  m_view.rates.dispose();
  m_view.updates.dispose();
  if (m_view.shell) m_view.shell->dispose();
}

}  // namespace tuvo
