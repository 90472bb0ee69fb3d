// Pushing: the first outbox entry of each note goes out sealed; the next one only after the
// server accepted it.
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

// Turns waiting outbox entries into sealed pushes and settles each one once its answer is in.
// pushPending has buildPushes choose and seal the entries, waits until their records are written,
// then sends them over the connected socket or, without one, as client requests. An entry accepted
// by request goes straight to onPushAccepted, while one sent by socket stays in m_inFlight to
// await its answer. The `inFlight` flag keeps an entry from being built twice, so it must be
// cleared on an entry that was not sent, or later passes would skip it.
Q_LOGGING_CATEGORY(lcSyncPush, "tuvo.sync.push")

namespace {

const QString kEngineTag = u"fugue1"_s;

// The sealed plaintext is a JSON object with a single member, `ops` or `snap`. Callers check for
// an empty key first.
crypto::SealedBox sealPlain(const json::Object &plain, QByteArrayView key) {
  return crypto::sealBytes(json::encodeUtf8(json::Value(plain)), key);
}

}  // namespace

// Returns nullopt when the entry can't go out now, for example in a viewer's space or without a
// key; buildPushes then leaves it in the outbox for a later pass.
std::optional<NotePush> SyncEngine::buildPush(DocRecord &record, OutboxEntry &entry, const std::optional<Note> &note) {
  const std::optional<EngineSpace> space = m_options.spaces->find(entry.spaceId);
  if (!space || space->viewer) return std::nullopt;
  // A move changes two spaces, so this device must be able to write in the one the note leaves as
  // well.
  if (entry.from) {
    const std::optional<EngineSpace> from = m_options.spaces->find(*entry.from);
    if (!from || from->viewer) return std::nullopt;
  }
  QByteArray key;
  qint64 epoch = 1;
  std::optional<SpaceKeyEntry> keyEntry;
  // Personal notes are sealed with the master key itself, at epoch 1 and with no key entry. Team
  // notes have a content key, which travels wrapped in the space key.
  if (!space->team) {
    if (!m_options.masterKey) return std::nullopt;
    key = QByteArray(m_options.masterKey->bytes().data(), m_options.masterKey->bytes().size());
  } else {
    const std::optional<QByteArray> spaceKey = m_options.spaces->spaceKey(space->id);
    if (!spaceKey) return std::nullopt;
    if (note && note->data().contentKey) {
      key = *note->data().contentKey;
      epoch = note->data().contentKeyEpoch;
    } else if (!record.contentKeys.isEmpty()) {
      // The map is ordered by epoch, so with keys for epochs 1 and 2 this takes epoch 2 and its
      // key.
      epoch = record.contentKeys.lastKey();
      key = record.contentKeys.last();
    }
    if (key.isEmpty()) {
      // A deletion without ops or snapshot has nothing to seal, so it may go without a content
      // key. Anything else waits until a key is known.
      const bool bareDeletion = entry.deleted.value_or(false) && !entry.ops && !entry.snapshot;
      if (!bareDeletion) return std::nullopt;
      epoch = 1;
    } else {
      keyEntry = SpaceKeyEntry{crypto::MasterKey::wrapKey(key, *spaceKey), space->keyGeneration, epoch, {}, {}};
    }
  }
  NotePush push;
  push.spaceId = entry.spaceId;
  push.noteId = record.noteId;
  push.key = keyEntry;
  push.deleted = entry.deleted;
  push.from = entry.from;
  push.seed = entry.seed;
  if (entry.ops && !key.isEmpty())
    push.ops.append(PushOp{entry.deviceSeq.value_or(0), epoch, kEngineTag, sealPlain({{u"ops"_s, *entry.ops}}, key)});
  const bool hasUnread = record.unreadSpaceId == entry.spaceId;
  // The server has this note under an older key. With serverEpoch 1 and epoch 2 this is true, and
  // a snapshot under the new key must go along; 0 means no epoch is recorded yet and doesn't
  // count.
  const bool ahead = record.serverEpoch != 0 && record.serverEpoch < epoch;
  // The document lacks an op it could not open, so a snapshot of it would leave that edit out. The
  // push waits instead.
  if (ahead && hasUnread) return std::nullopt;
  if (entry.snapshot && !key.isEmpty()) {
    push.snapshot = PushSnapshot{entry.covers, epoch, kEngineTag, sealPlain({{u"snap"_s, *entry.snapshot}}, key)};
  } else if (!key.isEmpty() &&
             (ahead || (record.opsSinceSnapshot >= kSnapshotThreshold &&
                        record.ownOpsSinceSnapshot * 4 >= kSnapshotThreshold && entry.ops && !hasUnread))) {
    // Taken from the live document and declared to cover the space up to its cursor. Besides a key
    // change, it is due once enough ops have gathered since the last snapshot and at least a
    // quarter of the threshold were this device's own: at a threshold of 100, that is 25.
    push.snapshot = PushSnapshot{m_options.state->cursorFor(entry.spaceId), epoch, kEngineTag,
                                 sealPlain({{u"snap"_s, record.document().toSnapshot()}}, key)};
  }
  return push;
}

