/*
 * Keeps the keys of team spaces usable, working from the spaces and keys the options supply. Where
 * this device has a space's key, rescueNotes() hands it out, rotates it when asked and ends the
 * sharing of a space with nobody else in it; where it has none, it tries to put a new key in
 * place. Both ways of replacing a key wrap the notes' content keys under the new one and store
 * that key only after the server took the request. No state is kept beyond the options, so a
 * closing refresh brings in what changed.
 */
#include "sync/engine/space_key_duties.h"

#include "account/crypto/fingerprint.h"
#include "account/crypto/primitives.h"
#include "account/crypto/recipient_sealed_key.h"
#include "account/crypto/sealed_box.h"
#include "account/crypto/wrapped_key.h"
#include "sync/client/service_error.h"
#include "sync/client/sync_api_client.h"
#include "sync/records/trust_store.h"

#include <QHash>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace tuvo::sync {

std::optional<QByteArray> openSpaceWrapped(const crypto::WrappedKey &wrapped, QByteArrayView key) {
  if (key.size() != 32) return std::nullopt;
  std::optional<QByteArray> opened = crypto::openSealedBox(wrapped.box(), key);
  if (!opened || opened->size() != 32) return std::nullopt;
  return opened;
}

// Only a pin with another fingerprint turns a member down. A member without a public key passes
// too, so callers test x25519Public themselves before using it.
bool SpaceKeyDuties::trusted(const QString &spaceId, const DutyMember &member) const {
  if (!m_options.trust || !member.x25519Public) return true;
  const auto pins = m_options.trust->pinned().constFind(spaceId);
  if (pins == m_options.trust->pinned().constEnd()) return true;
  const auto pin = pins->constFind(member.userId);
  return pin == pins->constEnd() || *pin == crypto::keyFingerprint(*member.x25519Public);
}

QCoro::Task<bool> SpaceKeyDuties::handOutSpaceKey(DutySpace space, QByteArray key) {
  bool sent = false;
  for (const DutyMember &member : std::as_const(space.members)) {
    if (member.hasKey || !member.x25519Public || member.userId == m_options.accountId) continue;
    if (!trusted(space.id, member)) continue;
    co_await m_options.api->putMemberKey(space.id, member.userId, space.keyGeneration,
                                         crypto::sealKeyToRecipient(key, *member.x25519Public));
    sent = true;
  }
  co_return sent;
}

QCoro::Task<bool> SpaceKeyDuties::rotateSpaceKey(DutySpace space, QByteArray key) {
  const QByteArray next = crypto::randomBytes(32);
  QList<std::pair<QString, crypto::RecipientSealedKey>> memberKeys;
  bool includesSelf = false;
  for (const DutyMember &member : std::as_const(space.members)) {
    if (!member.hasKey || !member.x25519Public || !trusted(space.id, member)) continue;
    memberKeys.append({member.userId, crypto::sealKeyToRecipient(next, *member.x25519Public)});
    includesSelf = includesSelf || member.userId == m_options.accountId;
  }
  // Without a sealed copy for this account, it could not open the key it is about to put in place,
  // so the rotation stops before anything is sent.
  if (!includesSelf) co_return false;
  QList<NoteKeyRotation> noteKeys;
  // Named first: a temporary a coroutine awaits is not one to bind a loop to.
  const QList<SpaceKeyEntry> entries = co_await m_options.api->getSpaceKeys(space.id);
  for (const SpaceKeyEntry &entry : entries) {
    if (!entry.noteId) continue;
    const std::optional<QByteArray> content = openSpaceWrapped(entry.key, key);
    // One content key that does not open stops the whole rotation: sent without it, that note's
    // key would stay wrapped under the key being replaced.
    if (!content) co_return false;
    noteKeys.append({*entry.noteId, crypto::wrapKey(*content, next), entry.contentKeyEpoch});
  }
  co_await m_options.api->rotateSpaceKey(space.id, space.keyGeneration, memberKeys, noteKeys);
  if (m_options.storeSpaceKey) m_options.storeSpaceKey(space.id, next);
  co_return true;
}

