// Refused pushes: what the server's code asks of the note, and the acknowledgements of pushes
// sent over the socket. A refused note keeps its text; its next push is a whole snapshot.
#include "account/crypto/primitives.h"
#include "account/crypto/sealed_box.h"
#include "core/json/json.h"
#include "model/note_doc.h"
#include "model/note_store.h"
#include "sync/client/service_error.h"
#include "sync/engine/sync_engine.h"
#include "sync/store/doc_record.h"
#include "sync/store/doc_store.h"
#include "sync/store/sync_state.h"

#include <QLoggingCategory>

using namespace Qt::StringLiterals;

namespace tuvo::sync {

// Sorts out the answers to pushes. onAck() matches a socket frame to its note through m_inFlight
// and hands a result to onPushAccepted() and an error to handlePushError(), unless the status asks
// for a later try. handlePushError() chooses by the code between dropping the entry or record,
// fetching keys, starting again and making a snapshot due; what remains goes to refuseNote(),
// which replaces the entry and sets the error shown in the status. Network waits lie in between,
// so records are looked up again by id afterwards.
Q_LOGGING_CATEGORY(lcSyncRefusal, "tuvo.sync.refusal")

namespace {

const QString kTooLargeSentence = u"A note is too large to sync. Shorten it to sync it again."_s;
const QString kKeyLostSentence = u"A shared note can't sync any more. Its text is kept on this device."_s;

// The pointer leads into record.outbox and holds only until that list changes; null means the
// entry is no longer there.
OutboxEntry *outboxEntryById(DocRecord &record, const QString &entryId) {
  for (OutboxEntry &entry : record.outbox)
    if (entry.id == entryId) return &entry;
  return nullptr;
}

}  // namespace

QCoro::Task<void> SyncEngine::onAck(json::Object frame) {
  if (m_disposed) co_return;
  const json::Value *idValue = frame.find(u"id");
  if (!idValue || !idValue->isString()) co_return;
  const QString entryId = idValue->toString();
  const auto it = m_inFlight.constFind(entryId);
  if (it == m_inFlight.cend()) co_return;
  const QString noteId = it.value();
  // Erased before the answer is handled, so a second frame with the same id ends at the lookup
  // above.
  m_inFlight.erase(it);
  if (const json::Value *error = frame.find(u"error"); error && error->isString()) {
    if (DocRecord *record = m_options.docs->cached(noteId))
      if (OutboxEntry *entry = outboxEntryById(*record, entryId)) entry->inFlight = false;
    const json::Value *status = frame.find(u"status");
    // A status of 503 leaves the entry in the outbox for a later run; 409, or no status at all,
    // goes on to handlePushError().
    if (status && status->isInt() && status->toInt() > 499) {
      // The server could not take it now; the entry waits for the next push.
      scheduleRun();
      co_return;
    }
    co_await handlePushError(noteId, entryId, error->toString(), frame);
    co_return;
  }
  if (const json::Value *result = frame.find(u"result"); result && result->isObject())
    if (const std::optional<PushReply> reply = PushReply::fromJson(*result)) onPushAccepted(noteId, entryId, *reply);
}

QCoro::Task<void> SyncEngine::handlePushError(QString noteId, QString entryId, QString code, json::Object body) {
  const std::shared_ptr<bool> alive = m_alive;
  DocRecord *record = m_options.docs->cached(noteId);
  if (!record || m_disposed) co_return;
  OutboxEntry *found = outboxEntryById(*record, entryId);
  if (!found) co_return;
  found->inFlight = false;
  found->building = false;
  // A copy, because the branches below may remove the entry or the whole record that found points
  // into.
  const OutboxEntry entry = *found;

  if (code == u"seeded") {
    if (!record->seeded) {
      // The record pointer is dead after this; the rest of the branch works with noteId and the
      // copied entry.
      m_options.docs->remove(noteId);
    } else {
      record->outbox.removeIf([&](const OutboxEntry &e) { return e.id == entryId; });
      m_options.docs->markDirty(noteId);
    }
    if (m_options.notes->findNote(noteId)) m_options.notes->touchNote(noteId);
    if (entry.from) start();
    co_return;
  }
  if (code == u"content-key-epoch") {
    const json::Value *spaceValue = body.find(u"spaceId");
    bool keyed = false;
    if (spaceValue && spaceValue->isString()) {
      const QString spaceId = spaceValue->toString();
      std::optional<QList<SpaceKeyEntry>> listed;
      try {
        // The spaces are refreshed first because adoptListedContentKey() looks up the space and
        // its key there.
        co_await m_options.spaces->refresh();
        if (!*alive || m_disposed) co_return;
        listed = co_await m_options.client->spaceNoteKeys(spaceId);
      } catch (const ServiceError &error) {
        qCWarning(lcSyncRefusal).noquote() << "VeveRized: note keys not read:" << error.message();
      }
      // Checked again here because an exception from either wait skips the checks inside the try
      // block.
      if (!*alive || m_disposed) co_return;
      keyed = listed && adoptListedContentKey(noteId, spaceId, *listed);
    }
    if (keyed) {
      schedulePush();
    } else if (DocRecord *again = m_options.docs->cached(noteId)) {
      // Record and entry may have gone during the waits; then there is nothing left to refuse.
      if (const OutboxEntry *still = outboxEntryById(*again, entryId)) refuseNote(*again, *still, kKeyLostSentence);
    }
    co_return;
  }
  if (code == u"stale-key-generation" || code == u"not a member of this space" || code == u"move-raced") {
    start();
    co_return;
  }
  if (code == u"a content-key rotation carries a snapshot under the new epoch") {
    // Raising both counters to the threshold makes a snapshot due without waiting for more edits.
    record->opsSinceSnapshot = kSnapshotThreshold;
    record->ownOpsSinceSnapshot = kSnapshotThreshold;
    m_options.docs->markDirty(noteId);
    schedulePush();
    co_return;
  }
  qCWarning(lcSyncRefusal).noquote() << "VeveRized: push refused: " + code;
  refuseNote(*record, entry,
             code.contains(u"too large") ? kTooLargeSentence : u"A note could not sync ("_s + code + u")."_s);
}

// Takes the note's content key from the server's list, or gives an unlisted note one at epoch 1:
// its present key or 32 random bytes. False means that the space, its key or the note is missing,
// or that the listed key is unusable.
bool SyncEngine::adoptListedContentKey(const QString &noteId, const QString &spaceId,
                                       const QList<SpaceKeyEntry> &listed) {
  const std::optional<EngineSpace> space = m_options.spaces->find(spaceId);
  const std::optional<QByteArray> spaceKey = m_options.spaces->spaceKey(spaceId);
  if (!space || !spaceKey) return false;
  const std::optional<Note> note = m_options.notes->findNote(noteId);
  for (const SpaceKeyEntry &key : listed) {
    if (key.noteId != noteId) continue;
    const std::optional<QByteArray> opened = crypto::openSealedBox(key.key.box(), *spaceKey);
    // The first listing for the note decides: if it does not open to 32 bytes or has no positive
    // epoch, no later one is tried.
    if (!opened || opened->size() != 32 || key.contentKeyEpoch <= 0) return false;
    if (DocRecord *record = m_options.docs->cached(noteId)) {
      record->contentKeys.insert(key.contentKeyEpoch, *opened);
      m_options.docs->markDirty(noteId);
    }
    if (note)
      m_options.notes->setContentKey(noteId, *opened, key.contentKeyEpoch,
                                     key.contentKeyGeneration.value_or(key.keyGeneration));
    return true;
  }
  if (!note) return false;
  const QByteArray contentKey = (*note)->contentKey.value_or(crypto::randomBytes(32));
  m_options.notes->setContentKey(noteId, contentKey, 1, space->keyGeneration);
  return true;
}

bool SyncEngine::hasUnread(const DocRecord &record, const QString &spaceId) const {
  return record.unreadSpaceId == spaceId && record.unreadSeq.has_value();
}

void SyncEngine::requeueHistory(DocRecord &record, const QString &spaceId) {
  const auto queueBatch = [&](json::Array ops, qint64 size) {
    if (ops.empty()) return;
    OutboxEntry entry;
    entry.id = newOutboxId();
    entry.spaceId = spaceId;
    entry.ops = std::move(ops);
    // Counted up per batch, so with a last number of 7 two batches get 8 and 9 and keep their
    // order.
    entry.deviceSeq = ++record.deviceSeq;
    entry.size = size;
    entry.covers = 0;
    record.outbox.append(std::move(entry));
  };
  for (const json::Array &batch : record.document().mergeRemote()) {
    json::Array part;
    // Two bytes for the array's brackets, then each operation's length plus one for a comma.
    // Operations of 10 and 20 bytes count as 34, one more than the real 33, so the estimate does
    // not fall short.
    qint64 size = 2;
    for (const json::Value &op : batch) {
      const qint64 opSize = json::encodeUtf8(op).size() + 1;
      // A part is closed before the operation that would exceed the limit. An operation too big by
      // itself still gets an entry, as an empty part is not queued.
      if (!part.empty() && size + opSize > kMaxEntryBytes) queueBatch(std::exchange(part, {}), std::exchange(size, 2));
      part.push_back(op);
      size += opSize;
    }
    queueBatch(std::move(part), size);
  }
}

void SyncEngine::refuseNote(DocRecord &record, const OutboxEntry &entry, const QString &sentence) {
  const QString entryId = entry.id;
  const bool deletion = entry.deleted.value_or(false);
  // The entry passed in may lie inside record.outbox, so its id and contents are copied before the
  // removal below.
  const OutboxEntry refused = entry;
  record.outbox.removeIf([&](const OutboxEntry &e) { return e.id == entryId; });
  // A refused deletion is dropped without a replacement. A record with something unread in this
  // space sends its history as operations that cover 0; a snapshot would claim to cover everything
  // up to the cursor.
  if (!deletion && !refused.from && hasUnread(record, refused.spaceId)) {
    requeueHistory(record, refused.spaceId);
  } else if (!deletion) {
    OutboxEntry whole;
    whole.id = newOutboxId();
    whole.spaceId = refused.spaceId;
    whole.snapshot = record.document().toSnapshot();
    whole.covers = m_options.state->cursorFor(refused.spaceId);
    whole.from = refused.from;
    whole.seed = !record.seeded;
    // Placed in front, so the whole text goes before entries already waiting.
    record.outbox.prepend(std::move(whole));
  }
  m_options.docs->markDirty(record.noteId);
  const std::optional<Note> note = m_options.notes->findNote(record.noteId);
  // Keeps the note's edit time at the refusal beside the error, or no time if the note is gone.
  m_pushErrors.insert(record.noteId, note ? std::optional<qint64>((*note)->updatedAt.toMillis()) : std::nullopt);
  m_pushErrorMessage = sentence;
  settleStatus();
}

}  // namespace tuvo::sync