QCoro::Task<void> SyncEngine::pushPending() {
  if (m_disposed || m_status == SyncStatus::outdated || m_status == SyncStatus::keysChanged) co_return;
  // The engine may be destroyed while this coroutine is suspended. The copied flag outlives it, so
  // it is tested before any member after a wait.
  const std::shared_ptr<bool> alive = m_alive;
  QList<BuiltPush> built = buildPushes();
  if (built.isEmpty()) co_return;
  // An id goes out only once the record that holds its counter is on disk: a crash before
  // that would take the same ids again for other text.
  QStringList ids;
  for (const BuiltPush &b : std::as_const(built)) ids.append(b.noteId);
  const QFuture<void> written = m_options.docs->flushRecords(ids);
  if (!written.isFinished()) co_await written;
  if (!*alive || m_disposed) co_return;
  bool unwritten = false;
  for (BuiltPush &b : built) {
    // A run's answer while this pass waited for the disk or the server may have made the app
    // outdated or reset the keys: nothing more is sent.
    if (m_status == SyncStatus::outdated || m_status == SyncStatus::keysChanged) {
      releaseBuilt(built);
      co_return;
    }
    // Looked up again by id, because the outbox may have changed during a wait and an older
    // pointer could dangle. An entry that is gone needs no sending.
    DocRecord *record = m_options.docs->cached(b.noteId);
    OutboxEntry *entry = nullptr;
    if (record)
      for (OutboxEntry &e : record->outbox)
        if (e.id == b.entryId) entry = &e;
    if (!entry) continue;
    // The revision is the one seen at build time. If it didn't reach the disk, the entry is put
    // back as it was.
    if (!record->isWritten(b.revision)) {
      entry->building = b.wasBuilding;
      entry->inFlight = false;
      unwritten = true;
      continue;
    }
    const QString noteId = b.noteId;
    const QString entryId = b.entryId;
    if (m_socketConnected && m_socket) {
      json::Object frame{{u"t"_s, u"push"_s}, {u"id"_s, entryId}};
      const json::Object body = b.push.toJson();
      for (const auto &[name, value] : body) frame.insert(name, value);
      // Registered before the send, so that an answer finds its entry and releaseBuilt leaves it
      // alone. A failed send undoes this.
      m_inFlight.insert(entryId, noteId);
      if (m_socket->send(frame)) continue;
      m_inFlight.remove(entryId);
      entry->inFlight = false;
      entry->building = b.wasBuilding;
      continue;
    }
    PushReply reply;
    // Kept for after the try block, since C++ allows no co_await inside a catch handler.
    std::optional<ServerRefusal> refused;
    try {
      reply = co_await m_options.client->pushOps(std::move(b.push));
    } catch (const ServerRefusal &refusal) {
      refused = refusal;
    } catch (const ServiceError &) {
      if (!*alive) co_return;
      b.wasBuilding = true;  // it may have reached the server: never extended again
      // Frees this entry and those the loop has not reached; entries already accepted are no
      // longer in the outbox and are passed over.
      releaseBuilt(built);
      handleServiceFailure(std::current_exception());
      co_return;
    }
    if (!*alive || m_disposed) co_return;
    if (refused) {
      co_await handlePushError(noteId, entryId, refused->code(), refused->body());
      if (!*alive || m_disposed) co_return;
      continue;
    }
    onPushAccepted(noteId, entryId, reply);
  }
  // A record whose write failed is written and sent again after a back-off.
  if (unwritten) scheduleRun();
}

