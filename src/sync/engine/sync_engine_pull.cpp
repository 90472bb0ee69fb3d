// Pulling: a page of other devices' operations is applied in the server's order, then the
// touched notes are written back into the note store.
#include "account/crypto/sealed_box.h"
#include "core/json/json.h"
#include "drawings/drawing.h"
#include "attachments/attachment_offsets.h"
#include "model/format_span.h"
#include "model/note_doc.h"
#include "model/note_doc_fields.h"
#include "model/note_store.h"
#include "model/text_diff.h"
#include "sync/engine/catch_up_merge.h"
#include "sync/engine/sync_engine.h"
#include "sync/store/doc_record.h"
#include "sync/store/doc_store.h"
#include "sync/client/service_error.h"
#include "sync/store/sync_state.h"

#include <QCoroFuture>
#include <QLoggingCategory>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace tuvo::sync {

// Merges operations and snapshots from the server into the cached records, then writes each
// touched record into the note store. applyPulledPage drives a page: items run in server order
// through openPulledOp, which finds the key through noteKeys, and then mergePulledBytes;
// materializeNote ends the page. Items that could not be read leave an unread seq on the record,
// and readAgain pulls that stretch again. noteSynced keeps the bases that catchUpNotesWithRecords
// and materializeNote merge local edits against. The coroutines suspend, so after a wait they test
// m_alive and look records up again.
Q_LOGGING_CATEGORY(lcSyncPull, "tuvo.sync.pull")

namespace {

// A record's text, formats and attachments as the note list stores them.
NoteContent recordContentOf(const NoteDocFields &fields) {
  NoteContent content;
  content.text = fields.text;
  content.formats = noteFormatsOf(fields);
  content.attachments = noteAttachmentsOf(fields);
  return content;
}

NoteContent noteContentOf(const Note &note) { return {note->body, note->formats, note->attachments}; }

// What tells one shared moment of a note from another: the text's hash alone while the note
// has no formats or attachments (as bases were named before they kept them), else the hash
// of all three.
QString noteContentHash(const QString &text, const QList<FormatSpan> &formats, const QList<Attachment> &attachments) {
  // Spans and attachments are normalized just as noteSynced does when it stores them in a base, so
  // the hash and the stored lists describe the same form.
  const QList<FormatSpan> spans = normalizeFormatSpans(formats, text.size());
  const QList<Attachment> placed = attachmentOffsets(attachments, text);
  // With nothing but text the plain text hash is returned, so a marker that names the text alone
  // still matches such a note.
  if (spans.isEmpty() && placed.isEmpty()) return noteTextHash(text);
  json::Array rest;
  for (const FormatSpan &span : spans) rest.append(span.toJson());
  for (const Attachment &attachment : placed) rest.append(attachment.toJson());
  // The zero character separates the text from the JSON: text "abc" with one span hashes as abc,
  // the zero character, then a one-element array. Spans come before attachments in that array.
  return noteTextHash(text + QChar(0) + QString::fromUtf8(json::encodeUtf8(json::Value(rest))));
}

// The same formats and attachments on the same text, as sync sees them.
bool sameFormatsAndFiles(const NoteContent &a, const QList<FormatSpan> &formats, const QList<Attachment> &attachments) {
  // Both sides are normalized against a's text, so the answer means something only when the texts
  // are equal. The callers compare the texts first.
  if (normalizeFormatSpans(a.formats, a.text.size()) != normalizeFormatSpans(formats, a.text.size())) return false;
  const QList<Attachment> x = attachmentOffsets(a.attachments, a.text);
  const QList<Attachment> y = attachmentOffsets(attachments, a.text);
  if (x.size() != y.size()) return false;
  for (qsizetype i = 0; i < x.size(); ++i) {
    // Compared through toJson, so a difference that is not written to JSON does not count.
    if (!(x[i].toJson() == y[i].toJson())) return false;
  }
  return true;
}

// An empty optional means the base never kept formats, while an empty list means the note had none
// then; callers treat the two differently. Items that do not parse are dropped, and a base without
// text is read with length 0.
std::optional<QList<FormatSpan>> baseFormatsOf(const NoteBase &base) {
  if (!base.formats) return std::nullopt;
  QList<FormatSpan> out;
  for (const json::Value &item : *base.formats)
    if (const std::optional<FormatSpan> span = FormatSpan::fromJson(item, base.text ? base.text->size() : 0))
      out.append(*span);
  return out;
}

// As with baseFormatsOf, a missing list stays distinct from an empty one, and an entry that does
// not parse is left out.
std::optional<QList<Attachment>> baseAttachmentsOf(const NoteBase &base) {
  if (!base.attachments) return std::nullopt;
  QList<Attachment> out;
  for (const json::Value &item : *base.attachments)
    if (std::optional<Attachment> attachment = Attachment::fromJson(item)) out.append(*attachment);
  return out;
}

// One shape for operations and snapshots, so that both can be sorted into a single sequence by
// seq.
struct PulledItem {
  qint64 seq = 0;
  QString noteId;
  QString deviceId;
  qint64 deviceSeq = 0;
  qint64 epoch = 0;
  QString engine;
  crypto::SealedBox payload;
  bool deleted = false;
  QDateTime at;
  bool isSnapshot = false;
  // A tomb item has no content to open. Its deleted flag alone says whether the note is deleted in
  // the page's space.
  [[nodiscard]] bool isTomb() const { return engine == u"tomb"; }
};

// Counters from another device are range-checked before they steer anything.
constexpr qint64 kMaxPulledCounter = qint64(1) << 52;

// The upper bound is exclusive: 2^52 - 1 passes and 2^52 does not. seq must be at least 1, while
// deviceSeq and epoch may be 0, as deviceSeq is for snapshots.
bool pulledItemUsable(const PulledItem &item) {
  return item.seq > 0 && item.seq < kMaxPulledCounter && item.deviceSeq >= 0 && item.deviceSeq < kMaxPulledCounter &&
         item.epoch >= 0 && item.epoch < kMaxPulledCounter && isStorableNoteId(item.noteId);
}

}  // namespace

