#include "sharing/engine_ports.h"

#include "model/note.h"
#include "model/note_store.h"
#include "sync/client/service_error.h"
#include "sync/client/sync_api_client.h"
#include "sync/engine/attachment_transfer.h"
#include "sync/engine/sync_engine.h"
#include "sync/store/doc_store.h"
#include "sync/store/sync_state.h"
#include "sharing/space_store.h"

#include <QCoroFuture>
#include <QElapsedTimer>
#include <QPointer>

#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <chrono>

namespace tuvo::sharing {

using namespace std::chrono_literals;

namespace {
// How long stopping waits for the notes of the space to be synced.
constexpr std::chrono::milliseconds kBringHomeLimit = 15s;
constexpr std::chrono::milliseconds kBringHomeLook = 50ms;
}  // namespace

sync::DutySpace dutySpaceOf(const Space &space, const QString &accountId) {
  sync::DutySpace out;
  out.id = space.id;
  out.viewer = space.role == SpaceRole::viewer;
  out.owner = space.ownerId == accountId;
  out.keyGeneration = space.keyGeneration;
  out.rotationPending = space.rotationPending;
  out.holdsSealedKey = space.spaceKey.has_value();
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

void rescueOver(sync::SpaceKeyDutiesOptions &options, NoteStore &notes, DocStore *docs, const SyncState *state) {
  options.keyGeneration = [state] { return state ? state->keyGeneration() : qint64(1); };
  options.keyedNotes = [&notes](const QString &spaceId) {
    QList<sync::KeyedNote> keyed;
    for (const Note &note : notes.notes())
      if (note->spaceId == spaceId && note->contentKey) keyed.append({note->id, *note->contentKey, note->contentKeyEpoch});
    return keyed;
  };
  options.makePersonal = [&notes, docs](const QString &noteId) {
    if (!notes.keepPersonalCopy(noteId)) return false;
    if (docs) docs->remove(noteId);
    return true;
  };
}

sync::SyncStatus EngineSharingSync::status() const { return m_engine.status(); }

Observable *EngineSharingSync::observable() { return &m_engine; }

QCoro::Task<void> EngineSharingSync::start() {
  const QFuture<void> run = m_engine.start();
  co_await run;
}

void EngineSharingSync::requestRun() { m_engine.requestRun(); }

namespace {

// Over the socket a run ends before the server answered what it sent: a space's catch-up,
// an entry's acknowledgement, the push that follows them.
bool socketOwesWork(const sync::SyncEngine &engine) {
  if (!engine.socketConnected()) return false;
  if (engine.inFlightCount() > 0 || engine.pushTimerArmed() || engine.isRunning()) return true;
  const QSet<QString> &pulled = engine.pulledSpaces();
  return std::any_of(engine.subscribedSpaces().cbegin(), engine.subscribedSpaces().cend(),
                     [&pulled](const QString &space) { return !pulled.contains(space); });
}

bool engineGone(const QPointer<sync::SyncEngine> &engine) {
  const sync::SyncEngine *alive = engine.data();
  return alive == nullptr || alive->isDisposed();
}

}  // namespace

QCoro::Task<bool> EngineSharingSync::bringSpaceHome(QString spaceId) {
  QPointer<sync::SyncEngine> engine(&m_engine);
  QElapsedTimer waited;
  waited.start();
  // A note that moved into the space while the last run went may still wait for the space's
  // first pull, or for the server's answer to what the socket sent (an entry may be asked for
  // again later): asked again as the engine moves on, with a run or two, for a while.
  int runs = 0;
  for (;;) {
    if (co_await m_engine.stopSharingSpace(spaceId)) co_return true;
    if (engineGone(engine) || waited.elapsed() >= kBringHomeLimit.count()) co_return false;
    if (!socketOwesWork(m_engine) && runs < 2) {
      ++runs;
      const QFuture<void> run = m_engine.start();
      co_await run;
      if (engineGone(engine) || m_engine.status() != sync::SyncStatus::idle) co_return false;
      continue;
    }
    const sync::SyncStatus now = m_engine.status();
    if (!m_engine.socketConnected() || (now != sync::SyncStatus::idle && now != sync::SyncStatus::syncing)) co_return false;
    // A catch-up's end tells nothing by itself: looked at again after a short while too.
    co_await qCoro(&m_engine, &Observable::changed, kBringHomeLook);
    if (engineGone(engine)) co_return false;
  }
}

void EngineSharingSync::rememberLeftSpace(QString spaceId) { m_engine.spaceRemoved(spaceId); }

QCoro::Task<std::optional<QByteArray>> TransferPort::cachedBytes(QString hash) {
  // A blob this device holds is not fetched again (it may not have reached the server yet).
  if (std::optional<QByteArray> local = co_await m_transfer.readLocal(hash)) co_return local;
  co_return co_await m_transfer.cachedBytes(std::move(hash));
}

}  // namespace tuvo::sharing
