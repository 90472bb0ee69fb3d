// Upkeep when spaces change under the person: notes of spaces the account left, notes hidden
// on another device, and an owner's moves out of a team space that never reached the server.
#include "attachments/attachment.h"
#include "model/note_doc.h"
#include "model/note_doc_fields.h"
#include "model/note_store.h"
#include "sync/client/service_error.h"
#include "sync/engine/sync_engine.h"
#include "sync/store/doc_record.h"
#include "sync/store/doc_store.h"
#include "sync/store/sync_state.h"

#include <QLoggingCategory>

using namespace Qt::StringLiterals;

namespace tuvo::sync {

Q_LOGGING_CATEGORY(lcSyncSpaces, "tuvo.sync.spaces")

void SyncEngine::leaveGoneSpaces() {
  // Only a list from the server tells a space is gone: a cached list may predate a join, and
  // leaving drops every synced note of the space.
  const std::optional<EngineSpace> personal = m_options.spaces->personalSpace();
  if (!personal || !m_options.spaces->listed() || m_disposed) return;
  NoteStore &notes = *m_options.notes;
  DocStore &docs = *m_options.docs;
  QStringList gone;
  // Collects a space id once if the current list does not know it; empty ids are passed over. The
  // callers below cover everything that can name a space: notes, dismissed notes, tombstones,
  // records and cursors.
  const auto consider = [&](const QString &spaceId) {
    if (!spaceId.isEmpty() && !gone.contains(spaceId) && !m_options.spaces->find(spaceId)) gone.append(spaceId);
  };
  for (const Note &note : notes.notes())
    if (note->spaceId) consider(*note->spaceId);
  for (const auto &[noteId, spaceId] : notes.dismissed()) consider(spaceId);
  // A note that left with a deletion before its space went (the owner stopped sharing it)
  // leaves its record, tombstone and cursor behind; they go as well.
  for (const NoteTombstone &stone : notes.tombstones())
    if (stone.spaceId) consider(*stone.spaceId);
  for (const auto &[noteId, record] : docs.records()) consider(record->spaceId);
  for (auto it = m_options.state->cursors().cbegin(); it != m_options.state->cursors().cend(); ++it) consider(it.key());

  QSet<QString> leftFiles;
  for (const QString &spaceId : std::as_const(gone)) {
    const Instant now = m_scheduler.clock().now();
    QSet<QString> alreadyPersonal;
    QStringList ofSpace;
    QSet<QString> leaving;  // note ids whose sync state goes
    for (const Note &note : notes.notes()) {
      if (note->spaceId != spaceId) continue;
      const DocRecord *record = docs.cached(note->id);
      // The record has already moved to the personal space and only the note still names the old
      // one. Such a note keeps its record, its sync state and its files.
      if (record && record->spaceId == personal->id) {
        alreadyPersonal.insert(note->id);
      } else {
        ofSpace.append(note->id);
        leaving.insert(note->id);
        addBlobHashes(leftFiles, note->attachments);
      }
    }
    notes.applyRemoteBatch(alreadyPersonal, now);
    // remove() both asks and clears: it is true if the space was marked as removed, and then
    // waiting edits get no special treatment. Otherwise notes are touched here, before leaveSpace
    // decides what stays.
    if (!m_removedSpaces.remove(spaceId)) {
      // Edits still waiting in an outbox never reached the server: keep them.
      for (const QString &id : std::as_const(ofSpace))
        if (const DocRecord *record = docs.cached(id); record && !record->outbox.isEmpty()) notes.touchNote(id);
    }
    const qsizetype kept = notes.leaveSpace(spaceId).size();
    m_options.state->forgetSpace(spaceId);
    m_subscribedSpaces.remove(spaceId);
    m_pulledSpaces.remove(spaceId);
    QStringList records;
    // The ids are gathered first because removing records while walking them would disturb the
    // walk.
    for (const auto &[id, record] : docs.records())
      if (record->spaceId == spaceId) records.append(id);
    for (const QString &id : std::as_const(records)) {
      // The attachments have to be read before the record is removed. This also finds files of
      // records whose note is already gone.
      if (DocRecord *record = docs.cached(id)) addBlobHashes(leftFiles, noteAttachmentsOf(record->document().fields()));
      docs.remove(id);
      leaving.insert(id);
    }
    // Comes after both loops, when the set holds the ids of leaving notes as well as those of
    // records without a note.
    m_options.state->forgetNoteBases(leaving);
    if (kept > 0)
      qCInfo(lcSyncSpaces).noquote() << u"VeveRized: kept "_s + QString::number(kept) +
                                            u" unsynced note(s) from a space this account left"_s;
  }
  if (leftFiles.isEmpty() || !m_options.forgetFiles) return;
  // Files a note still here uses (a kept copy among them) stay.
  QSet<QString> used;
  // Counted after all the spaces have been left, so a file shared by a dropped note and a
  // remaining one is taken off the list.
  for (const Note &note : notes.notes()) addBlobHashes(used, note->attachments);
  leftFiles.subtract(used);
  if (!leftFiles.isEmpty()) m_options.forgetFiles(leftFiles);
}

void SyncEngine::applyHiddenNotes() {
  if (m_disposed) return;
  for (const EngineSpace &space : m_options.spaces->all()) {
    // No value means the list is not known and the space is skipped. An empty list is a value and
    // is applied, since notes hidden before may have to show again.
    const std::optional<QStringList> hidden = space.team ? m_options.spaces->hiddenNotes(space.id) : std::nullopt;
    if (!hidden) continue;
    // Notes that come back are rebuilt from their records, keeping their edit time if there is one
    // and taking the present time otherwise.
    const auto shownAgain = m_options.notes->applyHiddenList(space.id, *hidden);
    for (const auto &[editedAt, noteId] : shownAgain)
      refreshNoteFromRecord(noteId, editedAt.value_or(m_scheduler.clock().now()), space.id);
  }
}

// Compares counts to find moves the server never heard of: if an owned team space has more live
// notes on the server than here, some may have gone to the personal space on this device alone.
// Those found are staged again as moves.
QCoro::Task<void> SyncEngine::finishUnshares() {
  // The engine may be gone when an awaited call returns. This copy outlives it and has to be
  // checked before any member is used.
  const std::shared_ptr<bool> alive = m_alive;
  const std::optional<EngineSpace> personal = m_options.spaces->personalSpace();
  if (!personal || m_disposed) co_return;
  for (const EngineSpace &space : m_options.spaces->all()) {
    const std::optional<qint64> liveNotes = m_options.spaces->liveNotes(space.id);
    // Before the space's first pull a low local count proves nothing, so such spaces wait.
    if (!space.team || !space.owner || !liveNotes || !m_pulledSpaces.contains(space.id)) continue;
    const qint64 live = *liveNotes;
    qint64 local = 0;
    for (const Note &note : m_options.notes->notes())
      if (note->spaceId == space.id) ++local;
    // Remembers the server count at which a check last went through. With 12 notes there and 10
    // here the check runs once, then rests until the 12 changes; -1 stands for never checked.
    if (local >= live || m_unshareCounts.value(space.id, -1) == live) continue;
    try {
      const QList<SpaceKeyEntry> listed = co_await m_options.client->spaceNoteKeys(space.id);
      if (!*alive || m_disposed) co_return;
      QStringList candidates;
      for (const SpaceKeyEntry &entry : listed) {
        if (!entry.noteId || candidates.contains(*entry.noteId)) continue;
        const std::optional<Note> note = m_options.notes->findNote(*entry.noteId);
        const DocRecord *record = m_options.docs->cached(*entry.noteId);
        // A candidate is personal as a note here, still has a key in the team space on the server,
        // and has a record in one of the two spaces.
        if (note && !(*note)->spaceId && record && (record->spaceId == space.id || record->spaceId == personal->id))
          candidates.append(*entry.noteId);
      }
      bool blocked = false;
      if (!candidates.isEmpty()) {
        const QStringList both{space.id, personal->id};
        for (const QString &spaceId : both) {
          // The page is only looked at, neither applied nor used to move the cursor. Anything in
          // it means this device is behind, and staging a move on old content has to wait.
          const PullPage page = co_await m_options.client->pullOps(spaceId, m_options.state->cursorFor(spaceId));
          if (!*alive || m_disposed) co_return;
          if (!page.ops.isEmpty() || !page.snapshots.isEmpty()) blocked = true;
        }
      }
      if (!blocked) {
        for (const QString &id : std::as_const(candidates)) {
          const std::optional<Note> note = m_options.notes->findNote(id);
          DocRecord *record = m_options.docs->cached(id);
          if (!note || !record) continue;
          // Compared in whole seconds, so 5.2 s and 5.9 s count as equal.
          const bool settled = (*note)->syncedAt && (*note)->syncedAt->micros() / 1'000'000 ==
                                                        (*note)->updatedAt.micros() / 1'000'000;
          if (!settled || !record->outbox.isEmpty()) {
            // Holds back this note but not the other candidates, and keeps the count from being
            // stored, so a later call looks again.
            blocked = true;
            continue;
          }
          qCInfo(lcSyncSpaces) << "VeveRized: finishing an un-share that never went up";
          // The record may already name the personal space. Setting it back gives stageEdit a move
          // from the team space to stage.
          record->spaceId = space.id;
          NoteDocFields fields = record->document().fields();
          // Cuts the time to whole seconds, then gives milliseconds: 1,234,567,890 µs becomes
          // 1,234,000 ms.
          fields.createdMs = (*note)->createdAt.micros() / 1'000'000 * 1000;
          const qint64 nowMs = m_scheduler.clock().now().micros() / 1'000'000 * 1000;
          (void)record->document().update(fields, std::nullopt, nowMs);
          stageEdit(*record, *note, personal->id);
          m_options.docs->markDirty(id);
        }
      }
      // Not reached when a request throws, so a failed check is repeated too.
      if (!blocked) m_unshareCounts.insert(space.id, live);
    } catch (const ServerRefusal &refusal) {
      qCWarning(lcSyncSpaces).noquote() << u"VeveRized: un-shares in "_s + space.id + u": "_s + refusal.code();
    } catch (const UnreachableError &error) {
      qCWarning(lcSyncSpaces).noquote() << u"VeveRized: un-shares in "_s + space.id + u": "_s + error.message();
    }
    if (!*alive || m_disposed) co_return;
  }
}

// Sends each note home, then has the server remove the space's notes, and only then changes the
// notes here. False means a condition was not met or the engine ended, possibly after some notes
// were already pushed; other service errors reach the caller.
QCoro::Task<bool> SyncEngine::stopSharingSpace(QString spaceId) {
  const std::shared_ptr<bool> alive = m_alive;
  const std::optional<EngineSpace> personal = m_options.spaces->personalSpace();
  const std::optional<EngineSpace> space = m_options.spaces->find(spaceId);
  if (!personal || !space || !space->team || m_disposed) co_return false;
  co_await m_options.docs->ready();
  if (!*alive || m_disposed) co_return false;
  // The notes' pushes into the personal space wait for its first pull: not before it.
  if (!m_pulledSpaces.contains(personal->id)) co_return false;
  // Puts edits not yet staged into the outboxes, so the check below sees them.
  stageLocalChanges();
  QList<Note> coming;
  QStringList all;
  for (const Note &note : m_options.notes->notes()) {
    if (note->spaceId != spaceId) continue;
    all.append(note->id);
    const DocRecord *record = m_options.docs->cached(note->id);
    // A placeholder has nothing to push, but it stays in "all" and moves home with the rest at the
    // end.
    if (isNeverSentPlaceholder(note, record)) continue;
    const bool settled =
        note->syncedAt && note->syncedAt->micros() / 1'000'000 == note->updatedAt.micros() / 1'000'000;
    // A single unsettled note ends the call before the first push.
    if (!settled || !record || !record->outbox.isEmpty()) co_return false;
    coming.append(note);
  }
  // One snapshot push each, over HTTP and answered before the next: the space must not go
  // before its notes are home on the server.
  for (const Note &note : std::as_const(coming)) {
    DocRecord *record = m_options.docs->cached(note->id);
    if (!record) co_return false;
    stageEdit(*record, note, personal->id);
    record->contentKeys.clear();
    m_options.docs->markDirty(note->id);
    if (record->outbox.isEmpty()) co_return false;
    OutboxEntry &entry = record->outbox.last();
    // The outbox may change during the push, so the entry is found again by these ids and not
    // through the reference.
    const QString entryId = entry.id;
    const QString noteId = note->id;
    std::optional<NotePush> push = buildPush(*record, entry, note);
    if (!push) co_return false;
    entry.inFlight = true;
    PushReply reply;
    try {
      reply = co_await m_options.client->pushOps(std::move(*push));
    } catch (...) {
      // Without this the entry would stay marked as in flight after a failed push. The error still
      // goes on to the caller.
      if (*alive)
        if (DocRecord *again = m_options.docs->cached(noteId))
          for (OutboxEntry &e : again->outbox)
            if (e.id == entryId) e.inFlight = false;
      throw;
    }
    if (!*alive || m_disposed) co_return false;
    onPushAccepted(noteId, entryId, reply);
  }
  try {
    co_await m_options.client->removeSpaceNotes(spaceId);
  } catch (const ServerRefusal &refusal) {
    // A space the server no longer has is as good as emptied, so only this refusal lets the local
    // move go on.
    if (refusal.status() != 404 || refusal.code() != u"no such space") throw;
  }
  if (!*alive || m_disposed) co_return false;
  for (const QString &id : std::as_const(all)) (void)m_options.notes->moveToSpace(id, std::nullopt, std::nullopt);
  m_options.state->forgetSpace(spaceId);
  m_subscribedSpaces.remove(spaceId);
  m_pulledSpaces.remove(spaceId);
  co_return true;
}

// Queues the history of a space's notes again when that is owed. A rejoin concerns the personal
// space alone; any other repair is marked per space.
void SyncEngine::repairSpace(const QString &spaceId) {
  if (m_disposed) return;
  SyncState &state = *m_options.state;
  const std::optional<EngineSpace> personal = m_options.spaces->personalSpace();
  const bool isPersonal = personal && personal->id == spaceId;
  const bool rejoin = state.rejoinOwed() && isPersonal;
  if (!rejoin && !state.isRepairOwed(spaceId)) return;
  // Returns with the mark still set, so a later call can do the work.
  if (!m_options.docs->loaded()) return;
  const std::optional<EngineSpace> space = m_options.spaces->find(spaceId);
  // A viewer's space or one no longer listed has nothing to send, so the mark is dropped.
  if (!space || space->viewer) {
    state.clearRepair(spaceId);
    return;
  }
  if (rejoin && m_options.attachmentCheck) {
    const std::shared_ptr<bool> alive = m_alive;
    // False means the check has not finished. The callback then enters this method again through
    // the serial queue, with the owed marks untouched, so the second call takes the same path.
    const bool checked = m_options.attachmentCheck([this, alive, spaceId] {
      if (!*alive || m_disposed) return;
      std::function<QCoro::Task<void>()> job = [this, spaceId]() -> QCoro::Task<void> {
        repairSpace(spaceId);
        co_return;
      };
      serialize(job);
    });
    if (!checked) return;
  }
  NoteStore &notes = *m_options.notes;
  DocStore &docs = *m_options.docs;
  // A note without a space belongs to the personal one.
  const auto inSpace = [&](const Note &note) { return note->spaceId ? *note->spaceId == spaceId : isPersonal; };
  if (rejoin) {
    // Synced notes the server no longer holds go up again as new notes.
    for (const Note &note : notes.notes()) {
      // Notes with a newer local edit are passed over. Touching is for those that look synced but
      // have no seeded record, since they have no history to queue again below.
      if (!inSpace(note) || !note->syncedAt || note->syncedAt->toMillis() != note->updatedAt.toMillis()) continue;
      const DocRecord *record = docs.cached(note->id);
      if (!record || !record->seeded) notes.touchNote(note->id);
    }
  }
  // No zone is given, so midnight is that of the device's local time.
  const Instant cutOff = Instant::fromDateTime(QDateTime(QDate(2026, 9, 7), QTime(0, 0)));
  QStringList resend;
  for (const auto &[id, record] : docs.records()) {
    if (record->spaceId != spaceId || !record->seeded) continue;
    const std::optional<Note> note = notes.findNote(id);
    if (!note || !inSpace(*note)) continue;
    // A rejoin takes every seeded record of the space, a plain repair only notes edited at or
    // after the cut-off.
    if (rejoin || (*note)->updatedAt >= cutOff) resend.append(id);
  }
  for (const QString &id : std::as_const(resend)) {
    if (DocRecord *record = docs.cached(id)) {
      requeueHistory(*record, spaceId);
      docs.markDirty(id);
    }
  }
  // Cleared only once everything is queued; the early returns for unloaded records and an
  // unfinished check leave it set.
  state.clearRepair(spaceId);
  if (rejoin) {
    state.clearRejoin();
    // The notes touched above have no outbox entry yet and need staging; queued history only needs
    // the push.
    stageSoon();
  }
  schedulePush();
}

}  // namespace tuvo::sync
