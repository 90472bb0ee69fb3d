/*
 * Runs the sync of notes as cycles, one at a time: refresh the spaces, see to their keys, read
 * what is new over HTTP or the socket, stage local changes, push them and send dismissals. Between
 * cycles, a changed note is staged in a queued call and pushed after a short delay, while lost
 * connections and failures lead back to start() through a poll or a backoff timer. The statuses
 * outdated and keysChanged end this: no cycle or push is scheduled after them. Pulled pages go
 * through a queue, and a hook on the record store commits sync state along with each write.
 */
#include "sync/engine/sync_engine.h"

#include "model/note_store.h"
#include "sync/client/service_error.h"
#include "sync/client/sync_api_client.h"
#include "sync/store/doc_record.h"
#include "sync/store/doc_store.h"
#include "sync/store/sync_state.h"

#include <QCoroFuture>
#include <QFutureWatcher>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QPromise>

#include <algorithm>
#include <cmath>
#include <random>

namespace tuvo::sync {

Q_LOGGING_CATEGORY(lcSyncEngine, "tuvo.sync.engine")

QCoro::Task<PushReply> ApiNoteSyncClient::pushOps(NotePush push) { co_return co_await m_api.pushOps(std::move(push)); }

QCoro::Task<PullPage> ApiNoteSyncClient::pullOps(QString spaceId, qint64 after) {
  co_return co_await m_api.pullOps(std::move(spaceId), after);
}

QCoro::Task<QList<SpaceKeyEntry>> ApiNoteSyncClient::spaceNoteKeys(QString spaceId) {
  co_return co_await m_api.getSpaceKeys(std::move(spaceId));
}

QCoro::Task<void> ApiNoteSyncClient::hideNote(QString spaceId, QString noteId) {
  co_await m_api.hideSharedNote(std::move(spaceId), std::move(noteId));
}

QCoro::Task<void> ApiNoteSyncClient::removeSpaceNotes(QString spaceId) {
  co_await m_api.removeSpaceNotes(std::move(spaceId), {});
}

// The name is looked up by the enum's number, so the order here has to follow SyncStatus and a new
// status needs its entry; 0 gives "SyncStatus.idle".
QString syncStatusText(SyncStatus status) {
  static const char *const names[] = {"idle", "syncing", "offline", "signedOut", "locked", "keysChanged", "outdated",
                                      "failed"};
  return QStringLiteral("SyncStatus.") + QLatin1StringView(names[int(status)]);
}

SyncEngine::SyncEngine(SyncEngineOptions options, QObject *parent)
    : Observable(parent),
      m_options(std::move(options)),
      m_scheduler(m_options.scheduler ? *m_options.scheduler : QtScheduler::instance()) {
  if (!m_options.random) {
    // The generator is shared so that copies of the function go on with one sequence instead of
    // repeating each other.
    auto generator = std::make_shared<std::mt19937_64>(std::random_device{}());
    m_options.random = [generator] { return std::uniform_real_distribution<double>(0.0, 1.0)(*generator); };
  }
  m_notesListener = connect(m_options.notes, &Observable::changed, this, [this] { stageSoon(); });
  rememberLoadedNotes();
  m_options.docs->setWriteHook([this] { return beforeWrite(); });
}

// Coroutines still waiting hold a copy of m_alive and find it false when they resume, which keeps
// them off the destroyed engine.
SyncEngine::~SyncEngine() {
  *m_alive = false;
  if (!m_disposed) dispose();
}

QDateTime SyncEngine::now() const { return m_scheduler.clock().now().toDateTime(); }

// With nothing running, a first call launches a run, a second during it queues a follow-up, and a
// third gets the follow-up's future. That slot stays taken until the follow-up has ended, so a
// call made while it runs joins it.
QFuture<void> SyncEngine::start() {
  if (m_queuedRun) return *m_queuedRun;
  if (!m_currentRun) return launchRun();
  auto done = std::make_shared<QPromise<void>>();
  done->start();
  QFuture<void> queued = done->future();
  m_queuedRun = queued;
  executeQueued(*m_currentRun, done);
  return queued;
}

QFuture<void> SyncEngine::launchRun() {
  auto done = std::make_shared<QPromise<void>>();
  done->start();
  QFuture<void> run = done->future();
  // Set before executeRun(), which runs straight away up to its first wait and may even finish and
  // clear the slot; hence the local copy is returned.
  m_currentRun = run;
  executeRun(done);
  return run;
}

QCoro::Task<void> SyncEngine::executeRun(std::shared_ptr<QPromise<void>> done) {
  const std::shared_ptr<bool> alive = m_alive;
  try {
    co_await runCycle();
  } catch (const std::exception &error) {
    qCWarning(lcSyncEngine) << "VeveRized: run ended:" << error.what();
  }
  // Cleared before finish(), which wakes those waiting: executeQueued() would otherwise find the
  // ended run in the slot and join it instead of launching its own.
  if (*alive) m_currentRun.reset();
  done->finish();
}

QCoro::Task<void> SyncEngine::executeQueued(QFuture<void> before, std::shared_ptr<QPromise<void>> done) {
  const std::shared_ptr<bool> alive = m_alive;
  co_await before;
  if (!*alive) {
    done->finish();
    co_return;
  }
  // The run before clears its slot as it ends; one started in between would be joined.
  QFuture<void> run = m_currentRun ? *m_currentRun : launchRun();
  co_await run;
  if (*alive) m_queuedRun.reset();
  done->finish();
}

void SyncEngine::requestRun() {
  if (m_disposed || m_status == SyncStatus::outdated || m_status == SyncStatus::keysChanged) return;
  stageSoon();
  // With the socket up, staging and the push it schedules are enough; without it, a whole run is
  // needed to read as well.
  if (!m_socketConnected) scheduleRun(true);
}

void SyncEngine::scheduleRun(bool soon) {
  // A timer already set is kept, so a further request neither moves it nor counts as another
  // failure.
  if (m_disposed || m_runTimer.isActive()) return;
  if (!soon) ++m_consecutiveFailures;
  double baseMs = double(std::chrono::milliseconds(kBackoffBase).count());
  if (!soon) {
    // The third failure in a row gives exponent 2 and so four times the base. The limit of 10
    // keeps the shift in range however long the failures go on; kBackoffCap then bounds the delay.
    const int exponent = std::min(std::max(m_consecutiveFailures - 1, 0), 10);
    baseMs = std::min(baseMs * double(1 << exponent), double(std::chrono::milliseconds(kBackoffCap).count()));
  }
  const double r = std::clamp(m_options.random(), 0.0, 1.0);
  // The factor runs from 0.85 to 1.15, with 0.5 giving the plain delay, so devices cut off
  // together do not all return at once. It is applied after the cap, which can be passed by up to
  // 15 percent.
  const auto delay = std::chrono::milliseconds(qint64(std::llround(baseMs * (0.85 + 0.3 * r))));
  m_lastRunDelay = delay;
  m_runTimer = m_scheduler.schedule(delay, this, [this] {
    m_runTimer = TimerHandle();
    start();
  });
}

void SyncEngine::stageSoon() {
  if (m_disposed || m_stageQueued) return;
  m_stageQueued = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Cleared before staging, so a change reported while staging runs queues another pass.
        // Changes made before this call runs share the one pass.
        m_stageQueued = false;
        if (m_disposed) return;
        stageLocalChanges();
        schedulePush();
      },
      Qt::QueuedConnection);
}

