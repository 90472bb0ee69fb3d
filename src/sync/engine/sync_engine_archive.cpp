// Restoring from the key archive: the personal notes of an earlier key generation are read
// from the archived log with the earlier master key and brought back under the current keys.
#include "account/crypto/sealed_box.h"
#include "core/json/json.h"
#include "drawings/drawing.h"
#include "model/format_span.h"
#include "model/note_doc.h"
#include "model/note_doc_fields.h"
#include "model/note_store.h"
#include "sync/engine/sync_engine.h"
#include "sync/store/doc_record.h"
#include "sync/store/doc_store.h"

#include <QCoroFuture>

#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;

namespace tuvo::sync {

namespace {

struct ArchivedItem {
  qint64 seq = 0;
  QString noteId;
  QString engine;
  crypto::SealedBox payload;
  bool deleted = false;
};

// The page's items in the server's order; ids and numbers from the server are checked first.
QList<ArchivedItem> archivedItemsOf(const PullPage &page) {
  // Ops and snapshots arrive in two lists but share one numbering, so they are merged before
  // sorting: ops 7 and 9 with a snapshot 8 are applied as 7, 8, 9. The sort is stable and ops are
  // appended first, so an op comes before a snapshot of the same seq.
  QList<ArchivedItem> items;
  for (const PulledOp &op : page.ops) items.append({op.seq, op.noteId, op.engine, op.payload, op.deleted});
  for (const PulledSnapshot &snap : page.snapshots)
    items.append({snap.seq, snap.noteId, snap.engine, snap.payload, snap.deleted});
  items.removeIf([](const ArchivedItem &item) { return item.seq <= 0 || !isStorableNoteId(item.noteId); });
  std::stable_sort(items.begin(), items.end(), [](const ArchivedItem &a, const ArchivedItem &b) { return a.seq < b.seq; });
  return items;
}

// One archived item applied to the rebuilt document; items that do not open or decode are
// left out quietly.
void applyArchivedItem(NoteDoc &doc, const ArchivedItem &item, const QByteArray &key) {
  // The engine is checked before the box is opened, so an item in another format costs no
  // decryption and never reaches the document.
  if (item.engine != u"fugue1") return;
  const std::optional<QByteArray> plain = crypto::openSealedBox(item.payload, key);
  if (!plain) return;
  try {
    const json::Value value = json::parseUtf8(*plain);
    if (!value.isObject()) return;
    const json::Object &object = value.toObject();
    if (const json::Value *ops = object.find(u"ops"); ops && ops->isArray()) {
      (void)doc.applyOps(ops->toArray());
    } else if (const json::Value *snap = object.find(u"snap"); snap && snap->isObject()) {
      (void)doc.fromSnapshot(snap->toObject());
    }
  } catch (const std::exception &) {
  }
}

// The document's whole history in batches that each stay within one outbox entry.
QList<std::pair<json::Array, qint64>> archivedHistoryBatches(const NoteDoc &doc, qint64 maxBytes) {
  QList<std::pair<json::Array, qint64>> out;
  for (const json::Array &batch : doc.mergeRemote()) {
    json::Array part;
    // The 2 counts the array's brackets, and each op adds one byte for a comma, so the estimate is
    // one byte above the encoded text: ops of 10 and 20 bytes give 2 + 11 + 21 = 34 for 33 real
    // bytes.
    qint64 size = 2;
    for (const json::Value &op : batch) {
      const qint64 opSize = json::encodeUtf8(op).size() + 1;
      // An op that would pass the limit closes the current batch and starts the next;
      // std::exchange hands out the old values and resets both in one step. The empty check
      // prevents an empty batch when the first op alone is over the limit; that op then travels by
      // itself.
      if (!part.empty() && size + opSize > maxBytes) out.append({std::exchange(part, {}), std::exchange(size, 2)});
      part.push_back(op);
      size += opSize;
    }
    if (!part.empty()) out.append({std::move(part), size});
  }
  return out;
}

// A note made from a restored document: personal, without a content key.
Note archivedNoteOf(const QString &noteId, NoteDoc &doc, Instant now) {
  const NoteDocFields fields = doc.fields();
  NoteData data;
  data.id = noteId;
  data.body = fields.text;
  data.formats = noteFormatsOf(fields);
  data.attachments = noteAttachmentsOf(fields);
  data.drawing = noteDrawingOf(fields);
  // A document without a creation time takes the moment of the restore, whereas missing archive,
  // hide and trash times stay unset, because a value there would put the note into that state.
  data.createdAt = fields.createdMs ? Instant::fromMillis(*fields.createdMs) : now;
  data.updatedAt = now;
  data.archivedAt = fields.archivedMs ? std::optional(Instant::fromMillis(*fields.archivedMs)) : std::nullopt;
  data.hiddenAt = fields.hiddenMs ? std::optional(Instant::fromMillis(*fields.hiddenMs)) : std::nullopt;
  data.trashedAt = fields.trashedMs ? std::optional(Instant::fromMillis(*fields.trashedMs)) : std::nullopt;
  data.contentKeyEpoch = 1;
  data.contentKeyGeneration = 1;
  return Note(std::move(data));
}

}  // namespace

QCoro::Task<std::optional<std::pair<int, int>>> SyncEngine::restoreArchived(crypto::MasterKey earlier,
                                                                            ArchivePages pages) {
  // This copy of the pointer lives in the coroutine, so the flag can still be read if the engine
  // goes away during a co_await. After each wait *alive is tested before m_disposed, because the
  // latter is a member of the engine.
  const std::shared_ptr<bool> alive = m_alive;
  const std::optional<EngineSpace> personal = m_options.spaces->personalSpace();
  if (!personal || m_disposed) co_return std::nullopt;
  const QString spaceId = personal->id;
  QFuture<void> docsReady = m_options.docs->ready();
  co_await docsReady;
  if (!*alive || m_disposed) co_return std::nullopt;
  // Edits made so far enter the records' documents first, so the archived history below merges
  // with them and not with an older state.
  stageLocalChanges();

  QByteArray key(earlier.bytes().data(), earlier.bytes().size());
  // The copy of the earlier key goes with the restore, however it ends.
  struct ArchiveKeyWipe {
    // The guard is declared after the key, so it runs while the bytes still exist, on early
    // returns and exceptions too. QByteArray shares its buffer between copies: if a copy of the
    // key were still held then, fill() would detach and zero a new buffer instead of the shared
    // one, so pass the key on by reference.
    QByteArray &bytes;
    ~ArchiveKeyWipe() { bytes.fill('\0'); }
  } wipe{key};
  // Keeps the order in which notes first appear in the log; the map would give them sorted by id.
  QStringList order;
  std::map<QString, std::unique_ptr<NoteDoc>> rebuilt;
  QSet<QString> deleted;
  qint64 cursor = 0;
  for (;;) {
    QCoro::Task<std::optional<PullPage>> fetching = pages(cursor);
    const std::optional<PullPage> page = co_await std::move(fetching);
    if (!*alive || m_disposed) co_return std::nullopt;
    // The end of the archive is no failure: what earlier pages brought is still restored.
    if (!page) break;
    for (const ArchivedItem &item : archivedItemsOf(*page)) {
      if (item.engine == u"tomb") {
        if (item.deleted) deleted.insert(item.noteId);
        continue;
      }
      // The last word in the log counts: ops 5, tomb 6, ops 9 keeps the note, while ops 5, tomb 6
      // leaves it marked and the restore passes over it. Pages must therefore be read to the end
      // before any note is brought back.
      deleted.remove(item.noteId);
      std::unique_ptr<NoteDoc> &doc = rebuilt[item.noteId];
      if (!doc) {
        doc = std::make_unique<NoteDoc>(u"archive"_s);
        order.append(item.noteId);
      }
      applyArchivedItem(*doc, item, key);
    }
    // A cursor that does not move on would read the same page for ever.
    if (!page->hasMore || page->cursor <= cursor) break;
    cursor = page->cursor;
  }

  QSet<QString> tombstoned;
  for (const NoteTombstone &stone : m_options.notes->tombstones()) tombstoned.insert(stone.id);
  const Instant now = m_scheduler.clock().now();
  QList<Note> restoredNotes;
  int merged = 0;
  for (const QString &noteId : std::as_const(order)) {
    if (deleted.contains(noteId) || tombstoned.contains(noteId)) continue;
    NoteDoc &doc = *rebuilt.at(noteId);
    DocRecord *record = m_options.docs->cached(noteId);
    if (const std::optional<Note> current = m_options.notes->findNote(noteId)) {
      // Archived history goes only into notes that are personal on both sides, the note list and
      // its record; a note since moved to a team space stays as it is.
      if ((*current)->spaceId || !record || record->spaceId != spaceId) continue;
      const QList<std::pair<json::Array, qint64>> batches = archivedHistoryBatches(doc, kMaxEntryBytes);
      bool changed = false;
      // The call stands left of the ||, so each batch is applied even after an earlier one changed
      // the document; the other way round, the first change would skip the rest.
      for (const auto &[ops, size] : batches) changed = record->document().applyOps(ops) || changed;
      // History the document already holds queues nothing, so restoring the same archive twice
      // does not fill the outbox again.
      if (!changed) continue;
      for (const auto &[ops, size] : batches) {
        OutboxEntry entry;
        entry.id = newOutboxId();
        entry.spaceId = spaceId;
        entry.ops = ops;
        // Each entry takes the next number of this record: from deviceSeq 4, two batches become 5
        // and 6.
        entry.deviceSeq = ++record->deviceSeq;
        entry.size = size;
        entry.covers = 0;
        record->outbox.append(std::move(entry));
      }
      m_options.docs->markDirty(noteId);
      ApplyOptions options;
      options.changed = true;
      options.at = now.toDateTime();
      materializeNote(noteId, options, std::nullopt);
      ++merged;
      continue;
    }
    // A record whose note is missing from the list is left alone, so no second record is made for
    // the id.
    if (record) continue;
    record = m_options.docs->createRecord(noteId, spaceId);
    if (!record) continue;
    try {
      (void)record->document().fromSnapshot(doc.toSnapshot());
    } catch (const std::exception &) {
      // A record left behind here would have no note, and the check above would then pass over
      // this note at each later restore.
      m_options.docs->remove(noteId);
      continue;
    }
    const Note note = archivedNoteOf(noteId, record->document(), now);
    seedNote(note, spaceId, record);
    restoredNotes.append(note);
  }
  // New notes enter the list together, after their records exist and are seeded.
  if (!restoredNotes.isEmpty()) m_options.notes->mergeNotes(restoredNotes);
  const int restored = int(restoredNotes.size());
  if (restored > 0 || merged > 0) {
    notifyChanged();
    stageSoon();
    schedulePush();
  }
  // A pair of zeros means the archive was read but had nothing to add; none is kept for a missing
  // personal space or an engine that ended.
  co_return std::make_pair(restored, merged);
}

}  // namespace tuvo::sync
