// NoteStore: dismissals of shared notes that a member who is not the owner deleted.
#include "core/json/json_read.h"
#include "model/note_store.h"
#include "store/json_file_store.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Dismissals live in two JSON objects of the file store, one giving the space of a dismissed note
// and one its sync state, and both are read afresh on each call. The first decides whether a note
// counts as dismissed; the second only adds to it. Changes load the maps as lists, edit them and
// end in writeDismissals, which stores both together. A dismissal starts as owed, may be set to
// local, and becomes synced once applyHiddenList finds its id in the given list. The methods that
// also touch m_notes or m_tombstones call save() afterwards.
const QString kDismissed = u"dismissed.v1"_s;
const QString kDismissalSync = u"dismissalSync.v1"_s;
// The order must match DismissalStanding, because fromJson casts the index found here to the enum:
// "synced" at index 1 becomes DismissalStanding(1).
constexpr std::initializer_list<QStringView> kStandings{u"owed", u"synced", u"local"};

// The pointer leads into the list, so it must not be used after a set or erase on that list;
// callers copy what they need first.
template <typename V>
const V *find(const QList<std::pair<QString, V>> &map, const QString &key) {
  for (const auto &[k, v] : map) {
    if (k == key) return &v;
  }
  return nullptr;
}

// An existing key keeps its place in the list and only its value changes; a new key goes to the
// end.
template <typename V>
void set(QList<std::pair<QString, V>> &map, const QString &key, V value) {
  for (auto &[k, v] : map) {
    if (k == key) {
      v = std::move(value);
      return;
    }
  }
  map.append({key, std::move(value)});
}

template <typename V>
void erase(QList<std::pair<QString, V>> &map, const QString &key) {
  map.removeIf([&](const auto &entry) { return entry.first == key; });
}

}  // namespace

json::Object NoteDismissal::toJson() const {
  json::Object o{{u"standing"_s, json::enumName(kStandings, standing)}};
  if (joinedAt) o.insert(u"joinedAt"_s, joinedAt->toMillis());
  if (editedAt) o.insert(u"editedAt"_s, editedAt->toMillis());
  return o;
}

std::optional<NoteDismissal> NoteDismissal::fromJson(const json::Value &value) {
  if (!value.isObject()) return std::nullopt;
  const json::Object &o = value.toObject();
  const QStringView standing = o.value(u"standing").stringView();
  NoteDismissal d;
  qsizetype i = 0;
  for (; i < qsizetype(kStandings.size()); ++i) {
    if (o.value(u"standing").isString() && standing == kStandings.begin()[i]) break;
  }
  // A missing, non-string or unknown standing rejects the whole entry. dismissalSync() then skips
  // it, yet the note stays dismissed, since dismissed() reads the other map.
  if (i == qsizetype(kStandings.size())) return std::nullopt;
  d.standing = DismissalStanding(i);
  if (auto at = json::readOptionalInt(o, u"joinedAt")) d.joinedAt = Instant::fromMillis(*at);
  if (auto at = json::readOptionalInt(o, u"editedAt")) d.editedAt = Instant::fromMillis(*at);
  return d;
}

DismissedNotes NoteStore::dismissed() const {
  DismissedNotes out;
  const json::Value stored = m_fileStore.get(kDismissed);
  if (!stored.isObject()) return out;
  for (const auto &[noteId, space] : stored.toObject()) {
    if (space.isString()) out.append({noteId, space.toString()});
  }
  return out;
}

DismissalSyncMap NoteStore::dismissalSync() const {
  DismissalSyncMap out;
  const json::Value stored = m_fileStore.get(kDismissalSync);
  if (!stored.isObject()) return out;
  for (const auto &[noteId, value] : stored.toObject()) {
    if (auto d = NoteDismissal::fromJson(value)) out.append({noteId, *d});
  }
  return out;
}

// Sync entries whose id is not in the dismissed list are dropped here, so callers that shorten
// only that list need not clean up the sync map themselves.
void NoteStore::writeDismissals(const DismissedNotes &dismissed, const DismissalSyncMap &sync) {
  json::Object dismissedJson, syncJson;
  QSet<QString> ids;
  for (const auto &[noteId, space] : dismissed) {
    dismissedJson.insert(noteId, space);
    ids.insert(noteId);
  }
  for (const auto &[noteId, d] : sync) {
    if (ids.contains(noteId)) syncJson.insert(noteId, d.toJson());
  }
  m_fileStore.put(kDismissed, dismissedJson);
  m_fileStore.put(kDismissalSync, syncJson);
}

// Turns a deletion in a space into an owed dismissal: the tombstone goes and the two map entries
// take its place. The maps are keyed by note id alone, so an earlier dismissal of the same id is
// overwritten, whatever its space.
void NoteStore::applyDismissals(const NoteTombstone &tombstone, std::optional<Instant> joinedAt) {
  if (!tombstone.spaceId) return;
  m_tombstones.removeIf([&](const NoteTombstone &t) { return t.id == tombstone.id && t.spaceId == tombstone.spaceId; });
  DismissedNotes d = dismissed();
  DismissalSyncMap sync = dismissalSync();
  set(d, tombstone.id, *tombstone.spaceId);
  set(sync, tombstone.id, NoteDismissal{DismissalStanding::owed, joinedAt, tombstone.editedAt});
  writeDismissals(d, sync);
  save();
}