void SyncEngine::schedulePush() {
  // A running timer is not restarted, so steady typing cannot keep putting the push off.
  if (m_disposed || m_pushTimer.isActive() || m_options.docs->outboxCount() == 0) return;
  // An outdated app or reset keys send nothing more until a new engine is built.
  if (m_status == SyncStatus::outdated || m_status == SyncStatus::keysChanged) return;
  m_pushTimer = m_scheduler.schedule(kPushDelay, this, [this] {
    m_pushTimer = TimerHandle();
    pushPending();
  });
}

void SyncEngine::wake() {
  m_active = true;
  connectSocket();
}

void SyncEngine::pause() {
  // Cleared before the socket closes, because onSocketDisconnected() starts the poll only while
  // the engine is active.
  m_active = false;
  stopPresence();
  closeSocket();
  m_pollTimer.cancel();
  (void)flushPending();
}

void SyncEngine::onSocketConnected() {
  if (m_disposed) return;
  m_socketConnected = true;
  m_socketDown = false;
  // Subscriptions belong to one connection, so the run started below begins with none on this one.
  m_subscribedSpaces.clear();
  m_pollTimer.cancel();
  notifyChanged();
  start();
}

void SyncEngine::onSocketDisconnected() {
  if (m_disposed) return;
  // Marked before the run starts: runCycle() does not pull over HTTP while a socket that never
  // dropped is still connecting.
  const bool wasDown = std::exchange(m_socketDown, true);
  socketLost();
  if (!m_pollTimer.isActive() && m_active)
    m_pollTimer = m_scheduler.scheduleRepeating(m_options.pollInterval, this, [this] {
      if (!m_disposed) start();
    });
  // The first drop runs once over HTTP; later drops only keep the poll.
  if (!wasDown) start();
}

