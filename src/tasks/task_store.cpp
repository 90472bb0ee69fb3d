/*
 * Keeps checklist tasks as entries keyed by id and saves them, with their versions and tombstones,
 * as one JSON value. A reconcile pass compares note documents with the entries and stages what
 * differs; staged entries and tombstones are marked dirty and stay in pendingChanges until
 * markPushed confirms the version that was sent. Remote changes come in through applyRemoteEntry
 * and applyRemoteDeletion, which weigh versions against unsent local work. The public changes end
 * in onChanged, which saves and notifies unless a pass or a sync batch holds that back. m_order
 * and m_unsavedSlots point at slots inside m_entries, so a slot has to leave both before it is
 * erased.
 */
#include "tasks/task_store.h"

#include "core/json/json.h"
#include "editor/markdown/lines/task_lines.h"
#include "model/note_doc.h"
#include "store/json_file_store.h"
#include "sync/store/doc_store.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// removeEntry drops an entry with such an id without a tombstone, so its removal does not reach
// pendingChanges.
bool isLocalTaskId(const QString &id) { return id.startsWith(u"local-"); }

// Equal stamps fall back to the id, so the order in which entries claim lines does not depend on
// how they were stored.
bool addedBefore(const TaskEntry &a, const TaskEntry &b) {
  if (a.addedAt != b.addedAt) return a.addedAt < b.addedAt;
  return a.id < b.id;
}

}  // namespace

TaskStore::TaskStore(JsonFileStore &file, const Clock &clock, QObject *parent)
    : Observable(parent), m_file(file), m_clock(clock) {}

qint64 TaskStore::nowMs() const { return m_clock.now().toMillis(); }

// Versions of a live entry rise even when the clock stands still or goes back: with 1500 stored
// and a clock at 1000 the next one is 1501. An id without a version gets the clock, or 1 if the
// clock is not positive. Call it before the id leaves m_versions, or the old version no longer
// counts.
qint64 TaskStore::nextVersion(const QString &id) const {
  const qint64 now = nowMs();
  const auto it = m_versions.constFind(id);
  if (it == m_versions.cend()) return now > 0 ? now : 1;
  return std::max(now, *it + 1);
}

// While a reconcile pass holds notices, this only remembers that one is due. In a sync batch just
// the save waits; observers are still told at once.
void TaskStore::onChanged() {
  if (m_holdNotices) {
    m_heldNotice = true;
    return;
  }
  if (m_inSyncBatch)
    m_savePending = true;
  else
    save();
  notifyChanged();
}

void TaskStore::endSyncBatch() {
  m_inSyncBatch = false;
  if (m_savePending) save();
}

// Malformed items are skipped one by one, and a value that is no object leaves the store as it
// was. Entries are taken before tombstones, so an id found in both is loaded as live.
void TaskStore::load() {
  const json::Value value = m_file.get(kKey);
  if (!value.isObject()) return;
  const json::Object &o = value.toObject();
  m_cursor = o.value(u"cursor").isInt() ? o.value(u"cursor").toInt() : 0;
  m_scanned = o.value(u"scanned").isBool() && o.value(u"scanned").toBool();
  const json::Value list = o.value(u"entries");
  if (list.isArray()) {
    for (const json::Value &item : list.toArray()) {
      if (!item.isObject()) continue;
      const json::Object &e = item.toObject();
      const json::Value id = e.value(u"id");
      const json::Value updatedAt = e.value(u"updatedAt");
      if (!id.isString() || !updatedAt.isInt()) continue;
      auto entry = TaskEntry::fromJson(id.toString(), e.value(u"payload"));
      if (!entry) continue;
      m_stones.remove(entry->id);
      setEntry(*entry);
      setVersion(entry->id, updatedAt.toInt());
      if (e.value(u"dirty").isBool() && e.value(u"dirty").toBool()) markDirty(entry->id);
    }
  }
  const json::Value stones = o.value(u"stones");
  if (stones.isObject()) {
    for (const auto &[id, version] : stones.toObject()) {
      // An id is live or a tombstone, never both.
      if (!version.isInt() || m_entries.contains(id)) continue;
      m_stones.insert(id, version.toInt());
      // Tombstones are written without a dirty flag because they are kept only until their
      // deletion is pushed: one found in the file is still to be sent.
      markDirty(id);
    }
  }
}