bool NoteStore::isDismissed(const QString &noteId, const std::optional<QString> &spaceId) const {
  if (!spaceId) return false;
  const DismissedNotes d = dismissed();
  const QString *space = find(d, noteId);
  return space && *space == *spaceId;
}

// putRemote calls this instead of storing a dismissed note, so only the time of the edit is kept.
// With editedAt at 10, a version from 8 is ignored and one from 40 moves it to 40.
void NoteStore::recordDismissedEdit(const Note &note) {
  DismissalSyncMap sync = dismissalSync();
  const NoteDismissal *old = find(sync, note->id);
  NoteDismissal d = old ? *old : NoteDismissal{};
  if (d.editedAt && note->updatedAt <= *d.editedAt) return;
  d.editedAt = note->updatedAt;
  set(sync, note->id, d);
  writeDismissals(dismissed(), sync);
}

void NoteStore::keepDismissalLocal(const QString &noteId) {
  const DismissedNotes d = dismissed();
  if (!find(d, noteId)) return;
  DismissalSyncMap sync = dismissalSync();
  const NoteDismissal *old = find(sync, noteId);
  NoteDismissal next = old ? *old : NoteDismissal{};
  // Only synced dismissals are restored when a hidden list lacks them, so a local one stays
  // dismissed.
  next.standing = DismissalStanding::local;
  set(sync, noteId, next);
  writeDismissals(d, sync);
}

void NoteStore::forgetDismissals(const std::function<bool(const QString &, const QString &)> &test) {
  DismissedNotes d = dismissed();
  const qsizetype removed = d.removeIf([&](const auto &entry) { return test(entry.first, entry.second); });
  if (removed == 0) return;
  writeDismissals(d, dismissalSync());
}

// Brings the dismissals of one space in line with the full list of hidden ids. With n and m both
// synced and only m listed, n loses its dismissal and is returned with its editedAt, while m is
// left alone. The returned notes are not put back into m_notes here.
QList<std::pair<std::optional<Instant>, QString>> NoteStore::applyHiddenList(const QString &spaceId,
                                                                             const QStringList &hiddenIds) {
  DismissedNotes d = dismissed();
  DismissalSyncMap sync = dismissalSync();
  QHash<QString, NoteDismissal> syncById;
  for (const auto &[id, value] : sync) syncById.insert(id, value);
  const QSet<QString> hidden(hiddenIds.cbegin(), hiddenIds.cend());
  auto isSynced = [&](const QString &id) {
    const auto it = syncById.constFind(id);
    return it != syncById.cend() && it->standing == DismissalStanding::synced;
  };

  QList<std::pair<std::optional<Instant>, QString>> restore;
  for (const auto &[id, space] : d) {
    // An owed or local dismissal may rightly be absent from the list, so absence alone does not
    // restore it.
    if (space == spaceId && !hidden.contains(id) && isSynced(id)) restore.append({syncById.value(id).editedAt, id});
  }
  QHash<QString, QString> dismissedById;
  for (const auto &[id, space] : d) dismissedById.insert(id, space);
  QStringList hide;
  QSet<QString> seen;
  for (const QString &id : hiddenIds) {
    if (seen.contains(id)) continue;
    seen.insert(id);
    if (dismissedById.value(id) == spaceId && dismissedById.contains(id) && isSynced(id)) continue;
    hide.append(id);
  }
  // Ids already synced in this space were skipped above, so a repeated list ends here without a
  // write or a save.
  if (restore.isEmpty() && hide.isEmpty()) return {};

  for (const auto &[editedAt, id] : restore) {
    erase(d, id);
    erase(sync, id);
  }
  for (const QString &id : hide) {
    set(d, id, spaceId);
    std::optional<Instant> editedAt;
    // This must run before the notes are removed below, as the live note gives the best edit time.
    // Without one in this space, the time from the earlier sync entry is carried over, or stays
    // empty.
    const qsizetype i = indexOf(id);
    if (i >= 0 && m_notes[i]->spaceId == spaceId)
      editedAt = m_notes[i]->updatedAt;
    else if (const NoteDismissal *old = find(sync, id))
      editedAt = old->editedAt;
    set(sync, id, NoteDismissal{DismissalStanding::synced, std::nullopt, editedAt});
  }
  const QSet<QString> hideSet(hide.cbegin(), hide.cend());
  m_notes.removeIf([&](const Note &n) {
    if (n->spaceId != spaceId || !hideSet.contains(n->id)) return false;
    // The cached JSON goes together with its note.
    m_jsonCache.erase(n->id);
    return true;
  });
  m_tombstones.removeIf([&](const NoteTombstone &t) { return t.spaceId == spaceId && hideSet.contains(t.id); });
  writeDismissals(d, sync);
  save();
  return restore;
}

}  // namespace tuvo
