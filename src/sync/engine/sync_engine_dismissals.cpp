// Notes this person hid in a shared space: the service is told, so their other devices hide
// them too. A refusal keeps the dismissal on this device; no connection retries with back-off.
#include "model/note_store.h"
#include "sync/client/service_error.h"
#include "sync/engine/sync_engine.h"
#include "sync/store/doc_record.h"
#include "sync/store/doc_store.h"

#include <QLoggingCategory>

namespace tuvo::sync {

// Goes through the notes hidden on this device and reports those whose dismissal is owed. One that
// dates from an earlier membership is forgotten instead, and the note is refreshed from its
// record. After a refusal the loop goes on with the next note; an unreachable service ends it and
// sets a timer that calls sendDismissals() again.
Q_LOGGING_CATEGORY(lcSyncDismissals, "tuvo.sync.dismissals")

QCoro::Task<void> SyncEngine::sendDismissals() {
  if (m_disposed) co_return;
  const std::shared_ptr<bool> alive = m_alive;
  // The loop runs over local copies, so forgetting a dismissal in the store does not disturb it.
  const DismissedNotes dismissed = m_options.notes->dismissed();
  const DismissalSyncMap standings = m_options.notes->dismissalSync();
  const std::optional<EngineSpace> personal = m_options.spaces->personalSpace();
  for (const auto &[noteId, spaceId] : dismissed) {
    NoteDismissal dismissal;
    for (const auto &[id, value] : standings)
      if (id == noteId) dismissal = value;
    if (dismissal.standing != DismissalStanding::owed) continue;
    const std::optional<EngineSpace> space = spaceId.isEmpty() ? personal : m_options.spaces->find(spaceId);
    if (!space) continue;
    const std::optional<Instant> member = m_options.spaces->joinedAt(space->id);
    // Join times are compared in whole seconds: 5,200,000 and 5,900,000 microseconds both give 5
    // and match. If either time is unknown, the membership counts as the same.
    const bool sameMembership = !dismissal.joinedAt || !member ||
                                dismissal.joinedAt->micros() / 1'000'000 == member->micros() / 1'000'000;
    if (!sameMembership) {
      // Hidden during an earlier membership: the note comes back.
      const QString id = noteId;
      m_options.notes->forgetDismissals([&](const QString &n, const QString &) { return n == id; });
      refreshNoteFromRecord(id, dismissal.editedAt.value_or(m_scheduler.clock().now()),
                            space->team ? std::optional<QString>(space->id) : std::nullopt);
      continue;
    }
    std::optional<QString> refused;
    bool unreachable = false;
    try {
      co_await m_options.client->hideNote(space->id, noteId);
    } catch (const ServerRefusal &refusal) {
      refused = refusal.code();
    } catch (const UnreachableError &) {
      unreachable = true;
    }
    // The engine may be gone after the wait, so the shared flag is read before any member.
    if (!*alive || m_disposed) co_return;
    if (refused) {
      qCWarning(lcSyncDismissals).noquote() << "VeveRized: dismissal not sent: " + *refused;
      m_options.notes->keepDismissalLocal(noteId);
    }
    if (unreachable) {
      scheduleDismissalRetry();
      co_return;
    }
  }
  m_dismissalFailures = 0;
}

void SyncEngine::scheduleDismissalRetry() {
  if (m_disposed || m_dismissalTimer.isActive()) return;
  // Three failures give eight times the base; the exponent stops at 10, a factor of 1024, which
  // keeps the shift in range.
  const int exponent = std::min(m_dismissalFailures, 10);
  const auto delay = std::min<std::chrono::milliseconds>(std::chrono::milliseconds(kBackoffBase) * (qint64(1) << exponent),
                                                         std::chrono::milliseconds(kBackoffCap));
  ++m_dismissalFailures;
  m_lastDismissalDelay = delay;
  m_dismissalTimer = m_scheduler.schedule(delay, this, [this] {
    m_dismissalTimer = TimerHandle();
    // The engine is a parameter, not a capture: parameters live in the coroutine's frame, while
    // the lambda object is gone after the call.
    [](SyncEngine *self) -> QCoro::Task<void> {
      try {
        co_await self->sendDismissals();
      } catch (const std::exception &error) {
        qCWarning(lcSyncDismissals).noquote() << "VeveRized: dismissals not sent: " + QString::fromUtf8(error.what());
      }
    }(this);
  });
}

}  // namespace tuvo::sync