// Writes the whole value but builds JSON only for items that changed. Each slot keeps its built
// item in `saved` until forgetSaved drops it, and `index` tells where that item sits in
// m_savedList.
void TaskStore::save() {
  m_savePending = false;
  ++m_saveCount;
  // Taking the list back from the settings map first lets it be patched without a copy.
  m_file.put(kKey.toString(), json::Value());
  const auto itemOf = [this](Slot &slot) -> const json::Value & {
    if (!slot.saved) {
      const QString &id = slot.entry.id;
      const qint64 version = m_versions.value(id, 0);
      // Built whole: one allocation per item rather than one per field.
      slot.saved.emplace(m_dirty.contains(id) ? json::Object{{u"id"_s, id},
                                                             {u"updatedAt"_s, version},
                                                             {u"dirty"_s, true},
                                                             {u"payload"_s, slot.payload}}
                                              : json::Object{{u"id"_s, id},
                                                             {u"updatedAt"_s, version},
                                                             {u"payload"_s, slot.payload}});
    }
    return *slot.saved;
  };
  // Slots were added or dropped, so positions have shifted: the list is put together again and
  // each index renewed. Items still cached in their slots are reused.
  if (m_savedListStale) {
    m_savedList = json::Array();
    m_savedList.reserve(qsizetype(m_entries.size()));
    for (const auto &[seq, slot] : m_order) {
      slot->index = m_savedList.size();
      m_savedList.append(itemOf(*slot));
    }
    m_savedListStale = false;
  } else {
    // No slot came or went since the last rebuild, so the indexes still hold. With 1000 entries
    // and one edited, one item is replaced.
    for (Slot *slot : std::as_const(m_unsavedSlots)) m_savedList[slot->index] = itemOf(*slot);
  }
  m_unsavedSlots.clear();
  json::Object stones;
  for (auto it = m_stones.cbegin(); it != m_stones.cend(); ++it) stones.insert(it.key(), it.value());
  m_file.put(kKey.toString(), json::Object{{u"cursor"_s, m_cursor},
                                           {u"scanned"_s, m_scanned},
                                           {u"entries"_s, m_savedList},
                                           {u"stones"_s, std::move(stones)}});
}

// Needed whenever a slot is added or erased. Clearing m_unsavedSlots loses nothing, since a
// rebuild visits every slot, and it keeps no pointer to a slot about to be erased.
void TaskStore::markListStale() {
  m_savedListStale = true;
  m_unsavedSlots.clear();
}

std::optional<TaskEntry> TaskStore::entryById(const QString &id) const {
  const auto it = m_entries.find(id);
  if (it == m_entries.end()) return std::nullopt;
  return it->second.entry;
}

// The pointers lead into the live slots, in the order the entries were first added. They must not
// be kept across a change to the store.
QList<const TaskEntry *> TaskStore::entryRefs() const {
  QList<const TaskEntry *> out;
  out.reserve(qsizetype(m_entries.size()));
  for (const auto &[seq, slot] : m_order) out.append(&slot->entry);
  return out;
}

// Gives the note a new revision and logs it for notesChangedSince. The log holds 512 changes: when
// revision 513 follows 1 to 512, revision 1 falls out and m_forgottenUpTo becomes 1, so a question
// about changes since 0 can no longer be answered, while one since 1 still can.
void TaskStore::noteEntriesChanged(const QString &noteId) {
  constexpr std::size_t kRemembered = 512;
  m_noteRevisions.insert(noteId, ++m_revision);
  m_recentChanges.emplace_back(m_revision, noteId);
  if (m_recentChanges.size() > kRemembered) {
    m_forgottenUpTo = m_recentChanges.front().first;
    m_recentChanges.pop_front();
  }
}

// No value means the log does not reach back that far, and the caller has to assume that any note
// changed. An empty set means that none did.
std::optional<QSet<QString>> TaskStore::notesChangedSince(qint64 revision) const {
  if (revision < m_forgottenUpTo) return std::nullopt;
  QSet<QString> ids;
  // Revisions rise along the log, so walking back from the newest can stop at the first one
  // already known.
  for (auto it = m_recentChanges.crbegin(); it != m_recentChanges.crend() && it->first > revision; ++it)
    ids.insert(it->second);
  return ids;
}