// Raises the record's own counter to a number the server already holds and moves waiting entries
// past it. With the counter at 3, waiting entries numbered 4 and 5 and a pulled 5, the counter
// becomes 5 and the entries become 6 and 7.
void SyncEngine::recordOwnSeq(DocRecord &record, qint64 deviceSeq) {
  if (deviceSeq <= 0) return;
  record.deviceSeq = std::max(record.deviceSeq, deviceSeq);
  for (OutboxEntry &entry : record.outbox) {
    // Left as they are: an entry being built, one without a number yet, and one already numbered
    // above the pulled value.
    if (entry.building || !entry.deviceSeq || *entry.deviceSeq > deviceSeq) continue;
    entry.deviceSeq = ++record.deviceSeq;
  }
}

// Looks for the epoch's key without asking the server, in the record first and then in the note. A
// key equal to failedKey is passed over; with no failedKey, any held key for the epoch will do.
std::optional<QByteArray> SyncEngine::heldNoteKey(DocRecord &record, qint64 epoch,
                                                   const std::optional<QByteArray> &failedKey) {
  if (const auto it = record.contentKeys.constFind(epoch); it != record.contentKeys.cend() && it.value() != failedKey)
    return it.value();
  const std::optional<Note> note = m_options.notes->findNote(record.noteId);
  // The note holds one key for one epoch, so the epoch must match. The key is then copied into the
  // record, where the next lookup finds it first.
  if (note && (*note)->contentKey && (*note)->contentKeyEpoch == epoch && (*note)->contentKey != failedKey) {
    record.contentKeys.insert(epoch, *(*note)->contentKey);
    return (*note)->contentKey;
  }
  return std::nullopt;
}

// Returns the note's key for the epoch from what is held, or else from one listing of the space's
// keys. A failedKey means that key did not open a payload: it is not returned again, and a
// different key from the listing also replaces the note's own. Parameters are taken by value
// because the coroutine suspends.
QCoro::Task<std::optional<QByteArray>> SyncEngine::noteKeys(QString noteId, QString spaceId, qint64 epoch,
                                                            std::optional<QByteArray> failedKey, bool mayFetch) {
  // This copy of the pointer stays valid after the engine is gone, so the flag can be read after a
  // wait before any member is touched.
  const std::shared_ptr<bool> alive = m_alive;
  DocRecord *record = m_options.docs->cached(noteId);
  if (!record) co_return std::nullopt;
  if (std::optional<QByteArray> held = heldNoteKey(*record, epoch, failedKey)) co_return held;
  const std::optional<QByteArray> spaceKey = m_options.spaces->spaceKey(spaceId);
  // The listed note keys are sealed with the space key, so without it a fetch would bring nothing
  // that can be opened.
  if (!mayFetch || !spaceKey) co_return std::nullopt;
  std::optional<QList<SpaceKeyEntry>> listed;
  try {
    listed = co_await m_options.client->spaceNoteKeys(spaceId);
  } catch (const ServiceError &error) {
    if (!*alive) co_return std::nullopt;
    qCWarning(lcSyncPull).noquote() << "VeveRized: note keys unavailable: " + error.message();
    // readAgain reads this flag: a failed listing must not mark a note as tried or unopenable,
    // since the key may still exist.
    m_keyFetchFailed = true;
    // The next listing that succeeds calls start() because of this flag.
    m_runOwedAfterKeys = true;
  }
  if (!*alive || m_disposed) co_return std::nullopt;
  if (listed) {
    // The flag is cleared before start() runs, so a run of failed listings leads to one start.
    if (std::exchange(m_runOwedAfterKeys, false)) start();
    // The listing covers the whole space, so keys are stored for every listed note with a cached
    // record, not just the one asked for. Later items of those notes then need no fetch.
    for (const SpaceKeyEntry &entry : std::as_const(*listed)) {
      if (!entry.noteId || entry.contentKeyEpoch <= 0 || entry.contentKeyEpoch >= kMaxPulledCounter) continue;
      DocRecord *keyed = m_options.docs->cached(*entry.noteId);
      if (!keyed) continue;
      const std::optional<QByteArray> opened = crypto::openSealedBox(entry.key.box(), *spaceKey);
      // Only a key of exactly 32 bytes is kept; an entry that does not open or has another length
      // is skipped and the rest are still read.
      if (!opened || opened->size() != 32) continue;
      keyed->contentKeys.insert(entry.contentKeyEpoch, *opened);
      keyed->keyGeneration = int(std::clamp<qint64>(entry.contentKeyGeneration.value_or(entry.keyGeneration), 0,
                                                    std::numeric_limits<int>::max()));
    }
  }
  // The record is looked up again because the pointer from before the wait may no longer be valid.
  record = m_options.docs->cached(noteId);
  if (!record) co_return std::nullopt;
  const auto found = record->contentKeys.constFind(epoch);
  // If the server lists the very key that failed, the caller gets nothing rather than a second try
  // with the same key.
  if (found == record->contentKeys.cend() || found.value() == failedKey) co_return std::nullopt;
  const QByteArray key = found.value();
  if (failedKey) {
    const std::optional<Note> note = m_options.notes->findNote(noteId);
    const std::optional<EngineSpace> space = m_options.spaces->find(spaceId);
    // The note's key is replaced only while the note is still in this space and at this epoch;
    // otherwise the key is returned for reading alone.
    if (note && (*note)->spaceId == spaceId && (*note)->contentKeyEpoch == epoch) {
      // The note's own key was wrong: its edits went up sealed with it, so they go again.
      m_options.notes->setContentKey(noteId, key, epoch,
                                     record->keyGeneration.value_or(space ? space->keyGeneration : 1));
      // A record with unread items lacks their content, so a snapshot of it would not be the whole
      // note. Its history is queued again instead.
      if (hasUnread(*record, spaceId)) {
        requeueHistory(*record, spaceId);
      } else {
        OutboxEntry whole;
        whole.id = newOutboxId();
        whole.spaceId = spaceId;
        whole.snapshot = record->document().toSnapshot();
        whole.covers = 0;
        whole.seed = false;
        record->outbox.append(std::move(whole));
        // The queued snapshot contains every operation counted so far, so both counters start
        // over.
        record->opsSinceSnapshot = 0;
        record->ownOpsSinceSnapshot = 0;
      }
      m_options.docs->markDirty(noteId);
      schedulePush();
    }
  }
  co_return key;
}

