/*
 * Keeps the sync position and identity of this device in one JSON object of the settings store.
 * Loading fills the working and saved copies alike; afterwards pulled progress changes the working
 * copy, and a checkpoint callback or an immediate commit carries it to the saved one. Saving
 * writes the saved copies of cursors, owed repairs and the rejoin flag, so a setter that saves for
 * its own field does not make unfinished progress durable. A version counter, raised by immediate
 * changes, makes older checkpoint callbacks do nothing.
 */
#include "sync/store/sync_state.h"

#include "core/json/json_value.h"
#include "store/json_file_store.h"

#include <QRandomGenerator>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

const QString kSyncStateKey = u"sync.v1"_s;
// Put before the hash when a staged base is stored and taken off on load, so the flag needs no
// field of its own.
const QString kStagedMark = u"s:"_s;

std::optional<QString> textOrNone(const json::Value &value) {
  if (!value.isString()) return std::nullopt;
  return value.toString();
}

json::Value textOrNull(const std::optional<QString> &text) { return text ? json::Value(*text) : json::Value(); }

}  // namespace

SyncState::SyncState(JsonFileStore &file) : m_file(file) {}

// When the stored value is not an object, the members keep what they held. Otherwise each field is
// judged alone, and a bad one falls back without spoiling its neighbours.
void SyncState::load() {
  const json::Value stored = m_file.get(kSyncStateKey);
  if (!stored.isObject()) return;
  const json::Object &obj = stored.toObject();
  m_cursors.clear();
  if (const json::Value cursors = obj.value(u"opCursors"); cursors.isObject()) {
    for (const auto &[space, seq] : cursors.toObject()) {
      if (seq.isInt()) m_cursors.insert(space, seq.toInt());
    }
  }
  m_savedCursors = m_cursors;
  m_repairOwed.clear();
  // Elements that are not texts are left out: no space has such an id.
  if (const json::Value owed = obj.value(u"repairOwed"); owed.isArray()) {
    for (const json::Value &space : owed.toArray()) {
      if (space.isString()) m_repairOwed.insert(space.toString());
    }
  }
  m_savedRepairOwed = m_repairOwed;
  m_repairVersion = obj.value(u"repairVersion").toInt(0);
  m_personalSpaceId = textOrNone(obj.value(u"personalSpaceId"));
  m_accountId = textOrNone(obj.value(u"accountId"));
  m_deviceId = textOrNone(obj.value(u"deviceId"));
  // An empty id counts as none; otherwise ensureDeviceId would hand out the empty text instead of
  // making an id.
  if (m_deviceId && m_deviceId->isEmpty()) m_deviceId.reset();
  const json::Value synced = obj.value(u"lastSyncedAt");
  m_lastSyncedAt = synced.isInt() ? std::optional(Instant::fromMillis(synced.toInt())) : std::nullopt;
  const json::Value generation = obj.value(u"keyGeneration");
  m_keyGeneration = generation.isInt() && generation.toInt() >= 2 ? generation.toInt() : 1;
  m_rejoinOwed = obj.value(u"rejoinOwed").isBool() && obj.value(u"rejoinOwed").toBool();
  m_savedRejoinOwed = m_rejoinOwed;
  m_noteBases.clear();
  if (const json::Value bases = obj.value(u"noteBases"); bases.isObject()) {
    for (const auto &[noteId, value] : bases.toObject()) {
      if (!value.isString()) continue;
      QString hash = value.toString();
      const bool staged = hash.startsWith(kStagedMark);
      if (staged) hash.remove(0, kStagedMark.size());
      // The length is checked after the mark is gone, so a lone mark is dropped as empty and a
      // staged hash may have 64 characters, as an unstaged one may.
      if (!hash.isEmpty() && hash.size() <= 64) m_noteBases.insert(noteId, SavedNoteBase{hash, staged});
    }
  }
}

void SyncState::save() {
  json::Object cursors;
  for (auto it = m_savedCursors.cbegin(); it != m_savedCursors.cend(); ++it) cursors.insert(it.key(), it.value());
  json::Object obj{{u"opCursors"_s, cursors}};
  if (!m_savedRepairOwed.isEmpty()) {
    QStringList owed(m_savedRepairOwed.cbegin(), m_savedRepairOwed.cend());
    // A set has no fixed order; sorting makes equal sets give the same stored text.
    owed.sort();
    json::Array items;
    for (const QString &space : owed) items.append(space);
    obj.insert(u"repairOwed"_s, items);
  }
  if (m_repairVersion > 0) obj.insert(u"repairVersion"_s, m_repairVersion);
  obj.insert(u"personalSpaceId"_s, textOrNull(m_personalSpaceId));
  obj.insert(u"accountId"_s, textOrNull(m_accountId));
  obj.insert(u"deviceId"_s, textOrNull(m_deviceId));
  obj.insert(u"lastSyncedAt"_s, m_lastSyncedAt ? json::Value(m_lastSyncedAt->toMillis()) : json::Value());
  if (m_keyGeneration > 1) obj.insert(u"keyGeneration"_s, m_keyGeneration);
  if (m_savedRejoinOwed) obj.insert(u"rejoinOwed"_s, true);
  if (!m_noteBases.isEmpty()) {
    json::Object bases;
    for (auto it = m_noteBases.cbegin(); it != m_noteBases.cend(); ++it)
      bases.insert(it.key(), it->staged ? kStagedMark + it->hash : it->hash);
    obj.insert(u"noteBases"_s, bases);
  }
  m_file.put(kSyncStateKey, obj);
}

