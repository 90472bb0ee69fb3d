/*
 * Holds the notes in one list, m_notes, and derives from it the live, archived, hidden and trashed
 * lists that the rest of the program reads. A change swaps a note's record for a new copy rather
 * than altering it, then calls save(), which refreshes those lists, hands the JSON to the file
 * store, drops pins of gone notes and announces the change. Whether a cached value still holds is
 * told by the record being the same object. Loading goes through finishLoad(), which fills m_notes
 * before anything that looks up ids in it.
 */
#include "model/note_store.h"

#include "model/note_search_index.h"

#include "model/note_file_reader.h"
#include "store/json_file_store.h"

#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Pins and writing days have keys of their own, so changing them does not write the note list
// again.
const QString kNotesV2 = u"notes.v2"_s;
const QString kNotesV1 = u"notes.v1"_s;
const QString kPinned = u"pinnedNoteIds.v1"_s;
const QString kWritingDays = u"writingDays.v1"_s;
const QString kNameHere = u"nameHereNoteIds.v1"_s;

constexpr qsizetype kChangesLogged = 20;

// The sort is stable: notes with the same updatedAt keep the order they had in the file.
QList<Note> newestFirst(QList<Note> notes) {
  std::stable_sort(notes.begin(), notes.end(),
                   [](const Note &a, const Note &b) { return a->updatedAt > b->updatedAt; });
  return notes;
}

// With 23 changes the text holds the first 20 and ends in "; and 3 more".
QString changeList(const QStringList &changes) {
  QString out = changes.mid(0, kChangesLogged).join(u"; ");
  if (changes.size() > kChangesLogged) out += u"; and %1 more"_s.arg(changes.size() - kChangesLogged);
  return out;
}

json::Array idList(const QStringList &ids) {
  json::Array out;
  out.reserve(ids.size());
  for (const auto &id : ids) out.append(id);
  return out;
}

}  // namespace

NoteStore::NoteStore(JsonFileStore &fileStore, const Clock &clock, QObject *parent)
    : Observable(parent),
      m_fileStore(fileStore),
      m_clock(clock),
      m_liveIndex(std::make_unique<NoteSearchIndex>()),
      m_archivedIndex(std::make_unique<NoteSearchIndex>()) {}

// Defined where NoteSearchIndex is a complete type, which the unique_ptr members need to delete
// it.
NoteStore::~NoteStore() = default;

// Later calls get the same future, so the file is read once. The continuation runs in this
// object's thread, where the lists may be changed.
QFuture<void> NoteStore::load() {
  if (!m_loading) {
    // Thousands of notes take tens of milliseconds to read: on the worker that decodes the
    // file rather than before the window's first frame.
    m_fileStore.prepareOnLoad(kNotesV2, [](const json::Value &value) { return std::any(readNoteFile(value)); });
    m_loading = m_fileStore.load().then(this, [this] { finishLoad(); });
  }
  return *m_loading;
}

void NoteStore::finishLoad() {
  const json::Value v2 = m_fileStore.get(kNotesV2);
  const json::Value v1 = m_fileStore.get(kNotesV1);
  // The older list is read only when there is nothing newer; a newer value of the wrong
  // kind still counts as a change, so the file is kept before it is written again.
  const bool fromV1 = !v2.isObject() && v1.isArray();
  // The pointer form of any_cast gives null when nothing was prepared or it is of another type;
  // the value is then read here instead.
  std::any prepared = m_fileStore.takePrepared(kNotesV2);
  NoteFileRead *ahead = fromV1 ? nullptr : std::any_cast<NoteFileRead>(&prepared);
  NoteFileRead read = ahead ? std::move(*ahead) : fromV1 ? readNoteFile(v1, NoteFileForm::list) : readNoteFile(v2);
  if (fromV1 && !v2.isNull()) read.changes.prepend(u"notes.v2 is not an object"_s);
  if (!read.changes.isEmpty()) m_fileStore.keepOriginalAside(changeList(read.changes));
  m_notes = newestFirst(std::move(read.notes));
  m_editRanges.clear();
  m_editRanges.reserve(m_notes.size());
  for (const Note &n : m_notes) startEdits(n);
  if (fromV1) {
    m_fileStore.put(kNotesV1, nullptr);
    save();
  } else {
    m_tombstones = std::move(read.tombstones);
    pruneTombstones();
    // The repaired notes are written back (after the original is kept aside), so a note given
    // a fresh id keeps it and the next start has nothing to repair.
    if (!read.changes.isEmpty()) save();
  }
  // Pins and name-here ids are kept only if indexOf() finds their note, and writing days may be
  // derived from the notes, so these three come after m_notes is filled.
  loadPinned();
  loadNameHere();
  loadWritingDays();

  // A note that still holds just the placeholder text and was never changed, synced, archived,
  // trashed or put in a space is deleted at start. One sign of use is enough to keep it, such as
  // an attachment or an updatedAt later than createdAt.
  QSet<QString> untouched;
  for (const auto &n : m_notes) {
    if (n->body == kPlaceholderBody && n->attachments.isEmpty() && !n->drawing && !n->syncedAt && !n->spaceId &&
        !n->archivedAt && !n->trashedAt && n->updatedAt == n->createdAt)
      untouched.insert(n->id);
  }
  if (!untouched.isEmpty()) deleteNotes(untouched);
  // A current file that needed no repair has reached no save() so far, and its state lists are
  // still to be filled.
  reindex();
  m_loaded = true;
  announceChange();
}