QList<const TaskEntry *> TaskStore::noteEntryRefs(const QString &noteId) const {
  QList<const TaskEntry *> out;
  for (const Slot *slot : noteSlots(noteId)) out.append(&slot->entry);
  return out;
}

QList<TaskEntry> TaskStore::entries() const {
  QList<TaskEntry> out;
  out.reserve(m_entries.size());
  for (const auto &[seq, slot] : m_order) out.append(slot->entry);
  return out;
}

std::optional<qint64> TaskStore::versionOf(const QString &id) const {
  const auto it = m_versions.constFind(id);
  return it == m_versions.cend() ? std::nullopt : std::optional<qint64>(*it);
}

std::optional<qint64> TaskStore::tombstoneOf(const QString &id) const {
  const auto it = m_stones.constFind(id);
  return it == m_stones.cend() ? std::nullopt : std::optional<qint64>(*it);
}

void TaskStore::setEntry(const TaskEntry &entry) { setEntry(TaskEntry(entry), entry.toJson()); }

// `payload` must be the JSON of `entry`, since save and applyDocument use it in the entry's place.
// A known id keeps its slot and its position in the list. Version, dirty mark and tombstone are
// left to the caller.
void TaskStore::setEntry(TaskEntry &&entry, json::Object &&payload) {
  auto it = m_entries.find(entry.id);
  Slot *slot = nullptr;
  if (it == m_entries.end()) {
    const qint64 seq = ++m_seq;
    slot = &m_entries.try_emplace(entry.id).first->second;
    slot->seq = seq;
    m_order.emplace(seq, slot);
    markListStale();
  } else {
    slot = &it->second;
    forgetSaved(*slot);
  }
  const bool listed = it != m_entries.end() && slot->entry.noteId == entry.noteId;
  // The entry moves to another note. Both notes get a revision, and the old note id has to be read
  // here, before the slot is overwritten.
  if (it != m_entries.end() && !listed) {
    unlistFromNote(slot->entry.noteId, entry.id);
    noteEntriesChanged(slot->entry.noteId);
  }
  slot->entry = std::move(entry);
  slot->payload = std::move(payload);
  const TaskEntry &stored = slot->entry;
  if (!listed) m_byNote[stored.noteId].push_back(stored.id);
  noteEntriesChanged(stored.noteId);
}

void TaskStore::unlistFromNote(const QString &noteId, const QString &id) {
  const auto byNote = m_byNote.find(noteId);
  if (byNote == m_byNote.end()) return;
  std::vector<QString> &ids = *byNote;
  const QString gone = id;  // `id` may be one of the ids moved below
  ids.erase(std::remove(ids.begin(), ids.end(), gone), ids.end());
  // A note without entries has no key in m_byNote; reconcile relies on this when it asks whether a
  // note has tasks yet.
  if (ids.empty()) m_byNote.erase(byNote);
}

// Order index, unsaved pointers and note list are cleared while the slot still exists, because
// they point at it or need its fields. The version, the dirty mark and any tombstone stay for the
// caller to settle.
void TaskStore::dropEntry(const QString &id) {
  const auto it = m_entries.find(id);
  if (it == m_entries.end()) return;
  m_order.erase(it->second.seq);
  markListStale();
  noteEntriesChanged(it->second.entry.noteId);
  unlistFromNote(it->second.entry.noteId, id);
  m_entries.erase(it);
}

void TaskStore::forgetSaved(const QString &id) {
  const auto it = m_entries.find(id);
  if (it != m_entries.end()) forgetSaved(it->second);
}

// With a stale list there is no need to note the slot: the rebuild builds every item that has no
// cached form.
void TaskStore::forgetSaved(Slot &slot) {
  slot.saved.reset();
  if (!m_savedListStale) m_unsavedSlots.insert(&slot);
}

void TaskStore::setVersion(const QString &id, qint64 version) {
  m_versions.insert(id, version);
  forgetSaved(id);
}

// Sequence numbers are not zero, so the zero that take gives for an unknown id means it was not
// dirty. The dirty flag is part of the saved item, which is why that is dropped too.
void TaskStore::markClean(const QString &id) {
  if (const qint64 seq = m_dirty.take(id)) {
    m_dirtyOrder.erase(seq);
    forgetSaved(id);
  }
}

