/*
 * Forwards the sync code's questions and changes to the space store and the task tracker's store,
 * turning their types into the ones sync knows. Spaces go out as fresh copies, so a caller holding
 * one sees nothing of a later refresh. Task ids are derived from the master key, a note id and an
 * anchor; accepting a remote entry, reconciling and rekeying share that one derivation and have to
 * agree on it.
 */
#include "account/session/controller/space_store_port.h"

#include "model/note_store.h"
#include "sharing/space_store.h"
#include "tasks/task_tracker.h"

namespace tuvo::session {

namespace {

sync::EngineSpace engineSpaceOf(const sharing::Space &space) {
  sync::EngineSpace out;
  out.id = space.id;
  out.team = space.kind == sharing::SpaceKind::team;
  out.viewer = space.role == sharing::SpaceRole::viewer;
  out.owner = space.role == sharing::SpaceRole::owner;
  // The generation handed on is at least 1: a stored 0 goes out as 1, while a stored 3 stays 3.
  out.keyGeneration = std::max<qint64>(1, space.keyGeneration);
  out.rotationPending = space.rotationPending;
  return out;
}

}  // namespace

std::optional<sync::EngineSpace> SpaceStorePort::personalSpace() const {
  const auto space = m_spaces.personalSpace();
  if (!space) return std::nullopt;
  return engineSpaceOf(*space);
}

std::optional<sync::EngineSpace> SpaceStorePort::find(const QString &spaceId) const {
  const auto space = m_spaces.find(spaceId);
  if (!space) return std::nullopt;
  return engineSpaceOf(*space);
}

std::optional<QByteArray> SpaceStorePort::spaceKey(const QString &spaceId) const { return m_spaces.spaceKey(spaceId); }

QList<sync::EngineSpace> SpaceStorePort::all() const {
  QList<sync::EngineSpace> out;
  for (const sharing::Space &space : m_spaces.spaces()) out.append(engineSpaceOf(space));
  return out;
}

// The space store may go while its refresh waits: it guards its own end across the awaits.
QCoro::Task<void> SpaceStorePort::refresh() {
  // The key and client are read to make this call; after the await, this function touches no
  // member.
  QCoro::Task<void> refreshing = m_spaces.refresh(m_api, m_key);
  co_await std::move(refreshing);
}

qint64 TaskStorePort::cursor() const { return m_tracker.store().cursor(); }
void TaskStorePort::setCursor(qint64 cursor) { m_tracker.store().setCursor(cursor); }
void TaskStorePort::beginBatch() { m_tracker.store().beginSyncBatch(); }
void TaskStorePort::endBatch() { m_tracker.store().endSyncBatch(); }

QList<sync::RecordTasks::Change> TaskStorePort::pendingChanges() const {
  QList<Change> out;
  for (const TaskPendingChange &change : m_tracker.store().pendingChanges()) {
    Change c;
    c.id = change.id;
    c.version = change.version;
    // A change without an entry still goes out with its id and version, its payload left unset.
    if (change.entry) c.payload = change.entry->toJson();
    out.append(std::move(c));
  }
  return out;
}

void TaskStorePort::markPushed(const QString &id, qint64 version) { m_tracker.store().markPushed(id, version); }

void TaskStorePort::applyRemoteDeletion(const QString &id, qint64 at) { m_tracker.store().applyRemoteDeletion(id, at); }

sync::RecordTasks::Applied TaskStorePort::applyRemote(const QString &id, const json::Object &payload, qint64 at) {
  const std::optional<TaskEntry> entry = TaskEntry::fromJson(id, payload);
  // The id has to follow from the payload's own note and anchor under this key. An entry that
  // can't be read and one whose derived id differs both end as notOurs, before the store is
  // touched.
  if (!entry || m_key.deriveTaskId(entry->noteId, entry->anchor) != id) return Applied::notOurs;
  m_tracker.store().applyRemoteEntry(*entry, at);
  return Applied::merged;
}

void TaskStorePort::reconcile() {
  DocStore *docs = m_tracker.docs();
  // Without a document store there is nothing to compare the tasks with, so they stay as they are.
  if (!docs) return;
  NoteStore &notes = m_notes;
  // The store knows neither the key nor the notes, so it is given one callback to derive an id and
  // one to tell whether a note still exists.
  m_tracker.store().reconcile(
      *docs, [this](const QString &noteId, const QString &anchor) { return m_key.deriveTaskId(noteId, anchor); },
      [&notes](const QString &noteId) { return notes.findNote(noteId).has_value(); });
}

void TaskStorePort::rekey() {
  m_tracker.store().rekey(
      [this](const QString &noteId, const QString &anchor) { return m_key.deriveTaskId(noteId, anchor); });
}

}  // namespace tuvo::session