QList<SyncEngine::BuiltPush> SyncEngine::buildPushes() {
  QList<BuiltPush> built;
  QStringList ids;
  for (const auto &[id, record] : m_options.docs->records())
    if (!record->outbox.isEmpty()) ids.append(id);
  for (const QString &noteId : std::as_const(ids)) {
    DocRecord *record = m_options.docs->cached(noteId);
    if (!record || record->outbox.isEmpty()) continue;
    OutboxEntry &entry = record->outbox.first();
    if (entry.inFlight) continue;
    const std::optional<Note> note = m_options.notes->findNote(noteId);
    const auto failed = m_pushErrors.constFind(noteId);
    // After a failure the note is skipped while its edit time is unchanged: one that failed at
    // 1000 is tried again once it reads 1001. A note that no longer exists compares as nullopt.
    if (failed != m_pushErrors.cend() &&
        *failed == (note ? std::optional<qint64>((*note)->updatedAt.toMillis()) : std::nullopt))
      continue;
    // Nothing goes into a space before catchUpDone has marked it as pulled.
    if (!m_pulledSpaces.contains(entry.spaceId)) continue;
    // An earlier attempt may have left this set for good, so a build that comes to nothing
    // restores the old value and doesn't simply clear it.
    const bool wasBuilding = entry.building;
    entry.building = true;
    entry.inFlight = true;
    std::optional<NotePush> push;
    try {
      push = buildPush(*record, entry, note);
    } catch (...) {
      // This entry is not in `built` yet, so it is reset by hand before the earlier ones are
      // released.
      entry.building = wasBuilding;
      entry.inFlight = false;
      releaseBuilt(built);
      throw;
    }
    if (!push) {
      entry.building = wasBuilding;
      entry.inFlight = false;
      continue;
    }
    built.append({noteId, entry.id, std::move(*push), record->revision, wasBuilding});
  }
  return built;
}

// Entries built but not sent go with the next push.
void SyncEngine::releaseBuilt(const QList<BuiltPush> &built) {
  for (const BuiltPush &b : built) {
    // Sent over the socket and still unanswered; releasing it would let the next pass send it a
    // second time.
    if (m_inFlight.contains(b.entryId)) continue;
    if (DocRecord *record = m_options.docs->cached(b.noteId))
      for (OutboxEntry &e : record->outbox)
        if (e.id == b.entryId && e.inFlight) {
          e.inFlight = false;
          e.building = b.wasBuilding;
        }
  }
}

void SyncEngine::onPushAccepted(const QString &noteId, const QString &entryId, const PushReply &reply) {
  DocRecord *record = m_options.docs->cached(noteId);
  if (!record) return;
  const qsizetype at = [&] {
    for (qsizetype i = 0; i < record->outbox.size(); ++i)
      if (record->outbox[i].id == entryId) return i;
    return qsizetype(-1);
  }();
  // An answer for an entry that has already left the outbox changes nothing.
  if (at < 0) return;
  const OutboxEntry entry = record->outbox.takeAt(at);
  record->seeded = true;
  const std::optional<Note> note = m_options.notes->findNote(noteId);
  // Team notes only. buildPush compares later epochs with this to tell when a snapshot under a
  // newer key is due.
  if (note && (*note)->spaceId) record->serverEpoch = (*note)->contentKeyEpoch;
  // The server took a snapshot, so both counts towards the next one start over.
  if (reply.snapshotSeq) {
    record->opsSinceSnapshot = 0;
    record->ownOpsSinceSnapshot = 0;
  }
  if (entry.deleted.value_or(false) || entry.from) {
    const QString personal = m_options.spaces->personalSpace() ? m_options.spaces->personalSpace()->id : QString();
    QList<NoteTombstone> synced;
    for (const NoteTombstone &stone : m_options.notes->tombstones()) {
      if (stone.id != noteId) continue;
      // A tombstone without a space belongs to the personal one. When a note moves from P to T,
      // `from` is P, so its tombstone with no space matches and is marked staged, while one for a
      // third space stays.
      const QString space = stone.spaceId.value_or(personal);
      if ((entry.deleted.value_or(false) && space == entry.spaceId) || (entry.from && space == *entry.from))
        synced.append(stone);
    }
    m_options.notes->markStaged({}, synced);
  }
  // The shortened outbox must reach the disk too, or a restart would find the accepted entry still
  // waiting.
  m_options.docs->markDirty(noteId);
  m_options.state->setLastSyncedAt(m_scheduler.clock().now());
  m_pushErrors.remove(noteId);
  if (m_status == SyncStatus::offline || m_status == SyncStatus::failed) settleStatus();
  // The note's next entry is now first in its outbox and can go.
  schedulePush();
  notifyChanged();
}

}  // namespace tuvo::sync
