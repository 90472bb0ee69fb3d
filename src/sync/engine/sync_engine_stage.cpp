// Staging: what changed in the note store becomes outbox entries; nothing is sent here.
#include "account/crypto/primitives.h"
#include "core/json/json.h"
#include "model/note_doc.h"
#include "model/note_doc_fields.h"
#include "model/note_store.h"
#include "sync/client/service_error.h"
#include "sync/engine/sync_engine.h"
#include "sync/store/doc_record.h"
#include "sync/store/doc_store.h"
#include "sync/store/sync_state.h"

#include <algorithm>

#include <QLoggingCategory>

using namespace Qt::StringLiterals;

namespace tuvo::sync {

Q_LOGGING_CATEGORY(lcSyncStage, "tuvo.sync.stage")

bool isNeverSentPlaceholder(const Note &note, const DocRecord *record) {
  // The body must match exactly, so "New Note\nshopping" is staged like any other text, and so is
  // the bare body once it has an attachment or a drawing. After the note has been seeded or
  // queued, going back to the bare body is an ordinary edit and goes out.
  const bool placeholder = note->body == u"New Note\n"_s && note->attachments.isEmpty() && !note->drawing;
  const bool neverSent = !record || (!record->seeded && record->outbox.isEmpty());
  return placeholder && neverSent;
}

namespace {

// A record alone does not mean the server may know the note: an offline document has a record but
// neither a seed nor a queued entry. A queued entry counts as sent, because it can go out before
// seeded is set.
bool stagingNeverSent(const DocRecord *record) { return !record || (!record->seeded && record->outbox.isEmpty()); }

// Counts bytes of UTF-8 JSON, not ops or characters. stageEdit adds these sizes up in
// OutboxEntry::size and compares the sum with kMaxEntryBytes.
qint64 encodedOpsSize(const json::Array &ops) { return json::encodeUtf8(json::Value(ops)).size(); }

}  // namespace

// Joins up to 16 characters of the device id, a counter and the clock, as in
// "abc-3-1700000000000". The counter keeps apart entries made within the same millisecond.
QString SyncEngine::newOutboxId() {
  const QString device = m_options.state->ensureDeviceId().left(16);
  return device + u'-' + QString::number(++m_outboxCounter) + u'-' +
         QString::number(m_scheduler.clock().now().toMillis());
}

// Brings the document up to the note's fields and returns the ops that this added. stageEdit takes
// an empty array to mean that there is no edit to queue.
json::Array SyncEngine::updateDocument(DocRecord &record, const Note &note) {
  return record.document().update(docFieldsOf(note), changedPlaces(m_options.notes->takeEditRanges(note)),
                                  m_scheduler.clock().now().toMillis());
}

// Queues the whole document as the note's first entry in the space. When no record can be created
// it returns without queueing, so the caller has to look the record up again before using it.
void SyncEngine::seedNote(const Note &note, const QString &spaceId, DocRecord *record) {
  if (!record) record = m_options.docs->createRecord(note->id, spaceId);
  if (!record) return;
  record->spaceId = spaceId;
  record->offline = false;
  // The snapshot below holds the full document, so entries still waiting would only repeat it.
  // Those in flight stay in the outbox.
  record->outbox.removeIf([](const OutboxEntry &e) { return !e.inFlight; });
  (void)updateDocument(*record, note);
  OutboxEntry entry;
  entry.id = newOutboxId();
  entry.spaceId = spaceId;
  entry.snapshot = record->document().toSnapshot();
  entry.covers = m_options.state->cursorFor(spaceId);
  entry.seed = true;
  record->outbox.append(std::move(entry));
  m_options.docs->markDirty(note->id);
}

// Queues an edit in one of three ways: a full snapshot for a change of space, a full snapshot for
// a document that was offline, or the new ops alone. The document is updated first, so that either
// snapshot already contains the edit.
void SyncEngine::stageEdit(DocRecord &record, const Note &note, const QString &spaceId) {
  const json::Array ops = updateDocument(record, note);
  bool changed = false;
  if (record.spaceId != spaceId) {
    // Waiting entries were meant for the old space. Their content travels in the snapshot instead.
    record.outbox.removeIf([](const OutboxEntry &e) { return !e.inFlight; });
    OutboxEntry entry;
    entry.id = newOutboxId();
    entry.spaceId = spaceId;
    entry.snapshot = record.document().toSnapshot();
    entry.covers = m_options.state->cursorFor(spaceId);
    // Has to be read before record.spaceId is overwritten below, or the entry would name the new
    // space as its own origin.
    entry.from = record.spaceId;
    entry.seed = true;
    record.outbox.append(std::move(entry));
    record.spaceId = spaceId;
    record.opsSinceSnapshot = 0;
    record.ownOpsSinceSnapshot = 0;
    changed = true;
  } else if (record.offline) {
    // The ops from this call cover just the latest update, so a snapshot is queued to bring along
    // what the document gained while offline. It is no seed: stageLocalChanges sends an offline
    // record here only if it was seeded before.
    OutboxEntry entry;
    entry.id = newOutboxId();
    entry.spaceId = spaceId;
    entry.snapshot = record.document().toSnapshot();
    entry.covers = m_options.state->cursorFor(spaceId);
    record.outbox.append(std::move(entry));
    record.opsSinceSnapshot = 0;
    record.ownOpsSinceSnapshot = 0;
    changed = true;
  } else if (!ops.empty()) {
    // Both counters grow by one for each staged update, however many ops it holds.
    ++record.opsSinceSnapshot;
    ++record.ownOpsSinceSnapshot;
    const qint64 size = encodedOpsSize(ops);
    OutboxEntry *last = record.outbox.isEmpty() ? nullptr : &record.outbox.last();
    // Ops may join the last entry only while nobody is preparing or sending it, and only if it
    // holds ops for the same space. A sum of exactly kMaxEntryBytes still fits. A single update
    // above the limit is not split but gets an entry of its own.
    if (last && !last->building && !last->inFlight && last->ops && last->spaceId == spaceId &&
        last->size + size <= kMaxEntryBytes) {
      for (const json::Value &op : ops) last->ops->push_back(op);
      last->size += size;
    } else {
      // The number belongs to the entry, not to the edit: three edits joined into one entry use up
      // one deviceSeq.
      ++record.deviceSeq;
      OutboxEntry entry;
      entry.id = newOutboxId();
      entry.spaceId = spaceId;
      entry.ops = ops;
      entry.deviceSeq = record.deviceSeq;
      entry.size = size;
      record.outbox.append(std::move(entry));
    }
    changed = true;
  }
  if (record.offline) changed = true;
  record.offline = false;
  if (changed) m_options.docs->markDirty(record.noteId);
}

// Uploads a note's attachments in the background, one upload per note at a time. The lambda
// captures nothing and takes its values as parameters, because a coroutine keeps parameters alive
// across co_await but not the captures of a temporary lambda.
void SyncEngine::startUpload(const Note &waiting) {
  if (m_uploadingNotes.contains(waiting->id)) return;
  m_uploadingNotes.insert(waiting->id);
  [](SyncEngine *self, std::shared_ptr<bool> alive, Note note) -> QCoro::Task<void> {
    std::optional<Note> uploaded;
    try {
      uploaded = co_await self->m_options.uploadPending(note);
    } catch (const ServiceError &e) {
      qCWarning(lcSyncStage).noquote() << "VeveRized: image upload deferred:" << e.message();
    }
    // The engine may be gone after the wait, so alive is checked before self is touched. The id is
    // then removed ahead of the other exits; otherwise a failed upload would block later tries for
    // this note.
    if (!*alive) co_return;
    self->m_uploadingNotes.remove(note->id);
    if (!uploaded || self->m_disposed) co_return;
    bool allUploaded = true;
    for (const Attachment &a : (*uploaded)->attachments) {
      if (!a.isUploaded()) {
        allUploaded = false;
        continue;
      }
      // The transcript or a resize may have landed on the stored copy while it went up.
      self->m_options.notes->updateAttachment(
          note->id, a.hash(), [a](const Attachment &stored) { return stored.withUploadedIds(a); }, false, a.key());
    }
    // With every attachment uploaded the note can be staged now. After a partial upload the
    // finished ones are already stored, and the scheduled run tries the rest.
    if (allUploaded) self->stageSoon();
    else self->scheduleRun();
  }(this, m_alive, waiting);
}

// Walks the unsynced notes, then the tombstones. A note that cannot be staged yet is skipped and
// keeps needing sync, so a later pass takes it up again.
void SyncEngine::stageLocalChanges() {
  DocStore &docs = *m_options.docs;
  NoteStore &notes = *m_options.notes;
  if (!docs.loaded()) return;
  const std::optional<EngineSpace> personal = m_options.spaces->personalSpace();
  if (!personal) return;
  if (!m_caughtUpWithRecords) m_caughtUpWithRecords = catchUpNotesWithRecords();

  QList<Note> staged;
  QStringList dropped;
  // Works on a copy of the list, since setContentKey changes notes in the store during the loop.
  const QList<Note> snapshot = notes.notes();
  for (Note note : snapshot) {
    if (!note.needsSync()) continue;
    DocRecord *record = docs.cached(note->id);
    if (isNeverSentPlaceholder(note, record)) continue;
    const QString spaceId = note->spaceId.value_or(personal->id);
    const std::optional<EngineSpace> space = m_options.spaces->find(spaceId);
    if (!space || space->viewer) continue;
    if (space->team) {
      if (!m_options.spaces->hasSpaceKey(spaceId)) continue;
      // A note that came from the space has no key of its own yet: it goes on with the key its
      // edits were read with. A new key of the same epoch would replace that key in the
      // space's listing, and nobody who joins later could read what came before.
      const bool fresh = record && !record->contentKeys.isEmpty() && !space->rotationPending &&
                         record->keyGeneration.value_or(0) >= space->keyGeneration;
      if (!note->contentKey && fresh) {
        notes.setContentKey(note->id, record->contentKeys.last(), record->contentKeys.lastKey(), space->keyGeneration);
        // The local note predates the key, so it is read again from the store; what is staged
        // below must carry the key.
        const std::optional<Note> keyed = notes.findNote(note->id);
        if (!keyed) continue;
        note = *keyed;
      } else if (!note->contentKey || note->contentKeyGeneration < space->keyGeneration || space->rotationPending) {
        // Above every epoch known for the note, so the new key never stands for an old one.
        qint64 epoch = note->contentKey ? note->contentKeyEpoch + 1 : 1;
        // With the note at epoch 2 and the record's highest at 4, the new epoch is max(3, 5) = 5.
        // A note with no key and no record starts at 1.
        if (record && !record->contentKeys.isEmpty()) epoch = std::max(epoch, record->contentKeys.lastKey() + 1);
        notes.setContentKey(note->id, crypto::randomBytes(32), epoch, space->keyGeneration);
        const std::optional<Note> keyed = notes.findNote(note->id);
        if (!keyed) continue;
        note = *keyed;
      }
    }
    if (m_options.uploadPending) {
      const bool waits = std::any_of(note->attachments.begin(), note->attachments.end(),
                                     [](const Attachment &a) { return !a.isUploaded(); });
      if (waits) {
        startUpload(note);
        continue;
      }
    }
    if (!record || (record->offline && !record->seeded)) {
      // Until the space has been pulled, the server may hold history under this id that has not
      // arrived yet.
      if (!m_pulledSpaces.contains(spaceId)) continue;
      if (m_options.introductory && stagingNeverSent(record) && m_options.introductory(note) &&
          std::any_of(notes.notes().begin(), notes.notes().end(), [&](const Note &other) {
            const DocRecord *held = other->id == note->id ? nullptr : docs.cached(other->id);
            return held && held->seeded;  // the account's own notes came from the server
          })) {
        dropped.append(note->id);
        continue;
      }
      seedNote(note, spaceId, record);
      // seedNote may have just created the record, or failed to.
      record = docs.cached(note->id);
      if (!record) continue;
    } else {
      stageEdit(*record, note, spaceId);
    }
    // The entry exists only in memory at this point. The id stays in stagedIds until the record
    // has been written.
    notes.addStagedId(note->id);
    noteSynced(*record, note->body, note->formats, note->attachments, true);
    m_stagedSinceWrite.insert(note->id);
    staged.append(note);
    docs.markDirty(note->id);
  }
  if (!staged.isEmpty()) {
    notes.markStaged(staged);
    if (m_options.recordSyncSoon) m_options.recordSyncSoon();
  }
  // A caret placed before the editor's latest characters reached the document is placed again
  // now, not at the next move or pause: the others would see it behind the text till then.
  if (m_tracked && m_tracked->behindEditor &&
      std::any_of(staged.cbegin(), staged.cend(), [this](const Note &n) { return n->id == m_tracked->noteId; }))
    schedulePresenceSend();
  // Its tombstone is never sent: nobody else saw the note.
  for (const QString &id : std::as_const(dropped)) notes.deleteForever(id);
  // Runs after the deletions above, so the tombstones of dropped notes are dealt with in the same
  // pass. It relies on the check for a personal space made at the top.
  if (stageTombstones() && m_options.recordSyncSoon) m_options.recordSyncSoon();
}

// Settles each unsynced tombstone as a queued deletion, a dismissal or nothing to send. Returns
// true only when a deletion was queued.
bool SyncEngine::stageTombstones() {
  DocStore &docs = *m_options.docs;
  NoteStore &notes = *m_options.notes;
  const std::optional<EngineSpace> personal = m_options.spaces->personalSpace();
  QList<NoteTombstone> silent;
  QList<NoteTombstone> dismissed;
  bool queued = false;
  const QList<NoteTombstone> stones = notes.tombstones();
  for (const NoteTombstone &stone : stones) {
    if (!stone.needsSync()) continue;
    const QString spaceId = stone.spaceId.value_or(personal->id);
    const std::optional<EngineSpace> space = m_options.spaces->find(spaceId);
    if (!space) continue;
    DocRecord *record = docs.cached(stone.id);
    const std::optional<Note> live = notes.findNote(stone.id);
    // The note lives on in another space, so this tombstone is the trace of a move. It is settled
    // once the record has left the old space; until then it waits, and no deletion is queued for
    // it.
    if (live && (*live)->spaceId.value_or(personal->id) != spaceId) {
      if (!record || record->spaceId != spaceId) silent.append(stone);
      continue;
    }
    // Someone who does not own the team space hides the note for themselves instead of deleting it
    // for everybody.
    if (space->team && !space->owner) {
      dismissed.append(stone);
      continue;
    }
    if (stagingNeverSent(record)) {
      silent.append(stone);
      continue;
    }
    // The tombstone still needs sync while its deletion waits in the outbox, so each further pass
    // comes by here and must not add a second one.
    const bool hasDeletion = std::any_of(record->outbox.begin(), record->outbox.end(),
                                         [](const OutboxEntry &e) { return e.deleted.value_or(false); });
    if (hasDeletion) continue;
    OutboxEntry entry;
    entry.id = newOutboxId();
    entry.spaceId = spaceId;
    entry.deleted = true;
    record->outbox.append(std::move(entry));
    docs.markDirty(stone.id);
    queued = true;
  }
  for (const NoteTombstone &stone : dismissed) notes.applyDismissals(stone, std::nullopt);
  // Silent tombstones are settled at once. Those with a queued deletion are left out and keep
  // needing sync.
  if (!silent.isEmpty()) notes.markStaged({}, silent);
  return queued;
}

}  // namespace tuvo::sync