void SyncEngine::socketLost() {
  if (std::exchange(m_socketConnected, false) && !m_disposed) notifyChanged();
  // Entries the server never acknowledged go again with the next push.
  for (auto it = m_inFlight.cbegin(); it != m_inFlight.cend(); ++it)
    if (DocRecord *record = m_options.docs->cached(it.value()))
      for (OutboxEntry &entry : record->outbox)
        if (entry.id == it.key()) entry.inFlight = false;
  // An acknowledgement that arrives late finds no entry in onSocketAck() and is ignored, so the
  // outbox entry stays to be sent again.
  m_inFlight.clear();
  clearPresence();
}

void SyncEngine::onSocketAck(const QString &entryId, const PushReply &reply) {
  if (m_disposed) return;
  const auto it = m_inFlight.constFind(entryId);
  if (it == m_inFlight.cend()) return;
  // Copied out first, as erasing the entry ends the life of the value the iterator points to.
  const QString noteId = it.value();
  m_inFlight.erase(it);
  onPushAccepted(noteId, entryId, reply);
}

void SyncEngine::dispose() {
  if (m_disposed) return;
  stopPresence();
  // From here on the socket handlers and queued calls return at once, so closing the socket below
  // starts neither a poll nor a run.
  m_disposed = true;
  disconnect(m_notesListener);
  m_pushTimer.cancel();
  m_runTimer.cancel();
  m_pollTimer.cancel();
  m_presenceExpiry.cancel();
  m_dismissalTimer.cancel();
  closeSocket();
  // The hook captures this engine, so it must not stay in a store that may outlive it.
  if (m_options.docs->writeHook()) m_options.docs->setWriteHook({});
}

QFuture<void> SyncEngine::flushPending() { return m_options.docs->flush(); }

void SyncEngine::setStatus(SyncStatus status) {
  if (status == m_status) return;
  m_status = status;
  if (!m_disposed) notifyChanged();
}

void SyncEngine::settleStatus() {
  // A note deleted since must not hold the status at failed. Push errors come before unopenable
  // notes when both are present.
  m_unopenableNotes.removeIf([this](const QString &id) { return !m_options.notes->findNote(id); });
  if (!m_pushErrors.isEmpty())
    m_statusMessage = m_pushErrorMessage;
  else if (!m_unopenableNotes.isEmpty())
    m_statusMessage = QStringLiteral("A shared note has an edit this device can't open. Updating the app may help.");
  else
    m_statusMessage = std::nullopt;
  setStatus(m_statusMessage ? SyncStatus::failed : SyncStatus::idle);
}

// Rethrows the error to sort it by type. Offline and signed out are tried again with backoff; an
// outdated client or reset keys stop the timers and the socket for good. False leaves the error
// for the caller to report.
bool SyncEngine::handleServiceFailure(const std::exception_ptr &error) {
  try {
    std::rethrow_exception(error);
  } catch (const UnreachableError &e) {
    m_statusMessage = e.message();
    setStatus(SyncStatus::offline);
    scheduleRun();
  } catch (const SignedOutError &e) {
    m_statusMessage = e.message();
    setStatus(SyncStatus::signedOut);
    scheduleRun();
  } catch (const OutdatedClientError &e) {
    m_statusMessage = e.message();
    m_pollTimer.cancel();
    m_runTimer.cancel();
    m_pushTimer.cancel();
    closeSocket();
    setStatus(SyncStatus::outdated);
  } catch (const EncryptionResetError &e) {
    m_statusMessage = e.message();
    m_pushTimer.cancel();
    m_runTimer.cancel();
    m_pollTimer.cancel();
    closeSocket();
    setStatus(SyncStatus::keysChanged);
  } catch (...) {
    return false;
  }
  return true;
}