// Opens one payload and merges it. Empty means it could not be read or applied, true that the
// document changed, false that nothing changed. Callers rely on the difference: only an empty
// result makes an item unread.
QCoro::Task<std::optional<bool>> SyncEngine::openPulledOp(PulledPayload item, bool countOps, PageKeys &keys) {
  const std::shared_ptr<bool> alive = m_alive;
  if (item.engine != u"fugue1") {
    qCWarning(lcSyncPull).noquote() << "VeveRized: op in unknown engine " + item.engine;
    co_return std::nullopt;
  }
  const std::optional<EngineSpace> space = m_options.spaces->find(item.spaceId);
  std::optional<QByteArray> plain;
  if (space && space->team) {
    // One fetch of the space's keys per note and page: a note the server lists no key for
    // does not ask again for each of its ops.
    const bool mayFetch = !keys.fetched.contains(item.noteId);
    // Noted before the wait and whether or not a fetch follows, so only the note's first item in
    // the page may ask the server at this step.
    keys.fetched.insert(item.noteId);
    std::optional<QByteArray> key = co_await noteKeys(item.noteId, item.spaceId, item.epoch, std::nullopt, mayFetch);
    if (!*alive || m_disposed) co_return std::nullopt;
    if (!key) {
      qCWarning(lcSyncPull).noquote() << u"VeveRized: no key for note "_s + item.noteId + u" at epoch "_s +
                                             QString::number(item.epoch);
      co_return std::nullopt;
    }
    plain = crypto::openSealedBox(item.payload, *key);
    // A key was held but did not open the payload. Once per note and page the listing is fetched
    // again with this key named as failed, which makes noteKeys pass over the held copy.
    if (!plain && !keys.retried.contains(item.noteId)) {
      keys.retried.insert(item.noteId);
      const std::optional<QByteArray> failed = key;
      key = co_await noteKeys(item.noteId, item.spaceId, item.epoch, failed, true);
      if (!*alive || m_disposed) co_return std::nullopt;
      if (key) plain = crypto::openSealedBox(item.payload, *key);
    }
  } else if (m_options.masterKey) {
    // Items of a space that is not a team space are opened with the master key itself. With no
    // master key, plain stays empty and the item counts as unread.
    plain = crypto::openSealedBox(item.payload,
                                  QByteArray(m_options.masterKey->bytes().data(), m_options.masterKey->bytes().size()));
  }
  if (!plain) {
    qCWarning(lcSyncPull).noquote() << u"VeveRized: could not open op "_s + QString::number(item.seq) + u" of "_s +
                                           item.noteId;
    co_return std::nullopt;
  }
  // Looked up only here, after the waits for keys, so the pointer is current when the payload is
  // merged.
  DocRecord *record = m_options.docs->cached(item.noteId);
  if (!record) co_return std::nullopt;
  co_return mergePulledBytes(*record, *plain, item.isSnapshot, countOps);
}

std::optional<bool> SyncEngine::mergePulledBytes(DocRecord &record, const QByteArray &plain, bool isSnapshot,
                                                 bool countOps) {
  // The payload is sealed without the note's id: one that names ids the note holds as other
  // content was listed under the wrong note (or reuses ids) and is left out.
  const qsizetype refusedBefore = record.document().refusedCount();
  std::optional<bool> merged = mergePulledContent(record, plain, isSnapshot, countOps);
  if (record.document().refusedCount() == refusedBefore) return merged;
  qCWarning(lcSyncPull).noquote() << "VeveRized: op of" << record.noteId
                                  << "refused: it names ids the note holds with other content";
  // False rather than empty: the item counts as read without a change, so it is not remembered as
  // unread and pulled again.
  return false;
}

// Tries the quick route for a payload of operations alone, then parses the whole JSON. Text that
// is not a JSON object, or content the document throws on, gives an empty result.
std::optional<bool> SyncEngine::mergePulledContent(DocRecord &record, const QByteArray &plain, bool isSnapshot,
                                                   bool countOps) {
  // A payload of operations alone, as pushes write it: its list is read straight from the
  // text, without a value per operation.
  static constexpr QByteArrayView kOpsOnly("{\"ops\":");
  if (plain.startsWith(kOpsOnly) && plain.endsWith('}')) {
    // Cuts off the prefix and the closing brace: {"ops":[1,2]} has 13 bytes, so 13 - 7 - 1 = 5
    // bytes remain, [1,2]. The length cannot go below zero, because the prefix does not itself end
    // in a brace.
    const QByteArrayView list = QByteArrayView(plain).sliced(kOpsOnly.size(), plain.size() - kOpsOnly.size() - 1);
    if (list.startsWith('[')) {
      try {
        if (const std::optional<bool> changed = record.document().applyOpsUtf8(list)) {
          // Counted only once the list was applied. When applyOpsUtf8 returns nothing, the full
          // parse below takes over and does its own counting, so the item is counted once.
          if (countOps) ++record.opsSinceSnapshot;
          return *changed;
        }
      } catch (const std::exception &error) {
        qCWarning(lcSyncPull).noquote() << "VeveRized: op of" << record.noteId << "not applied:" << error.what();
        return std::nullopt;
      }
    }
  }
  json::Value value;
  try {
    value = json::parseUtf8(plain);
  } catch (const std::exception &) {
    return std::nullopt;
  }
  if (!value.isObject()) return std::nullopt;
  const json::Object &object = value.toObject();
  try {
    if (const json::Value *ops = object.find(u"ops"); ops && ops->isArray()) {
      if (countOps) ++record.opsSinceSnapshot;
      return record.document().applyOps(ops->toArray());
    }
    if (const json::Value *snap = object.find(u"snap"); snap && snap->isObject()) {
      // Only a snapshot item restarts the counters; an operation that happens to carry a snapshot
      // does not. A re-read passes countOps as false and leaves them alone.
      if (countOps && isSnapshot) {
        record.opsSinceSnapshot = 0;
        record.ownOpsSinceSnapshot = 0;
      }
      return record.document().fromSnapshot(snap->toObject());
    }
  } catch (const std::exception &error) {
    qCWarning(lcSyncPull).noquote() << "VeveRized: op of" << record.noteId << "not applied:" << error.what();
    return std::nullopt;
  }
  // An object with neither an ops list nor a snap object counts as read, with nothing to apply.
  return false;
}