// An id that is already dirty keeps its place in the queue, however often it changes before it is
// sent.
void TaskStore::markDirty(const QString &id) {
  if (m_dirty.contains(id)) return;
  forgetSaved(id);
  const qint64 seq = ++m_seq;
  m_dirty.insert(id, seq);
  m_dirtyOrder.emplace(seq, id);
}

void TaskStore::stageEntry(const TaskEntry &entry) { stageEntry(TaskEntry(entry), entry.toJson()); }

// Records a local change: new content, a higher version, no tombstone, and dirty. It neither saves
// nor notifies, so callers can stage many entries and call onChanged once.
void TaskStore::stageEntry(TaskEntry &&entry, json::Object &&payload) {
  // The entry is moved from below, so its id is copied first.
  const QString id = entry.id;
  const qint64 version = nextVersion(id);
  setEntry(std::move(entry), std::move(payload));
  setVersion(id, version);
  m_stones.remove(id);
  markDirty(id);
}

// Leaves a dirty tombstone for the deletion to be sent. Its version is taken before the entry's
// own is forgotten, so an entry at 1500 with the clock at 1000 leaves a tombstone at 1501. Like
// stageEntry, it does not notify.
void TaskStore::removeEntry(const QString &id) {
  if (!m_entries.contains(id)) return;
  if (isLocalTaskId(id)) {
    dropEntry(id);
    m_versions.remove(id);
    markClean(id);
    return;
  }
  const qint64 version = nextVersion(id);
  dropEntry(id);
  m_versions.remove(id);
  m_stones.insert(id, version);
  markDirty(id);
}

void TaskStore::put(const TaskEntry &entry) {
  stageEntry(entry);
  onChanged();
}

QList<const TaskStore::Slot *> TaskStore::noteSlots(const QString &noteId) const {
  QList<const Slot *> out;
  const auto ids = m_byNote.constFind(noteId);
  if (ids == m_byNote.cend()) return out;
  for (const QString &id : *ids) {
    const auto it = m_entries.find(id);
    if (it != m_entries.end()) out.append(&it->second);
  }
  return out;
}

void TaskStore::removeNoteTasks(const QString &noteId) {
  const QList<const Slot *> own = noteSlots(noteId);
  if (own.isEmpty()) return;
  // The ids are copied because removeEntry erases the slots that hold them and changes the note's
  // list.
  QStringList ids;
  for (const Slot *slot : own) ids.append(slot->entry.id);
  for (const QString &id : ids) removeEntry(id);
  onChanged();
}

// Stamps rise strictly, so tasks added within one millisecond keep their order: two calls at 1000
// give 1000 and 1001.
qint64 TaskStore::nextAddedStamp() {
  const qint64 now = nowMs();
  m_addedCounter = m_addedCounter >= now ? m_addedCounter + 1 : now;
  return m_addedCounter;
}

void TaskStore::reconcile(DocStore &docs, const IdFor &idFor, const NoteExists &noteExists) {
  reconcile(docs, idFor, noteExists, NoteUpdates{});
}

