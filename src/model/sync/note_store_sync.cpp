// NoteStore: applying notes and tombstones that come from sync and from archive imports.
#include "model/note_store.h"
#include "store/json_file_store.h"

#include <QHash>

#include <algorithm>
#include <chrono>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

QString keyOf(const NoteTombstone &t) {
  return tombstoneKey(t.id, t.spaceId);
}

QString keyOf(const Note &n) {
  return tombstoneKey(n->id, n->spaceId);
}

}  // namespace

QString tombstoneKey(const QString &noteId, const std::optional<QString> &spaceId) {
  return spaceId.value_or(QString()) + u':' + noteId;
}

bool isSameImportedNote(const Note &stored, const Note &imported) {
  auto ms = [](const std::optional<Instant> &at) {
    return at ? std::optional<qint64>(at->toMillis()) : std::nullopt;
  };
  return stored->body == imported->body && stored->formats == imported->formats &&
         ms(stored->archivedAt) == ms(imported->archivedAt) &&
         stored->updatedAt.toMillis() == imported->updatedAt.toMillis();
}

void NoteStore::sortNewestFirst() {
  std::stable_sort(m_notes.begin(), m_notes.end(),
                   [](const Note &a, const Note &b) { return a->updatedAt > b->updatedAt; });
}

void NoteStore::markStaged(const QList<Note> &notes, const QList<NoteTombstone> &tombstones) {
  if (notes.isEmpty() && tombstones.isEmpty()) return;
  if (!notes.isEmpty()) {
    QHash<QString, qint64> staged;
    for (const Note &n : notes) staged.insert(n->id, n->updatedAt.toMillis());
    for (Note &n : m_notes) {
      const auto it = staged.constFind(n->id);
      if (it != staged.cend() && *it == n->updatedAt.toMillis()) n = n.withSyncedAt(n->updatedAt);
    }
  }
  if (!tombstones.isEmpty()) {
    QHash<QString, qint64> staged;
    for (const NoteTombstone &t : tombstones) staged.insert(keyOf(t), t.deletedAt.toMillis());
    for (NoteTombstone &t : m_tombstones) {
      const auto it = staged.constFind(keyOf(t));
      if (it != staged.cend() && *it == t.deletedAt.toMillis()) t.syncedAt = t.deletedAt;
    }
  }
  save();
}

void NoteStore::putRemote(const Note &note) {
  if (isDismissed(note->id, note->spaceId)) {
    recordDismissedEdit(note);
    return;
  }
  const QString key = keyOf(note);
  // A local deletion not yet sent meets a remote version: the newer side stays, so that the
  // note and its tombstone never stand side by side (the deletion would later remove the
  // newer remote edit everywhere, or the note would show although deleted). A tie goes to
  // the deletion, as for remote deletions against local edits.
  bool newerLocalDeletion = false;
  bool droppable = false;
  for (const NoteTombstone &t : m_tombstones) {
    if (keyOf(t) != key) continue;
    if (!t.needsSync())
      droppable = true;
    else if (t.deletedAt >= note->updatedAt)
      newerLocalDeletion = true;
    else
      droppable = true;
  }
  if (newerLocalDeletion) return;

  const qsizetype old = indexOf(note->id);
  if (old >= 0) m_notes.removeAt(old);
  qsizetype at = 0;
  while (at < m_notes.size() && m_notes[at]->updatedAt > note->updatedAt) ++at;
  m_notes.insert(at, note);
  // The text the note's document holds: the edits after it are described from it on.
  startEdits(note);
  if (droppable) m_tombstones.removeIf([&](const NoteTombstone &t) { return keyOf(t) == key; });
  if (!note->spaceId) recordWritingDays(writingDaysOf(note));
  save();
}

void NoteStore::removeTombstones(const QList<NoteTombstone> &tombstones) {
  QSet<QString> keys;
  for (const NoteTombstone &t : tombstones) keys.insert(keyOf(t));
  m_tombstones.removeIf([&](const NoteTombstone &t) { return keys.contains(keyOf(t)); });
  save();
}