QCoro::Task<bool> SpaceKeyDuties::rescueSpace(DutySpace space) {
  // Only the owner, or a device that has seen a key reset, may decide nobody can open the key.
  const qint64 generation = m_options.keyGeneration ? m_options.keyGeneration() : 1;
  if (space.holdsSealedKey || !(space.owner || generation > 1)) co_return false;
  // Another editor who has the key can hand it out, so no new one is made. Viewers do not count,
  // even with a key.
  for (const DutyMember &member : std::as_const(space.members))
    if (member.userId != m_options.accountId && !member.viewer && member.hasKey) co_return false;
  // The content keys come from this device, as opening the server's wrapped ones takes the space
  // key that is missing here.
  const QList<KeyedNote> notes = m_options.keyedNotes ? m_options.keyedNotes(space.id) : QList<KeyedNote>{};
  if (notes.isEmpty()) co_return false;

  const QByteArray next = crypto::randomBytes(32);
  QList<std::pair<QString, crypto::RecipientSealedKey>> memberKeys;
  bool includesSelf = false;
  for (const DutyMember &member : std::as_const(space.members)) {
    // Unlike in rotateSpaceKey(), hasKey is not asked: the old key is given up, so whoever has a
    // trusted public key gets the new one.
    if (!member.x25519Public || !trusted(space.id, member)) continue;
    memberKeys.append({member.userId, crypto::sealKeyToRecipient(next, *member.x25519Public)});
    includesSelf = includesSelf || member.userId == m_options.accountId;
  }
  if (!includesSelf) co_return false;
  QList<NoteKeyRotation> noteKeys;
  for (const KeyedNote &note : notes) noteKeys.append({note.id, crypto::wrapKey(note.contentKey, next), note.epoch});
  co_await m_options.api->rotateSpaceKey(space.id, space.keyGeneration, memberKeys, noteKeys);
  if (m_options.storeSpaceKey) m_options.storeSpaceKey(space.id, next);
  // With the space at generation 3, the request names 3 and the notes are checked against 4; one
  // still listed at 3 did not get its key rewrapped.
  co_await keepRescuedNotes(space.id, space.keyGeneration + 1, notes);
  co_return true;
}

QCoro::Task<void> SpaceKeyDuties::keepRescuedNotes(QString spaceId, qint64 generation, QList<KeyedNote> notes) {
  QHash<QString, qint64> listed;
  try {
    const QList<SpaceKeyEntry> entries = co_await m_options.api->getSpaceKeys(spaceId);
    for (const SpaceKeyEntry &entry : entries)
      if (entry.noteId) listed.insert(*entry.noteId, entry.keyGeneration);
  } catch (const ServiceError &error) {
    // The new key is already in place by now, so a failed check is only logged and no note is made
    // personal on a guess.
    logFailure(u"rescue could not check its notes: "_s, error.message());
    co_return;
  }
  int kept = 0;
  for (const KeyedNote &note : std::as_const(notes)) {
    const auto entry = listed.constFind(note.id);
    if (entry == listed.cend() || *entry == generation) continue;
    if (m_options.makePersonal && m_options.makePersonal(note.id)) ++kept;
  }
  if (kept > 0) logFailure(u"rescue kept "_s + QString::number(kept) + u" note(s) as personal notes"_s);
}

QCoro::Task<void> SpaceKeyDuties::rescueNotes() {
  bool changed = false;
  const QList<DutySpace> spaces = m_options.spaces ? m_options.spaces() : QList<DutySpace>{};
  for (const DutySpace &space : spaces) {
    if (space.viewer) continue;
    const std::optional<QByteArray> key = m_options.spaceKey ? m_options.spaceKey(space.id) : std::nullopt;
    if (!key) {
      try {
        if (co_await rescueSpace(space)) changed = true;
      } catch (const ServerRefusal &refusal) {
        logFailure(u"rescue of "_s + space.id + u" refused: "_s, refusal.code());
        // A refusal can mean the spaces known here are out of date, so it too leads to the refresh
        // below.
        changed = true;
      }
      continue;
    }
    try {
      if (co_await handOutSpaceKey(space, *key)) changed = true;
      if (space.rotationPending && co_await rotateSpaceKey(space, *key)) changed = true;
      // An unknown note count reads as 0, so the space stays shared until at least one live note
      // is known of.
      const bool alone = space.owner && space.members.size() == 1 && space.invites == 0 && !space.hasLink &&
                         space.liveNotes.value_or(0) >= 1;
      if (alone && m_options.stopSharingSpace && co_await m_options.stopSharingSpace(space.id)) changed = true;
    } catch (const ServerRefusal &refusal) {
      logFailure(u"duty on "_s + space.id + u" refused: "_s, refusal.code());
      changed = true;
    }
  }
  if (changed && m_options.refresh) co_await m_options.refresh();
}

}  // namespace tuvo::sync