// Applies a page in three steps that must keep this order: local edits are staged, items are
// merged into records, and then notes are written and the cursor moves. Leaving early keeps the
// cursor where it was.
QCoro::Task<void> SyncEngine::applyPulledPage(PullPage page) {
  const std::shared_ptr<bool> alive = m_alive;
  co_await m_options.docs->ready();
  if (!*alive || m_disposed) co_return;
  // materializeNote replaces the note's content with the record's, so edits made in the note must
  // be in the record before anything is merged.
  stageLocalChanges();
  const std::optional<EngineSpace> space = m_options.spaces->find(page.spaceId);
  const std::optional<EngineSpace> personal = m_options.spaces->personalSpace();
  if (!space || !personal) co_return;
  // Notes of the personal space carry no space id in the note store, while records do.
  const std::optional<QString> notesSpace = space->team ? std::optional<QString>(space->id) : std::nullopt;

  QList<PulledItem> items;
  items.reserve(page.ops.size() + page.snapshots.size());
  for (const PulledOp &op : std::as_const(page.ops))
    items.append({op.seq, op.noteId, op.deviceId, op.deviceSeq, op.epoch, op.engine, op.payload, op.deleted, op.at,
                  false});
  // Snapshots get deviceSeq 0, which keeps them away from recordOwnSeq.
  for (const PulledSnapshot &snap : std::as_const(page.snapshots))
    items.append({snap.seq, snap.noteId, snap.deviceId, 0, snap.epoch, snap.engine, snap.payload, snap.deleted,
                  snap.at, true});
  items.removeIf([](const PulledItem &item) { return !pulledItemUsable(item); });
  // The sort is stable and operations were added first, so an operation comes before a snapshot
  // with the same seq.
  std::stable_sort(items.begin(), items.end(),
                   [](const PulledItem &a, const PulledItem &b) { return a.seq < b.seq; });

  const QString deviceId = m_options.state->ensureDeviceId();
  QStringList order;
  QHash<QString, ApplyOptions> touched;
  PageKeys pageKeys;
  for (const PulledItem &item : std::as_const(items)) {
    const PulledPayload payload{item.noteId, page.spaceId, item.engine, item.payload,
                                item.seq,    item.epoch,   item.isSnapshot};
    // Items at or below the cursor were handled earlier and may only go through a re-read. With
    // the cursor at 40, item 39 goes to rereadItem and item 41 is applied.
    if (item.seq <= m_options.state->cursorFor(page.spaceId)) {
      co_await rereadItem(payload, item.deviceId != deviceId, item.isTomb(), item.at, order, touched, pageKeys);
      if (!*alive || m_disposed) co_return;
      continue;
    }
    // order keeps the sequence in which notes were first touched, which the hash does not.
    if (!touched.contains(item.noteId)) order.append(item.noteId);
    ApplyOptions &options = touched[item.noteId];
    // Overwritten by each later item, so the last one decides: a deletion followed by a newer
    // operation leaves the note undeleted.
    options.deleted = item.deleted;
    options.at = item.at;
    DocRecord *record = m_options.docs->cached(item.noteId);
    if (!record) {
      record = m_options.docs->createRecord(item.noteId, page.spaceId);
      if (!record) continue;
      options.fresh = true;
    } else if (!record->seeded && item.deviceId != deviceId) {
      // Rebuilt from the server's history; the local text survives in materializeNote.
      // This replica's clock carries over, so its next operations never reuse an id.
      const std::optional<qint64> ownClock = record->document().clockOf(record->replicaId);
      auto fresh = std::make_unique<NoteDoc>(record->replicaId);
      // With a clock of 12, the empty document starts at 12 for this replica, although it holds
      // none of those operations yet.
      if (ownClock) {
        json::Object seeded = fresh->toSnapshot();
        seeded.insert(u"clock"_s, json::Object{{record->replicaId, *ownClock}});
        fresh->fromSnapshot(seeded);
      }
      record->setDocument(std::move(fresh));
      record->snapshotText.reset();
      // Waiting entries belong to the discarded document and go with it. An entry in flight stays,
      // because its request is already under way.
      record->outbox.removeIf([](const OutboxEntry &e) { return !e.inFlight; });
      record->deviceSeq = 0;
      record->offline = false;
      options.fresh = true;
    }
    // Taken once, before materializeNote overwrites the note, because it is the only copy of the
    // local text to compare with or keep.
    if (options.fresh && !options.localBefore) options.localBefore = m_options.notes->findNote(item.noteId);
    record->seeded = true;
    if (!item.isTomb()) record->serverEpoch = std::max(record->serverEpoch, item.epoch);
    // The record follows the note into the page's space, except on a deletion there, or while the
    // outbox holds a move out of that space. Following in that case would undo the local move.
    if (record->spaceId != page.spaceId && !(item.isTomb() && item.deleted)) {
      const bool leaving = std::any_of(record->outbox.begin(), record->outbox.end(),
                                       [&](const OutboxEntry &e) { return e.from == page.spaceId; });
      if (!leaving) record->spaceId = page.spaceId;
    }
    if (item.isTomb()) {
      if (item.deleted) {
        // A waiting entry is moving the note into this space, so an earlier deletion there must
        // not remove it.
        const bool movingIn = std::any_of(record->outbox.begin(), record->outbox.end(), [&](const OutboxEntry &e) {
          return e.spaceId == page.spaceId && e.from && *e.from != page.spaceId;
        });
        if (movingIn) options.deleted = false;
      }
    } else {
      // This device's own operation has come back. Waiting entries are renumbered before anything
      // suspends.
      if (item.deviceId == deviceId && item.deviceSeq > 0) recordOwnSeq(*record, item.deviceSeq);
      const std::optional<bool> opened = co_await openPulledOp(payload, true, pageKeys);
      if (!*alive || m_disposed) co_return;
      // Fetching a key gives the event loop a turn; the record is looked up again.
      record = m_options.docs->cached(item.noteId);
      if (!record) continue;
      // Only another device's item can be content this record lacks, and it is remembered only
      // while the record belongs to the page's space.
      if (!opened && item.deviceId != deviceId && record->spaceId == page.spaceId) {
        // Keeps the lowest unread seq of the space: with 30 stored, a failure at 35 changes
        // nothing and one at 20 replaces it. A seq kept for another space is replaced.
        if (!(record->unreadSpaceId == page.spaceId && record->unreadSeq && *record->unreadSeq <= item.seq)) {
          record->unreadSpaceId = page.spaceId;
          record->unreadSeq = item.seq;
        }
        if (!m_readAgainNotes.contains(item.noteId) && !m_readAgainFound.contains(item.noteId))
          m_readAgainFound.insert(item.noteId, item.seq);
      }
      // Only ever set to true within the page, so one item that changed the document is enough to
      // have the note written.
      if (opened.value_or(false)) touched[item.noteId].changed = true;
    }
    // The document store's task lists follow every change made through markDirty.
    m_options.docs->markDirty(item.noteId);
  }

  // Notes are written after the whole page is merged, once each, however many items touched them.
  for (const QString &noteId : std::as_const(order)) materializeNote(noteId, touched.value(noteId), notesSpace);
  // The cursor never goes back: a re-read page ending at 50 leaves a cursor of 90 at 90.
  if (page.cursor > 0 && page.cursor < kMaxPulledCounter)
    m_options.state->advanceCursor(page.spaceId, std::max(m_options.state->cursorFor(page.spaceId), page.cursor));
  if (!order.isEmpty()) {
    if (m_options.recordSyncSoon) m_options.recordSyncSoon();
    notifyChanged();
  }
}