// Keeps the stored order and passes over values that are not strings, repeated ids and ids without
// a note. The shortened list is not written back here.
void NoteStore::loadPinned() {
  m_pinnedIds.clear();
  const json::Value v = m_fileStore.get(kPinned);
  if (!v.isArray()) return;
  for (const auto &item : v.toArray()) {
    const QString id = item.toString();
    if (item.isString() && !m_pinnedIds.contains(id) && indexOf(id) >= 0) m_pinnedIds.append(id);
  }
}

void NoteStore::loadNameHere() {
  const json::Value v = m_fileStore.get(kNameHere);
  if (!v.isArray()) return;
  m_nameHereIds.clear();
  for (const auto &item : v.toArray()) {
    if (item.isString() && indexOf(item.toString()) >= 0) m_nameHereIds.append(item.toString());
  }
}

// A stored list is used even when empty, so the days do not come back from the notes after
// clearAll() has stored an empty one. Only when there is no list are they worked out, from the
// notes outside any space.
void NoteStore::loadWritingDays() {
  const json::Value v = m_fileStore.get(kWritingDays);
  if (v.isArray()) {
    m_writingDays.clear();
    for (const auto &item : v.toArray()) {
      if (item.isInt()) m_writingDays.insert(item.toInt());
    }
    return;
  }
  QList<qint64> days;
  for (const auto &n : m_notes) {
    if (!n->spaceId) days.append(writingDaysOf(n));
  }
  recordWritingDays(days);
}

json::Object NoteStore::savedJsonOf(const Note &n) {
  // Staged notes are handled before the cache is looked at, so their JSON without syncedAt never
  // enters it and cannot be returned once the id is released.
  if (m_stagedIds.contains(n->id)) {
    json::Object o = n.toJson();
    o.remove(u"syncedAt");
    return o;
  }
  auto it = m_jsonCache.find(n->id);
  // An entry counts only for the very record it was made from. An edit makes a new record, so the
  // same id alone is not enough.
  if (it != m_jsonCache.end() && it->second.note.isSameObject(n)) return it->second.json;
  json::Object o = n.toJson();
  m_jsonCache.insert_or_assign(n->id, CachedJson{o, n});
  return o;
}