// Brings the entries in line with the documents that changed, the notes in `updates` and, on the
// first pass, every document in the store. Each note is handled once, after its update has run.
void TaskStore::reconcile(DocStore &docs, const IdFor &idFor, const NoteExists &noteExists,
                          const NoteUpdates &updates) {
  const QSet<QString> changed = docs.takeChanged();
  const bool firstPass = !m_scanned;
  struct Pending {
    qint64 created = 0;
    QString noteId;
    bool update = false;
  };
  std::vector<Pending> order;
  order.reserve(updates.notes.size() + changed.size());
  QSet<QString> listed;
  listed.reserve(qsizetype(updates.notes.size()));
  for (const auto &[created, id] : updates.notes) {
    order.push_back({created, id, true});
    listed.insert(id);
  }
  const auto add = [&](const QString &id) {
    // Notes from `updates` were listed first, so a note that also changed keeps its `update` mark
    // and its update is not skipped.
    if (listed.contains(id)) return;
    listed.insert(id);
    DocRecord *record = docs.cached(id);
    const std::optional<qint64> created = record ? record->document().createdAt() : std::nullopt;
    order.push_back({created.value_or(0), id, false});
  };
  for (const QString &id : changed) add(id);
  if (firstPass) {
    for (const auto &[id, record] : docs.records()) add(id);
  }
  // Older notes go first, with ties settled by id, so the added stamps given out below follow the
  // age of the notes. A document without a creation time counts as 0.
  std::sort(order.begin(), order.end(), [](const Pending &a, const Pending &b) {
    return a.created != b.created ? a.created < b.created : a.noteId < b.noteId;
  });

  if (updates.preparedEntries > 0) {
    const std::size_t more = std::size_t(updates.preparedEntries);
    m_entries.reserve(m_entries.size() + more);
    m_versions.reserve(m_versions.size() + qsizetype(more));
    m_dirty.reserve(m_dirty.size() + qsizetype(more));
  }
  // One save and one notice for the whole pass: every note's change is in by its end.
  m_holdNotices = true;
  m_heldNotice = false;
  for (const Pending &p : order) {
    if (p.update) {
      const bool updated = updates.update(p.noteId);
      // An update that did nothing ends the work for this note, unless its document had changed
      // before the pass or the first pass has yet to read it.
      if (!updated && !changed.contains(p.noteId) && !(firstPass && docs.cached(p.noteId))) continue;
    }
    DocRecord *record = docs.cached(p.noteId);
    if (!record || !noteExists(p.noteId)) {
      // Its onChanged call only sets m_heldNotice here, so the removal joins the pass's single
      // save.
      removeNoteTasks(p.noteId);
      continue;
    }
    const QString noteId = p.noteId;
    // Prepared lines are all fresh entries, so they fit only a note that has none. With entries
    // present, the lines must be matched against them by applyDocument.
    if (PreparedTaskLines *lines = updates.prepared ? updates.prepared(noteId) : nullptr;
        lines && !m_byNote.contains(noteId)) {
      if (addPrepared(*lines)) m_heldNotice = true;
      continue;
    }
    if (applyDocument(noteId, record->document(), [&](const QString &anchor) { return idFor(noteId, anchor); }))
      m_heldNotice = true;
  }
  // What the updates changed is in by now.
  if (!updates.notes.empty()) (void)docs.takeChanged();
  // The scanned flag has to be saved even if no task was found, or the next start would read all
  // documents again.
  if (firstPass) {
    m_scanned = true;
    m_heldNotice = true;
  }
  m_holdNotices = false;
  // The hold is lifted first; otherwise onChanged would only remember the notice again.
  if (std::exchange(m_heldNotice, false)) onChanged();
}

// Does the costly part of a first read: parsing, anchors, hashes and JSON. It touches no member of
// the store and takes the time as an argument, so it can run on a worker. Ticked lines give no
// entry. The added stamp stays 0 until addPrepared sets it.
PreparedTaskLines TaskStore::prepareTaskLines(const QString &noteId, NoteDoc &doc,
                                              const std::function<QString(const QString &)> &idFor, qint64 now) {
  PreparedTaskLines out;
  const QString text = doc.text();
  const QList<ChecklistLine> lines = parseChecklistLines(text);
  out.open.reserve(std::size_t(lines.size()));
  for (const ChecklistLine &line : lines) {
    if (line.checked) continue;
    const QString anchor = doc.anchorAt(line.textStart + 1).key();
    TaskEntry entry =
        TaskEntry::fresh(idFor(anchor), noteId, anchor,
                         hashTaskText(QStringView(text).sliced(line.textStart, line.lineEnd - line.textStart)), now, 0);
    json::Object payload = entry.toJson();
    out.open.push_back({std::move(entry), std::move(payload)});
  }
  return out;
}

bool TaskStore::addPrepared(PreparedTaskLines &lines) {
  for (PreparedTaskLines::Fresh &fresh : lines.open) {
    fresh.entry.addedAt = nextAddedStamp();
    // The JSON was built with stamp 0; patching this one field keeps it equal to the entry without
    // building it again.
    fresh.payload.insert(u"addedAt"_s, fresh.entry.addedAt);
    stageEntry(std::move(fresh.entry), std::move(fresh.payload));
  }
  const bool added = !lines.open.empty();
  lines.open.clear();
  return added;
}