// Gives an old item a second chance, but only for a note that readAgain is following. Counters
// stay as they are, since countOps is false.
QCoro::Task<void> SyncEngine::rereadItem(PulledPayload item, bool otherDevice, bool tomb, QDateTime at,
                                         QStringList &order, QHash<QString, ApplyOptions> &touched, PageKeys &keys) {
  const std::shared_ptr<bool> alive = m_alive;
  if (tomb || !m_readAgainNotes.contains(item.noteId)) co_return;
  const DocRecord *record = m_options.docs->cached(item.noteId);
  // Items before the first unread one are already in the document: with an unread seq of 30, item
  // 29 is skipped and item 30 is opened.
  if (!record || record->unreadSpaceId != item.spaceId || !record->unreadSeq || *record->unreadSeq > item.seq)
    co_return;
  // The id and seq are copied because item is moved into openPulledOp below.
  const QString noteId = item.noteId;
  const qint64 seq = item.seq;
  const std::optional<bool> opened = co_await openPulledOp(std::move(item), false, keys);
  if (!*alive || m_disposed) co_return;
  if (!opened) {
    // Items arrive in rising seq, so keeping the first failure keeps the lowest one. readAgain
    // makes it the note's new unread seq.
    if (otherDevice && !m_readAgainFound.contains(noteId)) m_readAgainFound.insert(noteId, seq);
    co_return;
  }
  if (*opened) {
    if (!touched.contains(noteId)) order.append(noteId);
    ApplyOptions &options = touched[noteId];
    options.changed = true;
    options.at = at;
  }
  if (m_options.docs->cached(noteId)) m_options.docs->markDirty(noteId);
}