void NoteStore::save() {
  ++m_revision;
  // The note of a single replacement serves one save only. Left in place, it would make the next
  // save patch that one note and miss what really changed.
  const std::optional<Replaced> replaced = std::exchange(m_replaced, std::nullopt);
  if (!replaced || !reindexReplaced(*replaced)) reindex();
  json::Array tombs;
  tombs.reserve(m_tombstones.size());
  for (const auto &t : m_tombstones) tombs.append(t.toJson());
  // One entry can be patched only while the JSON list matches m_notes place for place; staging or
  // releasing a note clears m_notesJsonValid. Otherwise the list is built anew, with the cache
  // supplying the records that did not change.
  if (replaced && m_notesJsonValid && m_notesJson.size() == m_notes.size() && replaced->index < m_notes.size()) {
    json::Value o = savedJsonOf(replaced->after);
    // The file store shares the saved list until it is written: patched while shared, the
    // whole list would be copied on every keystroke. Nothing between here and the put below
    // can fail but the allocator.
    m_fileStore.release(kNotesV2);
    // The index is the note's old place, since the JSON list has not moved yet. For index 3,
    // entries 0 to 2 each move down one and the note becomes entry 0, as in m_notes.
    if (replaced->toFront) {
      m_notesJson.removeAt(replaced->index);
      m_notesJson.prepend(std::move(o));
    } else {
      m_notesJson[replaced->index] = std::move(o);
    }
  } else {
    json::Array notesJson;
    notesJson.reserve(m_notes.size());
    for (const auto &n : m_notes) notesJson.append(savedJsonOf(n));
    // Both maps hold one entry per id, so more entries than notes means that some belong to notes
    // that are gone. The set of ids is built only then.
    if (m_jsonCache.size() > size_t(m_notes.size()) || m_editRanges.size() > m_notes.size()) {
      QSet<QString> ids;
      for (const auto &n : m_notes) ids.insert(n->id);
      std::erase_if(m_jsonCache, [&](const auto &entry) { return !ids.contains(entry.first); });
      // A gone note's places would hold its last body.
      m_editRanges.removeIf(
          [&](const std::pair<const QString &, PendingEdits &> &entry) { return !ids.contains(entry.first); });
    }
    m_notesJson = std::move(notesJson);
    m_notesJsonValid = true;
  }
  m_fileStore.put(kNotesV2, json::Object{{u"notes"_s, m_notesJson}, {u"tombstones"_s, tombs}});
  savePinned();
  // The id is passed on only when a single note was replaced; an empty one means that any note may
  // have changed.
  announceChange(replaced ? replaced->after->id : QString());
}

// Writes only when a pinned note is gone, so an ordinary save leaves the stored pins alone.
void NoteStore::savePinned() {
  if (m_pinnedIds.isEmpty()) return;
  QStringList remaining;
  for (const auto &id : m_pinnedIds) {
    if (indexOf(id) >= 0) remaining.append(id);
  }
  if (remaining.size() == m_pinnedIds.size()) return;
  m_pinnedIds = remaining;
  m_fileStore.putNow(kPinned, idList(remaining));
}

void NoteStore::recordWritingDays(const QList<qint64> &days) {
  bool added = false;
  // The |= does not stop at the first new day, so each day is inserted.
  for (qint64 d : days) added |= m_writingDays.insert(d).second;
  if (!added) return;
  json::Array list;
  for (qint64 d : m_writingDays) list.append(d);
  m_fileStore.put(kWritingDays, list);
}

// Unlike deleteNotes(), leaves no tombstones, and drops those there were. The pins go in save(),
// which finds no note for them.
void NoteStore::clearAll() {
  m_notes.clear();
  m_tombstones.clear();
  m_jsonCache.clear();
  m_editRanges.clear();
  m_writingDays.clear();
  m_fileStore.put(kWritingDays, json::Array{});
  save();
}

void NoteStore::addStagedId(const QString &id) {
  m_stagedIds.insert(id);
  m_notesJsonValid = false;  // the note is saved without syncedAt from the next save on
  // Staged right after its places were taken: any left are changes nobody will be told of.
  const auto it = m_editRanges.constFind(id);
  if (it != m_editRanges.cend() && !it->ranges.isEmpty()) forgetEdits(id);
}

// Does not save: syncedAt is written again from the next save on, which the cleared flag makes a
// full one.
bool NoteStore::releaseStagedIds(const QSet<QString> &ids) {
  bool released = false;
  // The removal stands first in the condition; the other way round, it would be skipped for every
  // id after the first one released.
  for (const QString &id : ids) released = m_stagedIds.remove(id) || released;
  if (released) m_notesJsonValid = false;
  return released;
}

// Returns the first match, or -1. Notes held for erase are still in m_notes and are found too, so
// callers that must leave them out check for that themselves.
qsizetype NoteStore::indexOf(const QString &id) const {
  for (qsizetype i = 0; i < m_notes.size(); ++i) {
    if (m_notes[i]->id == id) return i;
  }
  return -1;
}

// Lists, states and look-ups.