// Matches a note's entries to its checklist lines in three steps: by anchor, then by equal words
// for entries whose anchor lies on no checklist line, and last by staging what differs or is new.
// Returns whether anything was changed and leaves the notice to the caller.
bool TaskStore::applyDocument(const QString &noteId, NoteDoc &doc, const std::function<QString(const QString &)> &idFor) {
  const qint64 now = nowMs();
  const QString text = doc.text();
  const QList<ChecklistLine> lines = parseChecklistLines(text);
  QStringList hashes;
  hashes.reserve(lines.size());
  std::vector<DocTextRange> ranges;
  ranges.reserve(lines.size());
  for (const ChecklistLine &line : lines) {
    hashes.append(hashTaskText(QStringView(text).sliced(line.textStart, line.lineEnd - line.textStart)));
    ranges.push_back({line.lineStart, line.lineEnd});
  }

  QList<TaskEntry> own;
  for (const Slot *slot : noteSlots(noteId)) own.append(slot->entry);
  // The oldest entry claims a line first, so its id survives when two entries meet on one line.
  std::sort(own.begin(), own.end(), addedBefore);

  bool changed = false;
  std::vector<std::optional<TaskEntry>> claims(lines.size());
  QList<TaskEntry> unplaced;
  for (const TaskEntry &entry : own) {
    const auto anchor = DocAnchor::parseKey(entry.anchor);
    // Its line may come with changes not received yet: neither claim, move nor remove it.
    if (anchor && anchor->id && !doc.isAnchorKnown(*anchor) && anchor->id->replica != doc.replica()) continue;
    const qsizetype index = doc.offsetOfAnchor(ranges, entry.anchor);
    if (index < 0) {
      unplaced.append(entry);
    } else if (!claims[index]) {
      claims[index] = entry;
    } else {
      // Two entries now sit on one line, as after joining two lines. They are merged into the
      // first, and the second is removed so the line keeps one task.
      claims[index] = claims[index]->merge(entry);
      removeEntry(entry.id);
      changed = true;
    }
  }
  // The task's line is gone or no longer a box. If an unclaimed line has the same words, as after
  // cutting and pasting it, the entry goes on there under a new anchor and id, keeping its added
  // and done state. Of several equal lines each entry takes the first one free.
  for (const TaskEntry &entry : unplaced) {
    removeEntry(entry.id);
    changed = true;
    for (qsizetype i = 0; i < lines.size(); ++i) {
      if (claims[i] || hashes[i] != entry.words.v) continue;
      const QString anchor = doc.anchorAt(lines[i].textStart + 1).key();
      TaskEntry moved = entry;
      moved.anchor = anchor;
      moved.id = idFor(anchor);
      claims[i] = std::move(moved);
      break;
    }
  }
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const ChecklistLine &line = lines[i];
    if (claims[i]) {
      TaskEntry entry = std::move(*claims[i]);
      // The done state gets a new time only when it really flips, so a later pass does not make an
      // old tick look recent.
      if (line.checked != entry.isDone())
        entry.doneAt = {line.checked ? std::optional<qint64>(now) : std::nullopt, now};
      if (hashes[i] != entry.words.v) entry.words = {hashes[i], now};
      const auto live = m_entries.find(entry.id);
      // An entry that comes out the same is not staged, which would raise its version and send it
      // again for nothing.
      if (live == m_entries.end() || json::encode(live->second.payload) != entry.jsonText()) {
        stageEntry(entry);
        changed = true;
      }
    } else if (!line.checked) {
      const QString anchor = doc.anchorAt(line.textStart + 1).key();
      stageEntry(TaskEntry::fresh(idFor(anchor), noteId, anchor, hashes[i], now, nextAddedStamp()));
      changed = true;
    }
  }
  return changed;
}

// Gives each entry the id that `idFor` now yields. The old id is dropped without a tombstone,
// since the task lives on under the new one. If that id is already taken, the two entries are
// merged.
void TaskStore::rekey(const IdFor &idFor) {
  const QList<TaskEntry> all = entries();
  bool moved = false;
  for (const TaskEntry &entry : all) {
    const QString id = idFor(entry.noteId, entry.anchor);
    if (id == entry.id) continue;
    dropEntry(entry.id);
    m_versions.remove(entry.id);
    markClean(entry.id);
    TaskEntry copy = entry;
    copy.id = id;
    const auto live = m_entries.find(id);
    stageEntry(live == m_entries.end() ? copy : live->second.entry.merge(copy));
    moved = true;
  }
  if (moved) onChanged();
}