// Pulls again from the earliest unread item up to the present cursor, then works out for each note
// what is still unread. Progress is kept between runs, so a long stretch can be covered in
// several.
QCoro::Task<void> SyncEngine::readAgain(QString spaceId) {
  const std::shared_ptr<bool> alive = m_alive;
  co_await m_options.docs->ready();
  if (!*alive || m_disposed) co_return;
  const qint64 cursor = m_options.state->cursorFor(spaceId);
  QHash<QString, qint64> wanted;  // note id → its unread seq when the re-read began
  for (const auto &[id, record] : m_options.docs->records()) {
    // An unread item above the cursor is left out, because the normal pull has yet to reach it.
    if (record->unreadSpaceId != spaceId || !record->unreadSeq || *record->unreadSeq > cursor) continue;
    // A note already tried with this same unread seq is not tried again; a changed seq makes it
    // eligible once more.
    if (m_readAgainTried.value(id, -1) == *record->unreadSeq || !m_options.notes->findNote(id)) continue;
    wanted.insert(id, *record->unreadSeq);
  }
  if (wanted.isEmpty()) co_return;
  m_readAgainNotes = QSet<QString>(wanted.keyBegin(), wanted.keyEnd());
  m_readAgainFound.clear();
  m_keyFetchFailed = false;
  qint64 from = cursor;
  for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
    const auto progress = m_readAgainProgress.constFind(it.key());
    // Stored progress counts only if it belongs to the same unread seq. Otherwise the pull starts
    // one before it, so an unread seq of 30 starts after 29 and includes item 30.
    const qint64 start =
        progress != m_readAgainProgress.cend() && progress->second == it.value() ? progress->first : it.value() - 1;
    // One pull serves all the notes, so it starts at the earliest point any of them needs.
    from = std::min(from, start);
  }
  qint64 after = from;
  bool completed = false;
  try {
    for (int pages = 0; pages < kMaxPages; ++pages) {
      PullPage page = co_await m_options.client->pullOps(spaceId, after);
      if (!*alive || m_disposed) co_return;
      page.spaceId = spaceId;
      const bool more = page.hasMore;
      const qint64 pageCursor = page.cursor;
      if (!page.ops.isEmpty() || !page.snapshots.isEmpty()) co_await serializePage(std::move(page));
      if (!*alive || m_disposed) co_return;
      if (pageCursor > after && pageCursor < kMaxPulledCounter) after = pageCursor;
      // Reaching the cursor read at the start is enough, as everything beyond it belongs to the
      // normal pull.
      if (!more || after >= cursor) {
        completed = true;
        break;
      }
    }
  } catch (...) {
    if (*alive) {
      // Left filled, these sets would make later pages treat the notes as still being re-read. The
      // error itself goes on to the caller.
      m_readAgainNotes.clear();
      m_readAgainFound.clear();
    }
    throw;
  }
  for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
    DocRecord *record = m_options.docs->cached(it.key());
    if (!record) continue;
    const qint64 u = it.value();
    // v is the first seq still unread. If the pull began before u, it is the first failure found,
    // or nothing. If it resumed beyond u, item u was not read this time and stays unread: from 29
    // with a failure at 34 gives 34, from 80 with u at 30 gives 30.
    const std::optional<qint64> v = from < u ? (m_readAgainFound.contains(it.key())
                                                     ? std::optional<qint64>(m_readAgainFound.value(it.key()))
                                                     : std::nullopt)
                                             : std::optional<qint64>(u);
    m_readAgainProgress.remove(it.key());
    if (completed) {
      // With a failed key listing the note is not marked as tried, so a later run may take it up
      // again.
      if (!m_keyFetchFailed) m_readAgainTried.insert(it.key(), u);
      record->unreadSeq = v;
      if (v && !m_keyFetchFailed) m_unopenableNotes.insert(it.key());
      if (!v) m_unopenableNotes.remove(it.key());
    } else {
      // The pull stopped early, so everything past after is still unchecked. Stopping at 60 with
      // no failure gives 61; with a failure at 34 it stays 34.
      record->unreadSeq = std::min(v.value_or(after + 1), after + 1);
      // Item u itself failed again, so the next run may go on from after instead of repeating the
      // same pages.
      if (v == u && !m_keyFetchFailed) m_readAgainProgress.insert(it.key(), {after, u});
    }
    // The space and the seq are set and cleared together, since a seq means nothing without its
    // space.
    record->unreadSpaceId = record->unreadSeq ? std::optional<QString>(spaceId) : std::nullopt;
    m_options.docs->markDirty(it.key());
  }
  m_readAgainNotes.clear();
  m_readAgainFound.clear();
}

// Writes the record into the note without a pulled page. changed is set because materializeNote
// would otherwise leave an existing note as it is.
void SyncEngine::refreshNoteFromRecord(const QString &noteId, Instant at, const std::optional<QString> &spaceId) {
  if (!m_options.docs->cached(noteId)) return;
  ApplyOptions options;
  options.changed = true;
  options.at = at.toDateTime();
  materializeNote(noteId, options, spaceId);
}

// Keeps, once, the notes as they were loaded, each with its saved marker. It must run before
// syncing alters the notes, since loadedBase offers these copies as merge bases. Notes with a
// staged marker are left out, as the server may not have all of their text.
void SyncEngine::rememberLoadedNotes() {
  if (m_loadedNotes || !m_options.notes->isLoaded()) return;
  m_loadedNotes.emplace();
  for (const Note &note : m_options.notes->notes())
    if (const std::optional<SavedNoteBase> marker = m_options.state->noteBase(note->id); marker && !marker->staged)
      m_loadedNotes->insert(note->id, {note, marker->hash});
}

// Returns the note as loaded only if its content still hashes to its marker, which means it held
// no edits of its own then. Otherwise it cannot serve as a base.
std::optional<Note> SyncEngine::loadedBase(const QString &noteId) const {
  if (!m_loadedNotes) return std::nullopt;
  const auto it = m_loadedNotes->constFind(noteId);
  if (it == m_loadedNotes->cend()) return std::nullopt;
  const Note &loaded = it->first;
  // A marker saved before bases kept formats and attachments names the text alone.
  if (noteContentHash(loaded->body, loaded->formats, loaded->attachments) != it->second &&
      noteTextHash(loaded->body) != it->second)
    return std::nullopt;
  return it->first;
}