void NoteStore::applyRemoteTombstones(const QList<NoteTombstone> &tombstones) {
  if (tombstones.isEmpty()) return;
  QSet<QString> named;
  for (const NoteTombstone &t : tombstones) {
    if (t.spaceId) named.insert(tombstoneKey(t.id, t.spaceId));
  }
  forgetDismissals([&](const QString &noteId, const QString &spaceId) {
    return named.contains(tombstoneKey(noteId, spaceId));
  });

  QHash<QString, qsizetype> noteIndex;
  for (qsizetype i = 0; i < m_notes.size(); ++i) noteIndex.insert(m_notes[i]->id, i);
  QList<NoteTombstone> stones = m_tombstones;
  QHash<QString, qsizetype> stoneIndex;
  for (qsizetype i = 0; i < stones.size(); ++i) stoneIndex.insert(keyOf(stones[i]), i);
  QSet<qsizetype> removed;

  for (const NoteTombstone &t : tombstones) {
    const auto n = noteIndex.constFind(t.id);
    if (n != noteIndex.cend()) {
      const Note &note = m_notes[*n];
      if (note->spaceId == t.spaceId) {
        // A newer local edit that has not been sent survives an older remote deletion.
        if (note.needsSync() && t.deletedAt < note->updatedAt) continue;
        removed.insert(*n);
        m_jsonCache.erase(t.id);
      }
    }
    const QString key = keyOf(t);
    const auto s = stoneIndex.constFind(key);
    if (s != stoneIndex.cend() && stones[*s].deletedAt >= t.deletedAt) continue;
    const NoteTombstone stored{t.id, t.deletedAt, t.deletedAt, t.spaceId, t.editedAt};
    if (s != stoneIndex.cend()) {
      stones[*s] = stored;
    } else {
      stoneIndex.insert(key, stones.size());
      stones.append(stored);
    }
  }
  QList<Note> kept;
  kept.reserve(m_notes.size() - removed.size());
  for (qsizetype i = 0; i < m_notes.size(); ++i) {
    if (!removed.contains(i)) kept.append(m_notes[i]);
  }
  m_notes = kept;
  sortNewestFirst();
  m_tombstones = stones;
  pruneTombstones();
  save();
}

void NoteStore::pruneTombstones() {
  const Instant cutoff = m_clock.now() - std::chrono::days(30);
  auto expired = [&](const NoteTombstone &t) { return !t.needsSync() && t.deletedAt < cutoff; };
  if (std::any_of(m_tombstones.cbegin(), m_tombstones.cend(), expired)) {
    m_tombstones.removeIf(expired);
    ++m_revision;
  }
}

void NoteStore::mergeNotes(const QList<Note> &given) {
  if (given.isEmpty()) return;
  // A given note never comes back beside a deletion of it (same space and id) that is as
  // new or newer: the deletion wins, as it does for a note put from sync, so a note and
  // its tombstone never stand side by side.
  QHash<QString, Instant> deletedAt;
  for (const NoteTombstone &t : m_tombstones) {
    const QString key = keyOf(t);
    if (!deletedAt.contains(key) || deletedAt.value(key) < t.deletedAt) deletedAt.insert(key, t.deletedAt);
  }
  QList<Note> notes;
  QHash<QString, qsizetype> byId;
  for (const Note &n : given) {
    const auto d = deletedAt.constFind(keyOf(n));
    if (d != deletedAt.cend() && *d >= n->updatedAt) continue;
    if (const auto dup = byId.constFind(n->id); dup != byId.cend()) {
      notes[*dup] = n;  // the last version of an id in the batch
      continue;
    }
    byId.insert(n->id, notes.size());
    notes.append(n);
  }
  if (notes.isEmpty()) return;

  for (const Note &n : notes) {
    m_tombstones.removeIf([&](const NoteTombstone &t) { return t.id == n->id && t.deletedAt < n->updatedAt; });
  }
  QSet<QString> placed;
  for (Note &current : m_notes) {
    const auto it = byId.constFind(current->id);
    if (it == byId.cend()) continue;
    const Note &incoming = notes[*it];
    const Note before = current;
    current = (!incoming->drawing && current->drawing) ? incoming.copyWith({.drawing = current->drawing}) : incoming;
    followEdit(before, current);
    placed.insert(current->id);
  }
  for (const Note &n : notes) {
    if (placed.contains(n->id)) continue;
    forgetEdits(n->id);
    m_notes.append(n);
  }
  sortNewestFirst();
  save();
}

int NoteStore::applyImport(const QList<Note> &appliedNotes, const QList<json::Object> &savedJson) {
  if (appliedNotes.isEmpty()) return 0;
  const bool prepared = savedJson.size() == appliedNotes.size();
  // A restored note stays where it lives: an archive knows nothing of spaces, content keys
  // or what sync has seen, and a note taken out of its space here would be pushed as a
  // personal one.
  QHash<QString, qsizetype> storedAt;
  for (qsizetype i = 0; i < m_notes.size(); ++i) storedAt.insert(m_notes[i]->id, i);
  QList<Note> placed;
  placed.reserve(appliedNotes.size());
  for (qsizetype i = 0; i < appliedNotes.size(); ++i) {
    const Note &n = appliedNotes[i];
    // The cache answers only for this very note object: a note rebuilt here or in the merge
    // is written from its own JSON.
    if (prepared) m_jsonCache.insert_or_assign(n->id, CachedJson{savedJson[i], n});
    const auto at = storedAt.constFind(n->id);
    if (at == storedAt.cend()) {
      placed.append(n);
      continue;
    }
    const NoteData &stored = m_notes[*at].data();
    NoteData kept = n.data();
    kept.spaceId = stored.spaceId;
    kept.contentKey = stored.contentKey;
    kept.contentKeyEpoch = stored.contentKeyEpoch;
    kept.contentKeyGeneration = stored.contentKeyGeneration;
    kept.syncedAt = stored.syncedAt;
    placed.append(Note(std::move(kept)));
  }
  mergeNotes(placed);
  return int(appliedNotes.size());
}

}  // namespace tuvo