void NoteStore::announceChange(const QString &replacedId) {
  // A save raises m_revision more than once but m_changeCount just once.
  ++m_revision;
  ++m_changeCount;
  m_lastReplacedId = replacedId;
  notifyChanged();
}

// The order of the tests decides, as a note can carry several marks: trashing also sets
// archivedAt, so trashed is asked before archived. It must stay the same as in reindex(), or a
// replaced note would be looked for in the wrong list.
QList<Note> *NoteStore::stateListOf(const Note &n) {
  if (m_erasedIds.contains(n->id)) return nullptr;
  if (n->trashedAt) return n->hiddenAt ? &m_hiddenTrashed : &m_trashed;
  if (n->hiddenAt) return &m_hidden;
  if (n->archivedAt) return &m_archived;
  return &m_live;
}

void NoteStore::reindex() {
  ++m_revision;
  QList<Note> live, archived, hidden, trashed, hiddenTrashed;
  for (const auto &n : m_notes) {
    // A note held for erase stays in m_notes, and so in the file, but appears in no state list.
    if (m_erasedIds.contains(n->id)) continue;
    if (n->trashedAt) {
      (n->hiddenAt ? hiddenTrashed : trashed).append(n);
    } else if (n->hiddenAt) {
      hidden.append(n);
    } else if (n->archivedAt) {
      archived.append(n);
    } else {
      live.append(n);
    }
  }
  m_live = live;
  m_archived = archived;
  m_hidden = hidden;
  m_trashed = trashed;
  m_hiddenTrashed = hiddenTrashed;
}

// A note that keeps its state list keeps its place in it, or goes to its front with the
// note list; anything else is left to a full reindex.
bool NoteStore::reindexReplaced(const Replaced &r) {
  if (r.before->id != r.after->id) return false;
  QList<Note> *list = stateListOf(r.before);
  if (list != stateListOf(r.after)) return false;
  // Held for erase before and after: the note is in no list, so there is nothing to move.
  if (!list) return true;
  qsizetype at = -1;
  for (qsizetype i = 0; i < list->size(); ++i) {
    // Looks for the old record itself, not its id. If the list does not hold it, nothing has been
    // altered yet and the caller can still do a full reindex.
    if ((*list)[i].isSameObject(r.before)) {
      at = i;
      break;
    }
  }
  if (at < 0) return false;
  if (r.toFront) {
    list->removeAt(at);
    list->prepend(r.after);
  } else {
    (*list)[at] = r.after;
  }
  return true;
}

// The callback returns nothing for a note it leaves as it is. Changed notes move to the front and
// both groups keep their order: with B and D changed, A B C D becomes B D A C. When no note
// changes, nothing is saved or announced.
void NoteStore::updateMany(const QSet<QString> &ids, const std::function<std::optional<Note>(const Note &)> &change) {
  QList<Note> changed, unchanged;
  for (const auto &n : m_notes) {
    std::optional<Note> r;
    if (ids.contains(n->id)) r = change(n);
    if (r) {
      followEdit(n, *r);
      changed.append(*r);
    } else
      unchanged.append(n);
  }
  if (changed.isEmpty()) return;
  m_notes = changed + unchanged;
  save();
}

QList<TrashUndo> NoteStore::trashNotes(const QSet<QString> &ids) {
  QList<TrashUndo> undo;
  // Places and old records are taken before updateMany(), which moves the trashed notes to the
  // front.
  for (qsizetype i = 0; i < m_notes.size(); ++i) {
    if (ids.contains(m_notes[i]->id) && !m_notes[i]->trashedAt) undo.append(TrashUndo{i, m_notes[i]});
  }
  updateMany(ids, [this](const Note &n) -> std::optional<Note> {
    if (n->trashedAt) return std::nullopt;
    const Instant now = changeTime(n);
    return n.copyWith({.updatedAt = now, .archivedAt = n->archivedAt.value_or(now), .trashedAt = now});
  });
  return undo;
}

void NoteStore::restoreFromTrash(const QSet<QString> &ids) {
  updateMany(ids, [this](const Note &n) -> std::optional<Note> {
    if (!n->trashedAt) return std::nullopt;
    const Instant now = changeTime(n);
    std::optional<Instant> archived = n->archivedAt;
    // Equal times mean that trashing set archivedAt, so it is cleared. A note trashed at 500
    // without being archived has 500 in both and comes back live; one archived at 100 keeps its
    // 100 and returns to the archive.
    if (archived && archived->toMillis() == n->trashedAt->toMillis()) archived.reset();
    return n.copyWith({.updatedAt = now, .archivedAt = archived, .trashedAt = std::optional<Instant>()});
  });
}