QCoro::Task<void> SyncEngine::runCycle() {
  if (m_disposed || m_status == SyncStatus::outdated || m_status == SyncStatus::keysChanged) co_return;
  // The engine can be destroyed during a wait, and m_alive with it, so the test after each one
  // reads this copy before touching a member.
  const std::shared_ptr<bool> alive = m_alive;
  // This run does the work of a retry still waiting.
  m_runTimer.cancel();
  setStatus(SyncStatus::syncing);
  co_await m_options.docs->ready();
  if (!*alive || m_disposed) co_return;
  if (!m_caughtUpWithRecords) m_caughtUpWithRecords = catchUpNotesWithRecords();
  leaveGoneSpaces();
  applyHiddenNotes();
  std::exception_ptr failure;
  try {
    // Spaces first: the request also tells a device whose socket stayed up that the keys
    // were reset on another device, which no frame says.
    QCoro::Task<void> refreshing = m_options.spaces->refresh();
    co_await std::move(refreshing);
    if (!*alive || m_disposed) co_return;
    if (const std::optional<EngineSpace> personal = m_options.spaces->personalSpace();
        personal && m_options.state->personalSpaceId() != personal->id) {
      m_options.state->setPersonalSpaceId(personal->id);
      m_options.state->save();
    }
    // A space the list no longer holds is left in this run, not whenever the next one comes:
    // with the socket up, that can be long after the account left it or was taken off.
    leaveGoneSpaces();
    if (m_options.keyDuties) {
      QCoro::Task<void> duties = m_options.keyDuties();
      co_await std::move(duties);
      if (!*alive || m_disposed) co_return;
    }
    if (!m_socketConnected) {
      // A socket still connecting that never dropped gets no HTTP pull; the poll covers it.
      if (!m_socket || m_socketDown) co_await pullAll();
    } else {
      subscribe();
      // A copy, because a reconnect during the waits below clears the member set. A space that
      // fails is logged and the rest are still read.
      const QSet<QString> subscribed = m_subscribedSpaces;
      for (const QString &space : subscribed) {
        try {
          co_await readAgain(space);
        } catch (const ServiceError &error) {
          qCWarning(lcSyncEngine).noquote() << "VeveRized: could not read again: " + error.message();
        }
        if (!*alive || m_disposed) co_return;
      }
    }
    if (!*alive || m_disposed) co_return;
    co_await finishUnshares();
    if (!*alive || m_disposed) co_return;
    // Staged directly, since the queued pass of stageSoon() might come only after the push below
    // had looked at the outbox.
    stageLocalChanges();
    co_await pushPending();
    if (!*alive || m_disposed || m_status == SyncStatus::outdated || m_status == SyncStatus::keysChanged) co_return;
    co_await sendDismissals();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!*alive || m_disposed) co_return;
  if (failure) {
    if (!handleServiceFailure(failure)) {
      try {
        std::rethrow_exception(failure);
      } catch (const std::exception &e) {
        m_statusMessage = QString::fromUtf8(e.what());
      }
      setStatus(SyncStatus::failed);
    }
    co_return;
  }
  // A push inside the run may have ended in a status of its own.
  if (m_status != SyncStatus::syncing) co_return;
  m_consecutiveFailures = 0;
  // m_loadedNotes is kept until each listed space has been pulled. An empty list passes the test
  // too and drops it.
  const QList<EngineSpace> spaces = m_options.spaces->all();
  if (std::all_of(spaces.begin(), spaces.end(), [this](const EngineSpace &s) { return m_pulledSpaces.contains(s.id); }))
    m_loadedNotes.reset();
  m_options.state->setLastSyncedAt(m_scheduler.clock().now());
  settleStatus();
}