// Brings notes and records back in step when only one of them reached the disk. Each note that
// differs is either rewritten from its record or merged with it over a known base. Returns false
// while the personal space or the document store is not ready.
bool SyncEngine::catchUpNotesWithRecords() {
  const std::optional<EngineSpace> personal = m_options.spaces->personalSpace();
  if (!personal || !m_options.docs->loaded()) return false;
  rememberLoadedNotes();
  // A copy of the list, because updateContent and materializeNote change the store during the
  // loop.
  const QList<Note> snapshot = m_options.notes->notes();
  for (const Note &note : snapshot) {
    DocRecord *record = m_options.docs->cached(note->id);
    if (!record || !record->seeded) continue;
    const NoteContent theirs = recordContentOf(record->document().fields());
    const NoteContent ours = noteContentOf(note);
    const bool sameText = theirs.text == ours.text;
    if (sameText && sameFormatsAndFiles(ours, theirs.formats, theirs.attachments)) continue;
    const std::optional<QString> space =
        record->spaceId == personal->id ? std::nullopt : std::optional<QString>(record->spaceId);
    // The record reached the disk with pulled operations, the note list did not. Which text
    // the saved note was edited from tells its own edits from the record's news.
    const std::optional<SavedNoteBase> marker = m_options.state->noteBase(note->id);
    qsizetype at = -1;
    if (marker) {
      // Searches from the newest base back, so the latest one with the marker's hash is used.
      for (qsizetype i = record->noteBases.size() - 1; i >= 0 && at < 0; --i)
        if (record->noteBases[i].hash == marker->hash) at = i;
    }
    // Over one text only a base that kept the formats and attachments tells whose they are.
    if (sameText && (at < 0 || !record->noteBases[at].text || !record->noteBases[at].formats)) continue;
    bool caughtUp = false;
    if (at >= 0) {
      // A later staging took the note's edits into the record: the record holds them all.
      const bool stagedLater = std::any_of(record->noteBases.cbegin() + at + 1, record->noteBases.cend(),
                                           [](const NoteBase &base) { return base.staged; });
      const NoteBase &from = record->noteBases[at];
      const std::optional<QList<FormatSpan>> baseFormats = baseFormatsOf(from);
      const std::optional<QList<Attachment>> baseFiles = baseAttachmentsOf(from);
      // Nothing the base knows of changed in the note: the record's content is all it needs.
      const bool noteUnchanged = from.text && *from.text == ours.text &&
                                 sameFormatsAndFiles(ours, baseFormats.value_or(ours.formats),
                                                     baseFiles.value_or(ours.attachments));
      if (stagedLater || noteUnchanged) {
        caughtUp = true;
      } else if (from.text) {
        // A three-way merge: what the note changed since the base is joined with what the record
        // changed since.
        const NoteContent merged = mergeNoteContent(*from.text, baseFormats, baseFiles, ours, theirs);
        m_options.notes->updateContent(note->id, merged.text, merged.formats, merged.attachments, std::nullopt,
                                       false);
        // The note now stands on the record's content; staging sends only its own edits.
        noteSynced(*record, theirs.text, theirs.formats, theirs.attachments, false);
        continue;
      }
    } else if (const std::optional<Note> loaded = loadedBase(note->id)) {
      // The note list reached the disk with pulled content, the record did not: it is behind
      // and gets that content from the server again. Only the note's own edits are staged.
      const NoteContent merged =
          mergeNoteContent((*loaded)->body, (*loaded)->formats, (*loaded)->attachments, ours, theirs);
      // The merge added nothing to the record's content, so the note has no edits of its own and
      // is simply rewritten.
      if (merged.text == theirs.text && sameFormatsAndFiles(merged, theirs.formats, theirs.attachments)) {
        caughtUp = true;
      } else {
        m_options.notes->updateContent(note->id, merged.text, merged.formats, merged.attachments, std::nullopt,
                                       false);
        noteSynced(*record, theirs.text, theirs.formats, theirs.attachments, false);
        continue;
      }
    } else {
      // Nothing tells what the note was edited from: an unsent edit stays as it is.
      caughtUp = !note.needsSync();
    }
    if (!caughtUp) continue;
    ApplyOptions options;
    options.changed = true;
    // The note keeps its own time; materializeNote would otherwise stamp it with the present.
    options.at = note->updatedAt.toDateTime();
    materializeNote(note->id, options, space);
  }
  return true;
}

// Remembers content that the note and its record have in common, as the newest base in the record
// and as the marker in the sync state. Later merges use it to tell local edits from pulled ones.
void SyncEngine::noteSynced(DocRecord &record, const QString &text, const QList<FormatSpan> &formats,
                            const QList<Attachment> &attachments, bool staged) {
  const QString hash = noteContentHash(text, formats, attachments);
  QList<NoteBase> &bases = record.noteBases;
  if (!bases.isEmpty() && bases.last().hash == hash) {
    // The same content again adds no base, and once staged a base stays staged.
    bases.last().staged = bases.last().staged || staged;
    if (!bases.last().text) bases.last().text = text;
  } else {
    bases.append(NoteBase{hash, text, std::nullopt, std::nullopt, staged});
    // The list is bounded; the oldest base goes first.
    if (bases.size() > DocRecord::kMaxNoteBases) bases.removeFirst();
  }
  // Also completes an older base that kept only its text, now that the same content is at hand.
  if (!bases.last().formats || !bases.last().attachments) {
    json::Array formatList;
    for (const FormatSpan &span : normalizeFormatSpans(formats, text.size())) formatList.append(span.toJson());
    json::Array attachmentList;
    for (const Attachment &attachment : attachmentOffsets(attachments, text)) attachmentList.append(attachment.toJson());
    bases.last().formats = std::move(formatList);
    bases.last().attachments = std::move(attachmentList);
  }
  // Before a staging only hashes are needed: a note saved from then finds its edits in it.
  if (bases.last().staged) {
    // With three bases and the last one staged, the first two keep only their hash and staged
    // flag.
    for (qsizetype i = 0; i + 1 < bases.size(); ++i) {
      bases[i].text.reset();
      bases[i].formats.reset();
      bases[i].attachments.reset();
    }
  }
  if (bases.size() > 1) m_olderNoteBases = true;
  // A note whose staged edits are not yet on disk in its record counts as staged: its text
  // is not all on the server.
  const bool holdsStaged = staged || m_options.notes->stagedIds().contains(record.noteId);
  m_options.state->setNoteBase(record.noteId, SavedNoteBase{hash, holdsStaged});
  m_options.docs->markDirty(record.noteId);
}

// Once a marker is saved, bases older than the one it names are no longer needed. With hashes A,
// B, C and a saved B, A is removed. If no base matches, or only the first does, the list stays as
// it is.
void SyncEngine::dropOlderNoteBases(const QMap<QString, SavedNoteBase> &saved) {
  for (auto it = saved.cbegin(); it != saved.cend(); ++it) {
    DocRecord *record = m_options.docs->cached(it.key());
    if (!record) continue;
    QList<NoteBase> &bases = record->noteBases;
    for (qsizetype i = bases.size() - 1; i > 0; --i) {
      if (bases[i].hash != it->hash) continue;
      // Written with the record's next change; until then the file keeps a few more.
      bases.remove(0, i);
      break;
    }
  }
}