// Notes in another state are passed over, so a mixed selection leaves them with their updatedAt
// and archivedAt as they were.
void NoteStore::archiveNotes(const QSet<QString> &ids) {
  updateMany(ids, [this](const Note &n) -> std::optional<Note> {
    if (n->archivedAt || n->hiddenAt || n->trashedAt) return std::nullopt;
    const Instant now = changeTime(n);
    return n.copyWith({.updatedAt = now, .archivedAt = now});
  });
}

void NoteStore::unarchiveNotes(const QSet<QString> &ids) {
  updateMany(ids, [this](const Note &n) -> std::optional<Note> {
    if (!n->archivedAt || n->hiddenAt || n->trashedAt) return std::nullopt;
    const Instant now = changeTime(n);
    return n.copyWith({.updatedAt = now, .archivedAt = std::optional<Instant>()});
  });
}

// A note in a space cannot be hidden.
void NoteStore::hideNotes(const QSet<QString> &ids) {
  updateMany(ids, [this](const Note &n) -> std::optional<Note> {
    if (n->hiddenAt || n->archivedAt || n->trashedAt || n->spaceId) return std::nullopt;
    const Instant now = changeTime(n);
    return n.copyWith({.updatedAt = now, .hiddenAt = now});
  });
}

void NoteStore::unhideNotes(const QSet<QString> &ids) {
  updateMany(ids, [this](const Note &n) -> std::optional<Note> {
    if (!n->hiddenAt || n->trashedAt) return std::nullopt;
    const Instant now = changeTime(n);
    return n.copyWith({.updatedAt = now, .hiddenAt = std::optional<Instant>()});
  });
}

// Returns the new state, or nothing when the note is missing, not live or held for erase.
std::optional<bool> NoteStore::togglePinned(const QString &id) {
  const std::optional<Note> note = findNote(id);
  if (!note || !note->isLive() || isErased(id)) return std::nullopt;
  const bool pinned = !isPinned(id);
  setPinned({id}, pinned);
  return pinned;
}

// Returns how many notes changed. It works on a copy and writes only if that count is above zero.
// New pins are added in the order of m_notes, as the set of ids has none.
int NoteStore::setPinned(const QSet<QString> &ids, bool pinned) {
  QStringList p = m_pinnedIds;
  int count = 0;
  for (const auto &n : m_notes) {
    if (!ids.contains(n->id) || !n.isLive()) continue;
    if (pinned && !p.contains(n->id)) {
      p.append(n->id);
      ++count;
    } else if (!pinned && p.removeAll(n->id) > 0) {
      ++count;
    }
  }
  if (count == 0) return 0;
  m_pinnedIds = p;
  m_fileStore.putNow(kPinned, idList(p));
  announceChange();
  return count;
}

// Takes notes out of the lists without deleting them or leaving a tombstone; releaseErased()
// brings them back.
void NoteStore::holdForErase(const QSet<QString> &ids) {
  m_erasedIds.unite(ids);
  reindex();
  announceChange();
}

void NoteStore::releaseErased(const QSet<QString> &ids) {
  m_erasedIds.subtract(ids);
  reindex();
  announceChange();
}

std::optional<Note> NoteStore::findNote(const std::optional<QString> &id) const {
  if (!id) return std::nullopt;
  const qsizetype i = indexOf(*id);
  if (i < 0) return std::nullopt;
  return m_notes[i];
}

// Archived notes are found as well, so this accepts more than the live list holds.
std::optional<Note> NoteStore::findLiveNote(const QString &id) const {
  auto n = findNote(id);
  if (!n || (*n)->hiddenAt || (*n)->trashedAt) return std::nullopt;
  return n;
}

std::optional<Note> NoteStore::mostRecentLiveNote() const {
  if (m_live.isEmpty()) return std::nullopt;
  return m_live.first();
}

std::optional<Attachment> NoteStore::voiceAttachment(const QString &noteId, const QString &hash) const {
  const auto n = findNote(noteId);
  if (!n) return std::nullopt;
  for (const auto &a : (*n)->attachments) {
    if (a.voice() && a.hash() == hash) return a;
  }
  return std::nullopt;
}