QCoro::Task<void> SyncEngine::pullAll() {
  const std::shared_ptr<bool> alive = m_alive;
  for (const EngineSpace &space : m_options.spaces->all()) {
    // Without its key, a team space's content could not be opened, so its cursor stays where it is
    // until the key arrives.
    if (space.team && !m_options.spaces->hasSpaceKey(space.id)) continue;
    std::optional<QString> refusedCode;
    try {
      co_await readAgain(space.id);
      if (!*alive || m_disposed) co_return;
      for (int page = 0; page < kMaxPages; ++page) {
        const qint64 after = m_options.state->cursorFor(space.id);
        PullPage pulled = co_await m_options.client->pullOps(space.id, after);
        if (!*alive || m_disposed) co_return;
        // The server answers for the space asked about, never for another.
        pulled.spaceId = space.id;
        // A further page needs a cursor that moved: after 40, a reply with hasMore and cursor 90
        // goes on, while one that repeats 40 ends the loop instead of asking the same again.
        const bool more = pulled.hasMore && pulled.cursor > after;
        if (!pulled.ops.isEmpty() || !pulled.snapshots.isEmpty()) co_await serializePage(std::move(pulled));
        if (!*alive || m_disposed) co_return;
        if (!more) break;
      }
    } catch (const ServerRefusal &refusal) {
      // Only a refusal is kept to its space; another failure leaves the loop and ends the cycle.
      refusedCode = refusal.code();
    }
    if (!*alive || m_disposed) co_return;
    if (refusedCode) {
      // Retried by the next run; nothing goes into the space until a pull of it succeeds.
      qCWarning(lcSyncEngine).noquote() << "VeveRized: pull refused: " + *refusedCode;
      continue;
    }
    m_pulledSpaces.insert(space.id);
    repairSpace(space.id);
  }
}

QCoro::Task<void> SyncEngine::serializePage(PullPage page) {
  auto shared = std::make_shared<PullPage>(std::move(page));
  // A named job: GCC 12 destroys a capturing lambda twice when it is a temporary of a
  // co_await expression.
  std::function<QCoro::Task<void>()> job = [this, shared]() -> QCoro::Task<void> {
    co_await applyPulledPage(std::move(*shared));
  };
  co_await serialize(job);
}

QCoro::Task<void> SyncEngine::serialize(std::function<QCoro::Task<void>()> job) {
  // A coroutine lambda reads its captures from the function object, so the object has to live
  // until the job is done.
  const auto held = std::make_shared<std::function<QCoro::Task<void>()>>(std::move(job));
  auto done = std::make_shared<QPromise<void>>();
  done->start();
  // Each job takes the tail before its first wait and leaves its own future there, which keeps the
  // order of the calls: with A running, B waits for A and C for B.
  const QFuture<void> previous = std::exchange(m_serialTail, done->future());
  if (!previous.isFinished()) co_await previous;
  std::exception_ptr failure;
  try {
    co_await (*held)();
  } catch (...) {
    failure = std::current_exception();
  }
  // Finished before the rethrow, so a failed job lets the next one run and its error reaches only
  // its own caller.
  done->finish();
  if (failure) std::rethrow_exception(failure);
}

// Called as a write begins, it takes the state checkpoint and the staged ids of that moment; the
// function it returns settles them once the write is done.
std::function<void()> SyncEngine::beforeWrite() {
  std::function<void()> commitState = m_options.state->checkpoint();
  QSet<QString> staged = std::exchange(m_stagedSinceWrite, {});
  const std::shared_ptr<bool> alive = m_alive;
  return [this, alive, commitState = std::move(commitState), staged = std::move(staged)] {
    // Runs even when the engine is gone, as it does not depend on it and the records it belongs to
    // are written.
    if (commitState) commitState();
    if (!*alive) return;
    QSet<QString> release;
    // If the write took a and b and a was staged again meanwhile, only b is released; a waits for
    // the write that covers its newer change.
    for (const QString &id : staged)
      if (!m_stagedSinceWrite.contains(id)) release.insert(id);
    if (m_options.notes->releaseStagedIds(release)) m_options.notes->save();
    // Once the settings file holds the bases named now, the records need no older texts.
    if (!std::exchange(m_olderNoteBases, false)) return;
    // A copy from before the flush, so that bases named while it runs are not taken for ones the
    // file holds.
    const QMap<QString, SavedNoteBase> named = m_options.state->noteBases();
    auto *watcher = new QFutureWatcher<bool>(this);
    // Connected before setFuture(), so the signal is not missed when the flush has already
    // finished.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, named] {
      watcher->deleteLater();
      if (watcher->result() && !m_disposed) dropOlderNoteBases(named);
    });
    watcher->setFuture(m_options.state->flushFile());
  };
}

}  // namespace tuvo::sync