// Writes one record into the note store. Deletions are settled first, then a pending local
// deletion, and only then is the content written. A fresh record over an existing note also has to
// keep local text that the server does not have.
void SyncEngine::materializeNote(const QString &noteId, const ApplyOptions &options,
                                 const std::optional<QString> &spaceId) {
  DocRecord *record = m_options.docs->cached(noteId);
  if (!record) return;
  const Instant at = options.at.isValid() ? Instant::fromDateTime(options.at) : m_scheduler.clock().now();
  NoteStore &notes = *m_options.notes;
  const std::optional<Note> current = notes.findNote(noteId);
  // Nothing of a new record could be read and there is no note, so no empty note is created.
  if (!current && options.fresh && !options.changed && !options.deleted) return;
  if (options.deleted) {
    // The deletion concerns another space than the one the note is in now, so the note stays.
    if (current && (*current)->spaceId != spaceId) return;
    NoteTombstone stone;
    stone.id = noteId;
    stone.deletedAt = at;
    stone.syncedAt = at;
    stone.spaceId = spaceId;
    notes.applyRemoteTombstones({stone});
    return;
  }
  // The user deleted the note here and the server does not know it yet.
  const bool localDeletion = std::any_of(notes.tombstones().begin(), notes.tombstones().end(), [&](const auto &t) {
    return t.id == noteId && t.spaceId == spaceId && t.needsSync();
  });
  if (localDeletion) {
    const bool deletionSending = std::any_of(record->outbox.begin(), record->outbox.end(), [](const OutboxEntry &e) {
      return e.deleted.value_or(false) && (e.building || e.inFlight);
    });
    // The deletion stands if nothing new was merged or if it is already being sent. Otherwise the
    // pulled change wins: waiting deletions and the tombstones go, and the note is written again
    // below.
    if (!options.changed || deletionSending) return;
    record->outbox.removeIf([](const OutboxEntry &e) { return e.deleted.value_or(false); });
    QList<NoteTombstone> revived;
    for (const NoteTombstone &t : notes.tombstones())
      if (t.id == noteId && t.spaceId == spaceId) revived.append(t);
    notes.removeTombstones(revived);
  }
  if (!options.changed && !options.fresh && current) return;

  NoteDoc &doc = record->document();
  const NoteDocFields fields = doc.fields();
  // Starts from the present note, so fields the record does not carry keep their values.
  NoteData data = current ? current->data() : NoteData{};
  data.id = noteId;
  data.body = fields.text;
  data.formats = noteFormatsOf(fields);
  data.attachments = noteAttachmentsOf(fields);
  data.drawing = noteDrawingOf(fields);
  data.createdAt = fields.createdMs ? Instant::fromMillis(*fields.createdMs) : current ? (*current)->createdAt : at;
  data.updatedAt = at;
  // Unlike the creation time, these have no fallback: a field missing in the record clears the
  // note's archived, hidden or trashed state.
  data.archivedAt = fields.archivedMs ? std::optional(Instant::fromMillis(*fields.archivedMs)) : std::nullopt;
  data.hiddenAt = fields.hiddenMs ? std::optional(Instant::fromMillis(*fields.hiddenMs)) : std::nullopt;
  data.trashedAt = fields.trashedMs ? std::optional(Instant::fromMillis(*fields.trashedMs)) : std::nullopt;
  data.syncedAt = at;
  data.spaceId = spaceId;

  // The note list reached the disk with this text, its record never did: the server's
  // history is the record, and the note's edits since go on top of it.
  const std::optional<Note> base = options.fresh && current ? loadedBase(noteId) : std::nullopt;
  if (base) {
    m_loadedNotes->remove(noteId);
    // Both sides are copied before putRemote: the store's note is about to be replaced, and data
    // is moved away.
    const Note local = *current;
    const NoteContent remote{data.body, data.formats, data.attachments};
    notes.putRemote(Note(std::move(data)));
    const std::optional<Note> put = notes.findNote(noteId);
    // The store may hold something other than what was given. A base is recorded only for content
    // that is really there.
    if (!put || put->needsSync() || (*put)->body != remote.text) return;
    noteSynced(*record, remote.text, remote.formats, remote.attachments, false);
    // No edits since the base, so the pulled content is already the right result.
    if (local->body == (*base)->body && local->formats == (*base)->formats &&
        local->attachments == (*base)->attachments)
      return;
    const NoteContent merged =
        mergeNoteContent((*base)->body, (*base)->formats, (*base)->attachments, noteContentOf(local), remote);
    notes.updateContent(noteId, merged.text, merged.formats, merged.attachments, std::nullopt, false);
    stageSoon();
    return;
  }
  if (options.fresh && options.localBefore &&
      ((*options.localBefore)->body != data.body ||
       (*options.localBefore)->drawing.has_value() != data.drawing.has_value())) {
    // The newer side keeps the note. A local note from 10:05 against an item from 10:00 is touched
    // and staged again; an older one is saved as a separate copy before the pulled content
    // replaces it.
    if ((*options.localBefore)->updatedAt > at) {
      notes.touchNote(noteId);
      stageSoon();
      return;
    }
    (void)notes.copyNote(*options.localBefore);
  }
  // Copied because data is moved into the store on the next line and the text is still needed for
  // the check.
  const QString body = data.body;
  notes.putRemote(Note(std::move(data)));
  // The base is recorded only if the store now holds exactly this text with nothing left to send.
  // Otherwise a later merge would take unsent edits for shared content.
  if (const std::optional<Note> put = notes.findNote(noteId); put && (*put)->body == body && !put->needsSync())
    noteSynced(*record, body, (*put)->formats, (*put)->attachments, false);
}

}  // namespace tuvo::sync