// Deletion.

NoteTombstone NoteStore::tombstoneFor(const Note &note, Instant now) const {
  // The last value, the note's updatedAt, is given only for a note in a space.
  return NoteTombstone{note->id, now, std::nullopt, note->spaceId,
                       note->spaceId ? std::optional<Instant>(note->updatedAt) : std::nullopt};
}

void NoteStore::deleteForever(const QString &id) {
  const qsizetype i = indexOf(id);
  if (i < 0) return;
  const Note note = m_notes.takeAt(i);
  m_jsonCache.erase(id);
  forgetEdits(id);
  // Keeps one tombstone per id and space: an older one for the same pair gives way, while one for
  // the same id in another space stays.
  m_tombstones.removeIf([&](const NoteTombstone &t) { return t.id == id && t.spaceId == note->spaceId; });
  m_tombstones.append(tombstoneFor(note, m_clock.now()));
  save();
}

int NoteStore::deleteNotes(const QSet<QString> &ids) {
  if (ids.isEmpty()) return 0;
  // Ids are marked before the notes are looked up, and the mark outlasts the deletion: a note
  // stored again under such an id stays out of the state lists until releaseErased().
  m_erasedIds.unite(ids);
  QList<Note> removed, kept;
  for (const auto &n : m_notes) (ids.contains(n->id) ? removed : kept).append(n);
  if (removed.isEmpty()) return 0;
  m_notes = kept;
  const Instant now = m_clock.now();
  for (const auto &n : removed) {
    m_jsonCache.erase(n->id);
    forgetEdits(n->id);
    m_tombstones.removeIf([&](const NoteTombstone &t) { return t.id == n->id && t.spaceId == n->spaceId; });
  }
  for (const auto &n : removed) m_tombstones.append(tombstoneFor(n, now));
  save();
  return int(removed.size());
}

int NoteStore::purgeExpiredTrash() {
  const Instant now = m_clock.now();
  QSet<QString> expired;
  for (const auto &n : m_notes) {
    if (m_erasedIds.contains(n->id) || !n->trashedAt) continue;
    // A change made in the trash starts the period again: trashed on day 0 and changed on day 5, a
    // note is counted from day 5.
    const Instant start = std::max(n->updatedAt, *n->trashedAt);
    if (now >= start + kTrashPeriod) expired.insert(n->id);
  }
  return deleteNotes(expired);
}

// Drops only the entries that link these shared notes to their copies; the copies themselves are
// not touched.
void NoteStore::forgetPrivateCopies(const QSet<QString> &sharedNoteIds) {
  const json::Value stored = m_fileStore.get(u"privateCopies.v1");
  if (!stored.isObject()) return;
  json::Object kept;
  for (const auto &[shared, copy] : stored.toObject()) {
    if (!sharedNoteIds.contains(shared)) kept.insert(shared, copy);
  }
  m_fileStore.put(u"privateCopies.v1"_s, kept);
}

// Days.

qint64 dayNumberOf(Instant at) {
  // The day is the local one: 23:30 UTC on 1 January 1970 is already 2 January at UTC+1, so day 1.
  // Earlier dates give negative numbers.
  const QDate date = at.toDateTime(QTimeZone::systemTimeZone()).date();
  return QDate(1970, 1, 1).daysTo(date);
}

QList<qint64> writingDaysOf(const Note &note) {
  if (note.isBlank() || note->updatedAt == note->createdAt) return {};
  QList<qint64> days{dayNumberOf(note->createdAt)};
  // archiveNotes() sets archivedAt and updatedAt to the same time, so equal values mean the last
  // change was the archiving, not writing. A note without archivedAt compares as different and its
  // day counts. The same day may appear twice; the set of writing days merges it.
  if (note->archivedAt != note->updatedAt) days.append(dayNumberOf(note->updatedAt));
  return days;
}

bool isAfterDayStart(std::optional<Instant> at, QDate day) {
  if (!at) return false;
  const QDateTime midnight(day, QTime(0, 0), QTimeZone::systemTimeZone());
  // Midnight itself does not count as after the start of the day.
  return *at > Instant::fromDateTime(midnight);
}

}  // namespace tuvo