// Sixteen random bytes become 32 hex digits. The id is saved before it is returned, and later
// calls return the same one.
QString SyncState::ensureDeviceId() {
  if (!m_deviceId) {
    QByteArray bytes(16, '\0');
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    m_deviceId = QString::fromLatin1(bytes.toHex());
    save();
  }
  return *m_deviceId;
}

// An unknown space counts as 0, so a first seq of 0 adds no entry. After 5, a call with 3 changes
// nothing; lowering a cursor takes a direct insert, as in setKeyGeneration.
void SyncState::advanceCursor(const QString &spaceId, qint64 seq) {
  if (seq > cursorFor(spaceId)) m_cursors.insert(spaceId, seq);
}

// The callback holds a plain pointer to this object, so it must not run after the object is gone.
std::function<void()> SyncState::checkpoint() {
  // Cursors, set and flag are copied now; the callback may run much later.
  return [this, version = m_version, cursors = m_cursors, owed = m_repairOwed, rejoin = m_rejoinOwed] {
    // Suppose the copy holds cursor 4 for a space that forgetSpace then removes: without this
    // check the late callback would bring the cursor back.
    if (version != m_version) return;
    if (cursors == m_savedCursors && owed == m_savedRepairOwed && rejoin == m_savedRejoinOwed) return;
    m_savedCursors = cursors;
    m_savedRepairOwed = owed;
    m_savedRejoinOwed = rejoin;
    save();
  };
}

void SyncState::commitNow() {
  ++m_version;
  m_savedCursors = m_cursors;
  m_savedRepairOwed = m_repairOwed;
  // Raises the saved flag but does not lower it. After clearRejoin the saved flag stays set until
  // a checkpoint callback carries the cleared value over, so a restart before then still owes the
  // rejoin.
  if (m_rejoinOwed) m_savedRejoinOwed = true;
  save();
}

// The generation only rises here. The personal space's cursor returns to 0, and that cursor, the
// flag and the new generation go out in one save, so a restart can't find the generation without
// the rejoin it owes.
void SyncState::setKeyGeneration(qint64 generation) {
  if (generation <= m_keyGeneration) return;
  m_keyGeneration = generation;
  m_rejoinOwed = true;
  if (m_personalSpaceId) m_cursors.insert(*m_personalSpaceId, 0);
  commitNow();
}

// The device id, repair version and last sync time survive the switch; what is tied to the account
// is dropped.
void SyncState::switchAccount(const std::optional<QString> &accountId) {
  if (accountId == m_accountId) return;
  m_accountId = accountId;
  m_cursors.clear();
  m_repairOwed.clear();
  m_personalSpaceId.reset();
  m_keyGeneration = 1;
  m_rejoinOwed = false;
  // Cleared by hand because commitNow would leave a set saved flag as it is.
  m_savedRejoinOwed = false;
  m_noteBases.clear();
  commitNow();
}

// Unlike switchAccount, this keeps the account, key generation and rejoin flag, but drops the last
// sync time.
void SyncState::reset() {
  m_cursors.clear();
  m_repairOwed.clear();
  m_personalSpaceId.reset();
  m_lastSyncedAt.reset();
  m_noteBases.clear();
  commitNow();
}

void SyncState::forgetSpace(const QString &spaceId) {
  const bool held = m_cursors.remove(spaceId) > 0;
  const bool owed = m_repairOwed.remove(spaceId);
  if (!held && !owed) return;
  ++m_version;
  // Takes out just this space instead of calling commitNow, which would also make the other
  // spaces' unfinished cursors durable.
  m_savedCursors.remove(spaceId);
  m_savedRepairOwed.remove(spaceId);
  save();
}

void SyncState::setPersonalSpaceId(const std::optional<QString> &spaceId) {
  if (spaceId == m_personalSpaceId) return;
  m_personalSpaceId = spaceId;
  save();
}

std::optional<SavedNoteBase> SyncState::noteBase(const QString &noteId) const {
  const auto it = m_noteBases.constFind(noteId);
  return it == m_noteBases.cend() ? std::nullopt : std::optional<SavedNoteBase>(*it);
}

void SyncState::setNoteBase(const QString &noteId, const SavedNoteBase &base) {
  const auto it = m_noteBases.constFind(noteId);
  if (it != m_noteBases.cend() && *it == base) return;
  m_noteBases.insert(noteId, base);
  save();
}

void SyncState::forgetNoteBases(const QSet<QString> &noteIds) {
  bool removed = false;
  // The removal stands left of the `||` on purpose: the other way round, ids after the first hit
  // would be skipped.
  for (const QString &id : noteIds) removed = m_noteBases.remove(id) > 0 || removed;
  if (removed) save();
}

QFuture<bool> SyncState::flushFile() { return m_file.flush(); }

void SyncState::setLastSyncedAt(Instant at) {
  m_lastSyncedAt = at;
  save();
}

}  // namespace tuvo