void TaskStore::applyRemoteEntry(const TaskEntry &entry, qint64 version) {
  const QString &id = entry.id;
  const auto stone = m_stones.constFind(id);
  const bool dirty = m_dirty.contains(id);
  // An unsent local deletion newer than the incoming entry stands. With a tombstone at 1501,
  // version 1500 is ignored, while 1501 brings the task back.
  if (stone != m_stones.cend() && dirty && version < *stone) return;
  const auto live = m_entries.find(id);
  if (live != m_entries.end() && dirty) {
    const TaskEntry merged = live->second.entry.merge(entry);
    const qint64 current = m_versions.value(id, 0);
    setEntry(merged);
    // The merged entry still has to be sent, so its version must exceed the remote one: local 1500
    // and remote 1600 give 1601, while remote 1400 leaves 1500.
    if (version >= current) setVersion(id, version + 1);
  } else {
    const TaskEntry result = live == m_entries.end() ? entry : entry.merge(live->second.entry);
    m_stones.remove(id);
    setEntry(result);
    // If the merge adds nothing to the remote entry, its version is taken over and nothing is left
    // to send. Otherwise the result differs from what the other side has and goes back one version
    // higher.
    if (result.jsonText() == entry.jsonText()) {
      setVersion(id, version);
      markClean(id);
    } else {
      setVersion(id, version + 1);
      markDirty(id);
    }
  }
  onChanged();
}

// An unsent local change with a higher version outlives the deletion; at equal versions the
// deletion wins. No tombstone is left, as the deletion came from the other side and need not be
// sent.
void TaskStore::applyRemoteDeletion(const QString &id, qint64 version) {
  const bool live = m_entries.contains(id);
  if (!live && !m_stones.contains(id)) return;
  const qint64 local = live ? m_versions.value(id, 0) : m_stones.value(id, 0);
  if (m_dirty.contains(id) && version < local) return;
  dropEntry(id);
  m_versions.remove(id);
  m_stones.remove(id);
  markClean(id);
  onChanged();
}

void TaskStore::markPushed(const QString &id, qint64 version) {
  const std::optional<qint64> current =
      m_entries.contains(id) ? versionOf(id) : tombstoneOf(id);
  // A change made while the push was under way has raised the version, so it stays dirty: after
  // pushing 1500, an entry now at 1501 is still to be sent.
  if (!current || *current != version) return;
  markClean(id);
  m_stones.remove(id);
  onChanged();
}

void TaskStore::setCursor(qint64 cursor) {
  if (cursor == m_cursor) return;
  m_cursor = cursor;
  onChanged();
}

// Forgets everything without tombstones, so nothing is queued as a deletion. The notes get their
// revisions while m_byNote still names them, and m_scanned is reset so that the next reconcile
// reads all documents.
void TaskStore::clear() {
  markListStale();
  for (auto it = m_byNote.cbegin(); it != m_byNote.cend(); ++it) noteEntriesChanged(it.key());
  m_entries.clear();
  m_order.clear();
  m_byNote.clear();
  m_versions.clear();
  m_stones.clear();
  m_dirty.clear();
  m_dirtyOrder.clear();
  m_cursor = 0;
  m_scanned = false;
  onChanged();
}

// Changes come in the order their ids first became dirty, each with its current content and
// version, which is the version to hand to markPushed. A change without an entry is a deletion.
QList<TaskPendingChange> TaskStore::pendingChanges() const {
  QList<TaskPendingChange> out;
  out.reserve(m_dirty.size());
  for (const auto &[seq, id] : m_dirtyOrder) {
    const auto live = m_entries.find(id);
    if (live != m_entries.end())
      out.append({live->second.entry, id, m_versions.value(id, 0)});
    else if (m_stones.contains(id))
      out.append({std::nullopt, id, m_stones.value(id)});
  }
  return out;
}

}  // namespace tuvo
