/*
 * Holds one account's spaces, received invitations and opened space keys, and fills them from the
 * server. The constructor shows the cached spaces at once; refresh then loads the identity keys,
 * fetches spaces and invitations, opens the sealed keys, and replaces the state in one stretch
 * without suspending before it tells observers. The free functions publish or fetch the identity
 * and recover a missing note key on top of that refresh. Since the store may be destroyed while a
 * request is running, the coroutines check a QPointer after waiting and before touching it.
 */
#include "sharing/space_store.h"

#include "account/crypto/master_key.h"
#include "account/crypto/primitives.h"
#include "model/note.h"
#include "model/note_store.h"
#include "account/crypto/wrapped_key.h"
#include "core/json/json_read.h"
#include "core/log.h"
#include "sharing/sharing_api.h"
#include "sync/engine/space_key_duties.h"
#include "store/json_file_store.h"
#include "sync/client/service_error.h"
#include "sync/client/sync_api_client.h"
#include "sync/records/trust_store.h"

#include <QPointer>
#include <QSet>

using namespace Qt::StringLiterals;

namespace tuvo::sharing {

namespace {

// Reduces spaces to what the trust check takes: id, whether it is a team, and the members' ids,
// addresses and public keys.
QList<sync::TrustSpace> trustView(const QList<Space> &spaces) {
  QList<sync::TrustSpace> out;
  out.reserve(spaces.size());
  for (const Space &space : spaces) {
    sync::TrustSpace view{space.id, space.kind == SpaceKind::team, {}};
    for (const SpaceMember &m : space.members) view.members.append({m.userId, m.email, m.x25519Public});
    out.append(std::move(view));
  }
  return out;
}

// Gives nothing both when no identity is published and when the master key does not open it.
// Callers that must tell these apart have to look at the bundle first.
std::optional<crypto::IdentityKeys> openPublished(const std::optional<crypto::KeyBundle> &bundle,
                                                  const crypto::MasterKey &masterKey) {
  if (!bundle || !bundle->identity) return std::nullopt;
  return bundle->identity->unwrap(masterKey.bytes());
}

}  // namespace

SpaceStore::SpaceStore(JsonFileStore &settings, sync::TrustStore &trust, QString accountId, QObject *parent)
    : Observable(parent), m_settings(settings), m_trust(trust), m_accountId(std::move(accountId)) {
  loadCache();
}

void SpaceStore::loadCache() {
  // Scoped to the account: another account's spaces are never shown, not even until the
  // first refresh.
  const std::optional<json::Object> stored = m_settings.getObject(kKey);
  if (!stored || stored->value(u"account").stringView() != m_accountId) return;
  const json::Value value = stored->value(u"value");
  if (!value.isObject() || !value[u"spaces"].isArray()) return;
  // Restores the records only. The opened keys are not in the cache, so spaceKey gives nothing for
  // these spaces until a refresh or setSpaceKey supplies one.
  m_spaces = json::readList<Space>(value.toObject(), u"spaces", [](const json::Value &v) { return Space::fromJson(v); });
}

// No id stands for the personal space. The result is a copy, so it stays valid when a refresh
// replaces the list.
std::optional<Space> SpaceStore::find(const std::optional<QString> &spaceId) const {
  if (!spaceId) return personalSpace();
  for (const Space &space : m_spaces)
    if (space.id == *spaceId) return space;
  return std::nullopt;
}

std::optional<Space> SpaceStore::personalSpace() const {
  for (const Space &space : m_spaces)
    if (space.kind == SpaceKind::personal) return space;
  return std::nullopt;
}

QList<Space> SpaceStore::teamSpaces() const {
  QList<Space> out;
  for (const Space &space : m_spaces)
    if (space.kind == SpaceKind::team) out.append(space);
  return out;
}

std::optional<QByteArray> SpaceStore::spaceKey(const QString &spaceId) const {
  const auto it = m_spaceKeys.constFind(spaceId);
  if (it == m_spaceKeys.constEnd()) return std::nullopt;
  return *it;
}

void SpaceStore::setSpaceKey(const QString &spaceId, QByteArray key) {
  m_spaceKeys.insert(spaceId, std::move(key));
}

// The master key is taken by value and lives in the coroutine; api is a reference and must outlive
// the task. A request that throws leaves the spaces, invitations and space keys as they were.
QCoro::Task<void> SpaceStore::refresh(sync::SyncApiClient &api, crypto::MasterKey masterKey) {
  QPointer<SpaceStore> self(this);
  // Numbers the refreshes by start, so that overlapping ones can be put in order when their
  // replies arrive.
  const quint64 seq = ++m_refreshesStarted;
  const crypto::IdentityKeys identity = co_await loadIdentityKeys(*this, api, masterKey);
  if (!self) co_return;
  QList<Space> spaces = co_await getSpaces(api);
  if (!self) co_return;
  QList<ReceivedInvite> invites = co_await getInvites(api);
  // If refresh 2 finishes before refresh 1, m_newestApplied is 2 and refresh 1 stops here, so
  // older replies do not replace newer ones. If they finish in order, both are applied.
  if (!self || seq < m_newestApplied) co_return;
  m_newestApplied = seq;

  QSet<QString> listed;
  for (const Space &space : std::as_const(spaces)) {
    listed.insert(space.id);
    if (space.spaceKey) {
      const std::optional<QByteArray> key = space.spaceKey->open(identity.x25519Private, identity.x25519Public);
      // A key that opens but is not 32 bytes long is treated like one that does not open: the held
      // key is dropped and the failure logged.
      if (key && key->size() == 32) {
        m_spaceKeys.insert(space.id, *key);
      } else {
        m_spaceKeys.remove(space.id);
        logFailure(u"could not open the key for space "_s, space.id);
      }
    } else if (space.kind == SpaceKind::team) {
      m_spaceKeys.remove(space.id);
    }
  }
  // Drops the keys of spaces the server no longer lists. erase returns the next position, so the
  // iterator advances only in the other branch.
  for (auto it = m_spaceKeys.begin(); it != m_spaceKeys.end();) {
    if (listed.contains(it.key())) ++it;
    else it = m_spaceKeys.erase(it);
  }
  m_spaces = std::move(spaces);
  m_receivedInvites = std::move(invites);
  m_refreshed = true;
  // Runs after the new list is in place, and observers are told last, so they find the spaces,
  // keys and trust check already up to date.
  m_trust.checkMembers(trustView(m_spaces));
  json::Array cached;
  for (const Space &space : std::as_const(m_spaces)) cached.append(space.toJson());
  // Stores the account id beside the spaces, which loadCache compares before it shows them.
  // Received invitations and opened keys are not written.
  m_settings.put(kKey.toString(),
                 json::Object{{u"account"_s, m_accountId}, {u"value"_s, json::Object{{u"spaces"_s, std::move(cached)}}}});
  notifyChanged();
}

// Returns the held identity if there is one; otherwise opens the published one, or makes and
// publishes a new one.
QCoro::Task<crypto::IdentityKeys> loadIdentityKeys(SpaceStore &holder, sync::SyncApiClient &api,
                                                   crypto::MasterKey masterKey) {
  if (holder.identity()) co_return *holder.identity();
  QPointer<SpaceStore> alive(&holder);
  const std::optional<crypto::KeyBundle> bundle = co_await api.getKeyBundle();
  if (bundle && bundle->identity) {
    std::optional<crypto::IdentityKeys> opened = openPublished(bundle, masterKey);
    // A published identity that does not open must end in an error. Going on would generate a
    // second identity for an account that already has one.
    if (!opened)
      throw sync::BadReplyError(
          u"This device can\u2019t unlock your account. Sign in again with the passphrase that locked these notes."_s);
    if (alive) alive->holdIdentity(*opened);
    co_return std::move(*opened);
  }
  crypto::IdentityKeys fresh = crypto::generateIdentityKeys();
  bool lostRace = false;
  try {
    co_await api.putIdentity(fresh.wrap(masterKey.bytes()));
  } catch (const sync::ServerRefusal &refusal) {
    // A 409 means that an identity is already there; other refusals go on to the caller. The flag
    // carries the case out of the handler, because co_await is not allowed inside a catch block.
    if (refusal.status() != 409) throw;
    lostRace = true;
  }
  if (lostRace) {
    // The keys just made were never accepted, so they are wiped before the published ones are
    // fetched.
    fresh.wipe();
    // Another device published first: its identity is the account's.
    const std::optional<crypto::KeyBundle> again = co_await api.getKeyBundle();
    std::optional<crypto::IdentityKeys> opened = openPublished(again, masterKey);
    if (!opened) throw sync::BadReplyError(u"This device can\u2019t unlock your account. Try again."_s);
    if (alive) alive->holdIdentity(*opened);
    co_return std::move(*opened);
  }
  if (alive) alive->holdIdentity(fresh);
  co_return fresh;
}

// Returns true once the note has a content key, and false when the error names no space, the space
// or its key cannot be had, the note is gone, or an entry does not open.
QCoro::Task<bool> recoverNoteKey(SpaceStore &store, sync::SyncApiClient &api, crypto::MasterKey masterKey,
                                 NoteStore &notes, QString noteId, json::Object errorBody,
                                 std::function<void(qint64 epoch, QByteArray key)> recordKey) {
  const json::Value spaceId = errorBody.value(u"spaceId");
  if (!spaceId.isString()) co_return false;
  QPointer<SpaceStore> alive(&store);
  QPointer<NoteStore> notesAlive(&notes);
  // Refreshes first, because the space named in the error may be new to this device or its key may
  // have changed.
  co_await store.refresh(api, masterKey);
  if (!alive || !notesAlive) co_return false;
  const std::optional<Space> space = alive->find(spaceId.toString());
  const std::optional<QByteArray> spaceKey = alive->spaceKey(spaceId.toString());
  if (!space || !spaceKey) co_return false;
  const QList<sync::SpaceKeyEntry> entries = co_await api.getSpaceKeys(spaceId.toString());
  // Only the note store is checked here: the space and its key were copied out above, and the
  // space store is not used again.
  if (!notesAlive) co_return false;
  for (const sync::SpaceKeyEntry &entry : entries) {
    if (entry.noteId != noteId) continue;
    const std::optional<QByteArray> key = openWrappedKey(entry.key, *spaceKey);
    // Stops instead of falling through to the code below, which would set a key at epoch 1
    // although the server lists one for this note.
    if (!key) co_return false;
    // The caller's hook, which may be empty, gets the key and its epoch before the note store
    // does.
    if (recordKey) recordKey(entry.contentKeyEpoch, *key);
    notesAlive->setContentKey(noteId, *key, entry.contentKeyEpoch,
                              entry.contentKeyGeneration.value_or(entry.keyGeneration));
    co_return true;
  }
  const std::optional<Note> note = notesAlive->findNote(noteId);
  if (!note) co_return false;
  // No entry for this note: it keeps the content key it has or gets 32 random bytes, and starts at
  // epoch 1 under the space's current key generation. The hook is not called on this path.
  const QByteArray key = note->data().contentKey.value_or(crypto::randomBytes(32));
  notesAlive->setContentKey(noteId, key, 1, space->keyGeneration);
  co_return true;
}

std::optional<QByteArray> openWrappedKey(const crypto::WrappedKey &wrapped, QByteArrayView key) {
  return sync::openSpaceWrapped(wrapped, key);
}

}  // namespace tuvo::sharing
