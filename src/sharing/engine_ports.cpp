#include "sharing/engine_ports.h"

#include "model/note.h"
#include "model/note_store.h"
#include "sync/client/service_error.h"
#include "sync/client/sync_api_client.h"
#include "sync/engine/attachment_transfer.h"
#include "sync/engine/sync_engine.h"
#include "sharing/space_store.h"

#include <QCoroFuture>
#include <QPointer>

namespace tuvo::sharing {

sync::DutySpace dutySpaceOf(const Space &space, const QString &accountId) {
  sync::DutySpace out;
  out.id = space.id;
  out.viewer = space.role == SpaceRole::viewer;
  out.owner = space.ownerId == accountId;
  out.keyGeneration = space.keyGeneration;
  out.rotationPending = space.rotationPending;
  for (const SpaceMember &member : space.members)
    out.members.append({member.userId, member.role == SpaceRole::viewer, member.hasKey, member.x25519Public});
  out.invites = space.invites.size();
  out.hasLink = space.hasLink;
  out.liveNotes = space.liveNotes;
  return out;
}

sync::SpaceKeyDutiesOptions keyDutiesOver(SpaceStore &spaces, sync::SyncApiClient &api, const sync::TrustStore *trust) {
  sync::SpaceKeyDutiesOptions options;
  options.api = &api;
  options.accountId = spaces.accountId();
  options.trust = trust;
  options.spaces = [&spaces] {
    QList<sync::DutySpace> out;
    for (const Space &space : spaces.teamSpaces()) out.append(dutySpaceOf(space, spaces.accountId()));
    return out;
  };
  options.spaceKey = [&spaces](const QString &spaceId) { return spaces.spaceKey(spaceId); };
  options.storeSpaceKey = [&spaces](const QString &spaceId, QByteArray key) { spaces.setSpaceKey(spaceId, std::move(key)); };
  return options;
}

sync::SyncStatus EngineSharingSync::status() const { return m_engine.status(); }

Observable *EngineSharingSync::observable() { return &m_engine; }

QCoro::Task<void> EngineSharingSync::start() {
  const QFuture<void> run = m_engine.start();
  co_await run;
}

void EngineSharingSync::requestRun() { m_engine.requestRun(); }

QCoro::Task<bool> EngineSharingSync::bringSpaceHome(QString spaceId) {
  QPointer<sync::SyncEngine> engine(&m_engine);
  QStringList moved;
  for (const Note &note : m_notes.notes())
    if (note->spaceId == spaceId) moved.append(note->id);
  for (const QString &id : std::as_const(moved)) (void)m_notes.moveToSpace(id, std::nullopt, std::nullopt);
  const QFuture<void> run = m_engine.start();
  co_await run;
  if (!engine || engine->isDisposed() || engine->status() != sync::SyncStatus::idle) co_return false;
  for (const QString &id : std::as_const(moved)) {
    const std::optional<Note> note = m_notes.findNote(id);
    if (note && note->needsSync()) co_return false;
  }
  try {
    co_await m_api.removeSpaceNotes(spaceId, {});
  } catch (const sync::ServerRefusal &refusal) {
    if (refusal.status() != 404) throw;
  }
  co_return true;
}

void EngineSharingSync::rememberLeftSpace(QString spaceId) { m_engine.spaceRemoved(spaceId); }

QCoro::Task<std::optional<QByteArray>> TransferPort::cachedBytes(QString hash) {
  // A blob this device holds is not fetched again (it may not have reached the server yet).
  if (std::optional<QByteArray> local = co_await m_transfer.readLocal(hash)) co_return local;
  co_return co_await m_transfer.cachedBytes(std::move(hash));
}

}  // namespace tuvo::sharing
