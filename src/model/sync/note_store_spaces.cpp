// NoteStore: moving notes between spaces, personal copies and content keys.
#include "core/ids.h"
#include "model/note_store.h"
#include "store/json_file_store.h"

using namespace Qt::StringLiterals;

namespace tuvo {

// Moves notes between spaces and makes personal copies, working on m_notes and m_tombstones and
// finishing changes with save(). Copies are built by personalCopyOf, which starts from an empty
// NoteData, so the space, content key and sync time of the source are left behind and the copy
// counts as unsynced under its new id. A move keeps the id and leaves a tombstone in the old
// space.
Note NoteStore::personalCopyOf(const Note &note, Instant now) const {
  NoteData copy;
  copy.id = newUuidV4();
  copy.body = note->body;
  copy.formats = note->formats;
  copy.attachments = note->attachments;
  copy.drawing = note->drawing;
  copy.createdAt = note->createdAt;
  copy.updatedAt = now;
  copy.archivedAt = note->archivedAt;
  copy.hiddenAt = note->hiddenAt;
  copy.trashedAt = note->trashedAt;
  return Note(std::move(copy));
}

void NoteStore::setContentKey(const QString &id, const QByteArray &key, qint64 epoch, qint64 generation) {
  const qsizetype i = indexOf(id);
  if (i < 0) return;
  m_notes[i] = m_notes[i].withContentKey(key, epoch, generation);
  save();
}

std::optional<Note> NoteStore::moveToSpace(const QString &id, const std::optional<QByteArray> &key,
                                           const std::optional<QString> &target, qint64 generation) {
  const qsizetype i = indexOf(id);
  if (i < 0) return std::nullopt;
  const Note note = m_notes[i];
  if (note->hiddenAt && target) return std::nullopt;  // hidden notes are not shared
  if (note->spaceId == target) return note;
  const Instant now = m_clock.now();
  const Note moved = note.withSpaceKey(now, target, key, generation);
  // Clearing an earlier tombstone with the same id and space first leaves exactly one for the
  // space being left, stamped with this move.
  m_tombstones.removeIf([&](const NoteTombstone &t) { return t.id == id && t.spaceId == note->spaceId; });
  m_tombstones.append(NoteTombstone{id, now, std::nullopt, note->spaceId, std::nullopt});
  m_notes.removeAt(i);
  m_notes.prepend(moved);
  save();
  return moved;
}

Note NoteStore::copyNote(const Note &note) {
  const Note copy = personalCopyOf(note, m_clock.now());
  m_notes.prepend(copy);
  save();
  return copy;
}

// The flag tells whether a copy was made now. Links to copies that no longer exist are left out of
// kept, so a deleted copy leads to a new one, and the indexOf lookup below cannot fail.
std::pair<bool, Note> NoteStore::privateCopyOf(const Note &note) {
  json::Object kept;
  if (const std::optional<json::Object> stored = m_fileStore.getObject(u"privateCopies.v1")) {
    for (const auto &[shared, copy] : *stored) {
      if (copy.isString() && indexOf(copy.toString()) >= 0) kept.insert(shared, copy);
    }
  }
  if (const json::Value *linked = kept.find(note->id)) return {false, m_notes[indexOf(linked->toString())]};
  const Note copy = copyNote(note);
  kept.insert(note->id, copy->id);
  m_fileStore.put(u"privateCopies.v1"_s, std::move(kept));
  return {true, copy};
}

void NoteStore::applyRemoteBatch(const QSet<QString> &ids, Instant time) {
  if (ids.isEmpty()) return;
  std::optional<QString> space;
  for (Note &n : m_notes) {
    if (!ids.contains(n->id)) continue;
    if (!space && n->spaceId) space = n->spaceId;
    // The edit and sync times are both set to time, so the notes do not count as unsent changes.
    n = n.withSpaceKey(time, std::nullopt, std::nullopt, 1).withSyncedAt(time);
  }
  if (space) m_tombstones.removeIf([&](const NoteTombstone &t) { return t.spaceId == space; });
  save();
}

QStringList NoteStore::leaveSpace(const QString &spaceId) {
  const Instant now = m_clock.now();
  QStringList rescued;
  QList<Note> kept;
  kept.reserve(m_notes.size());
  for (const Note &n : m_notes) {
    if (n->spaceId != spaceId) {
      kept.append(n);
      continue;
    }
    m_jsonCache.erase(n->id);
    // Synced notes are simply dropped; unsent work survives as a personal copy in the same place.
    // The returned ids are those of the originals, not of the copies.
    if (!n.needsSync()) continue;
    kept.append(personalCopyOf(n, now));
    rescued.append(n->id);
  }
  m_notes = kept;
  m_tombstones.removeIf([&](const NoteTombstone &t) { return t.spaceId == spaceId; });
  forgetDismissals([&](const QString &, const QString &space) { return space == spaceId; });
  save();
  return rescued;
}

std::optional<Note> NoteStore::keepPersonalCopy(const QString &id) {
  const auto note = findNote(id);
  if (!note || !(*note)->spaceId) return std::nullopt;
  const Note copy = copyNote(*note);
  // The index has to be looked up after copyNote, which prepends the copy and shifts the original:
  // from 2 to 3, for example.
  m_notes.removeAt(indexOf(id));
  m_jsonCache.erase(id);
  save();
  return copy;
}

}  // namespace tuvo
