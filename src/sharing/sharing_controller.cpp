/*
 * Carries out sharing for one account by moving notes between spaces, where each space stands for
 * one set of people and roles. Changing who sees a note therefore means finding or making a space
 * with exactly those people, or changing the space when the note is alone in it. After a server
 * call, refreshAll reads the spaces again, and onSpacesChanged compares them with the last
 * snapshot to raise notices. Removals can be held in settings first, and sendHeld sends them when
 * a timer fires, a sync ends or a caller asks.
 */
#include "sharing/sharing_controller.h"

#include "account/crypto/primitives.h"
#include "account/crypto/recipient_sealed_key.h"
#include "core/json/json_value.h"
#include "core/log.h"
#include "model/note.h"
#include "model/note_store.h"
#include "sharing/private_copy.h"
#include "sharing/sharing_api.h"
#include "sharing/space_store.h"
#include "store/json_file_store.h"
#include "sync/client/service_error.h"
#include "sync/client/sync_api_client.h"

#include <QCoroFuture>
#include <QPointer>
#include <QPromise>

using namespace Qt::StringLiterals;

namespace tuvo::sharing {

namespace {

// fail reports a request that makes no sense here. refuse throws the same type as a refusal from
// the server, so callers can treat a local check and the server's answer alike.
[[noreturn]] void fail(const QString &message) { throw sync::BadReplyError(message); }
[[noreturn]] void refuse(int status, const QString &code) { throw sync::ServerRefusal(status, code); }

bool isTeam(const std::optional<Space> &space) { return space && space->kind == SpaceKind::team; }

// The status alone is not enough: "not a member", "no such space" and a plain "server returned
// 404" all come with 404 and are handled differently below.
bool refusedWith(const sync::ServerRefusal &refusal, int status, QStringView code) {
  return refusal.status() == status && refusal.code() == code;
}

// Drops the order, so two lists with the same people and roles compare equal. For a repeated email
// the last role wins.
QMap<QString, SpaceRole> asMap(const People &people) {
  QMap<QString, SpaceRole> out;
  for (const auto &[email, role] : people) out.insert(email, role);
  return out;
}

bool holds(const People &people, const QString &email) {
  return std::any_of(people.begin(), people.end(), [&](const auto &entry) { return entry.first == email; });
}

// Anything but viewer becomes member, so sharing never passes on ownership.
SpaceRole shareRole(SpaceRole role) { return role == SpaceRole::viewer ? SpaceRole::viewer : SpaceRole::member; }

// Needs at least one name. Two give "Ann and Bo", three give "Ann, Bo and 1 other", and five give
// "Ann, Bo and 3 others".
QString joinNames(const QStringList &names) {
  if (names.size() == 1) return names.first();
  if (names.size() == 2) return names[0] + u" and "_s + names[1];
  const qsizetype rest = names.size() - 2;
  return names[0] + u", "_s + names[1] + u" and "_s + QString::number(rest) + (rest == 1 ? u" other"_s : u" others"_s);
}

// Only an unreachable server counts as temporary. sendHeld keeps a removal for another try on such
// an error and gives it up on others.
bool isTemporary(const std::exception_ptr &error) {
  try {
    std::rethrow_exception(error);
  } catch (const sync::UnreachableError &) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

bool needsSharingTerms(const std::exception_ptr &error) {
  // rethrow_exception must not be given a null pointer, so no error is answered first.
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const sync::ServerRefusal &refusal) {
    return refusal.code() == u"sharing-terms-required";
  } catch (...) {
    return false;
  }
}

// The pointers in options are dereferenced and must be set, except transfer, which may be null and
// is checked where it is used. The objects are held by reference, so they have to outlive the
// controller.
SharingController::SharingController(SharingControllerOptions options, QObject *parent)
    : Observable(parent),
      m_api(*options.api),
      m_transfer(options.transfer),
      m_spaces(*options.spaces),
      m_notes(*options.notes),
      m_sync(*options.sync),
      m_masterKey(std::move(*options.masterKey)),
      m_settings(*options.settings),
      m_scheduler(*options.scheduler),
      m_startedAt(m_scheduler.clock().now()),
      m_lastSyncStatus(m_sync.status()) {
  // Taken before connecting, so the first change already has a state to be compared with.
  m_roleSnapshot = takeRoleSnapshot();
  m_connections.append(connect(&m_spaces, &Observable::changed, this, [this] { onSpacesChanged(); }));
  if (Observable *engine = m_sync.observable())
    m_connections.append(connect(engine, &Observable::changed, this, [this] { onSyncChanged(); }));
}

SharingController::~SharingController() { dispose(); }

// Can be called more than once; the destructor calls it too. Clearing the timers does not drop
// held removals, since their list lies in settings.
void SharingController::dispose() {
  if (m_disposed) return;
  m_disposed = true;
  m_timers.clear();
  m_errorHandlers.clear();
  for (const QMetaObject::Connection &c : std::as_const(m_connections)) disconnect(c);
  m_connections.clear();
}

QCoro::Task<void> SharingController::refreshAll() {
  if (m_disposed) co_return;
  // The controller can be destroyed during a wait. self is tested before m_disposed because
  // reading a member of a destroyed object is not allowed.
  QPointer<SharingController> self(this);
  co_await m_spaces.refresh(m_api, m_masterKey);
  if (!self || m_disposed) co_return;
  QList<BlockedPerson> blocked = co_await getBlocks(m_api);
  if (!self || m_disposed) co_return;
  m_blocked = std::move(blocked);
  (void)co_await getTerms(m_api);
  if (self && !m_disposed) notifyChanged();
}

// Queries.

QString SharingController::accountId() const { return m_spaces.accountId(); }

std::optional<Space> SharingController::spaceOfNote(const Note &note) const {
  if (!note->spaceId) return std::nullopt;
  return m_spaces.find(note->spaceId);
}

QList<Space> SharingController::teamSpaces() const { return m_spaces.teamSpaces(); }

QList<Note> SharingController::notesInSpace(const QString &spaceId) const {
  QList<Note> out;
  for (const Note &note : m_notes.notes())
    if (note->spaceId == spaceId) out.append(note);
  return out;
}

// Lists everybody on the space but the account itself, with normalized addresses. Members come
// first, then invitations. An address in both appears once, in the member's place but with the
// invitation's role: member Ann as viewer plus an invitation as member gives Ann as member.
People SharingController::peopleOf(const Space &space) const {
  People people;
  const auto put = [&people](const QString &email, SpaceRole role) {
    for (auto &entry : people) {
      if (entry.first == email) {
        entry.second = role;
        return;
      }
    }
    people.append({email, role});
  };
  for (const SpaceMember &member : space.members)
    if (member.userId != accountId()) put(normalizeEmail(member.email), member.role);
  for (const SentInvite &invite : space.invites) put(normalizeEmail(invite.email), invite.role);
  return people;
}

// Looks only at people who have joined. Someone who is just invited is found by peopleOf but not
// here.
std::optional<SpaceMember> SharingController::memberOfNote(const QString &noteId, const QString &email) const {
  const std::optional<Note> note = m_notes.findNote(noteId);
  if (!note) return std::nullopt;
  const std::optional<Space> space = spaceOfNote(*note);
  if (!space) return std::nullopt;
  const QString wanted = normalizeEmail(email);
  for (const SpaceMember &member : space->members)
    if (member.userId != accountId() && normalizeEmail(member.email) == wanted) return member;
  return std::nullopt;
}

// Both people and roles must match, so Ann as viewer does not match Ann as member. Spaces with a
// link are passed over, because a link can bring in people who are not on the list.
std::optional<Space> SharingController::findSpaceWithPeople(const People &people) const {
  const QMap<QString, SpaceRole> wanted = asMap(people);
  for (const Space &space : m_spaces.teamSpaces())
    if (space.role == SpaceRole::owner && !space.hasLink && asMap(peopleOf(space)) == wanted) return space;
  return std::nullopt;
}

// Predicates.

bool SharingController::canEditNote(const Note &note) const {
  if (!note->spaceId) return true;
  const std::optional<Space> space = m_spaces.find(note->spaceId);
  // A note whose space is not known counts as not editable.
  return space && space->role != SpaceRole::viewer;
}

bool SharingController::canManageNote(const Note &note) const {
  const std::optional<Space> space = spaceOfNote(note);
  // Somebody else's team note can be managed even by a viewer, whom canEditNote would turn away.
  if (isTeam(space) && space->role != SpaceRole::owner) return true;
  return canEditNote(note);
}

SidebarTab SharingController::noteOwnership(const Note &note) const {
  if (!note->spaceId) return SidebarTab::mine;
  const std::optional<Space> space = m_spaces.find(note->spaceId);
  // An unknown space cannot be shown to belong to the account, so the note goes to the shared tab.
  if (!space) return SidebarTab::shared;
  return space->ownerId == accountId() ? SidebarTab::mine : SidebarTab::shared;
}

bool isSharedByOthers(const Note &note, const SharingController *sharing) {
  if (!note->spaceId) return false;
  // Without a controller there is no owner to compare with, so being in a space is enough. The
  // other answers agree with noteOwnership.
  if (!sharing) return true;
  const std::optional<Space> space = sharing->spaceOfNote(note);
  return !space || space->ownerId != sharing->accountId();
}

// Notices.

SharingController::RoleSnapshot SharingController::takeRoleSnapshot() const {
  RoleSnapshot snapshot;
  for (const Space &space : m_spaces.teamSpaces()) {
    // Spaces the account owns are left out, since the notices are about access given by others.
    if (space.role == SpaceRole::owner) continue;
    // The owner's name and the note ids are stored now, because they can no longer be looked up
    // once the space is gone.
    RoleEntry entry{{}, shortName(space, space.ownerId), space.role};
    for (const Note &note : notesInSpace(space.id)) entry.notes.append(note->id);
    snapshot.append({space.id, std::move(entry)});
  }
  return snapshot;
}

void SharingController::onSpacesChanged() {
  if (m_disposed) return;
  for (const Space &space : m_spaces.teamSpaces()) {
    for (const SpaceMember &member : space.members) {
      const QString name = member.name.trimmed();
      // A name that only repeats the email tells nothing, so it does not replace a real name
      // learned earlier.
      if (!name.isEmpty() && name.compare(member.email, Qt::CaseInsensitive) != 0)
        m_knownNames.insert(member.email.toLower(), name);
    }
  }
  // The snapshot moves on at every change, even when the comparison below is skipped, so a
  // difference is looked at only once.
  const RoleSnapshot previous = std::exchange(m_roleSnapshot, takeRoleSnapshot());
  // Before a refresh, a missing space may only mean that it has not been read yet, not that access
  // was lost.
  if (m_spaces.refreshed()) {
    for (const auto &entryBefore : previous) {
      // Named, not bound: a structured binding cannot be captured by a lambda in every compiler CI uses.
      const QString &spaceId = entryBefore.first;
      const auto &before = entryBefore.second;
      const auto now = std::find_if(m_roleSnapshot.cbegin(), m_roleSnapshot.cend(),
                                    [&](const auto &entry) { return entry.first == spaceId; });
      if (now == m_roleSnapshot.cend()) {
        // The account left this space itself, so no notice is due. Removing the mark here uses it
        // up.
        if (m_leaving.remove(spaceId)) continue;
        const std::optional<Space> still = m_spaces.find(spaceId);
        // The space is missing from the snapshot because the account now owns it, not because it
        // was lost.
        if (still && still->role == SpaceRole::owner) continue;
        QList<Note> gone;
        for (const QString &id : before.notes) {
          const std::optional<Note> note = m_notes.findNote(id);
          // Notes that are hidden or have since moved to another space are not reported as lost.
          if (note && !(*note)->hiddenAt && (*note)->spaceId == spaceId) gone.append(*note);
        }
        if (!gone.isEmpty()) raiseNoLongerShared(before.ownerName, gone);
      } else if (now->second.role != before.role) {
        raise((now->second.role == SpaceRole::viewer ? u"You can now only view notes from "_s
                                                     : u"You can now edit notes from "_s) +
              now->second.ownerName);
      }
    }
  }
  notifyChanged();
}

void SharingController::raise(QString text, bool isError) {
  if (m_disposed) return;
  emit notice(SharingNotice{std::move(text), isError});
}

// Needs at least one note. A single note is named by its title when it has one; several are given
// as a count.
void SharingController::raiseNoLongerShared(const QString &owner, const QList<Note> &notes) {
  if (notes.size() > 1) {
    raise(QString::number(notes.size()) + u" notes from "_s + owner + u" are no longer shared with you"_s);
    return;
  }
  const QString title = notes.first().displayTitle().trimmed();
  raise(title.isEmpty() ? u"A note from "_s + owner + u" is no longer shared with you"_s
                        : u"\""_s + title + u"\" is no longer shared with you"_s);
}

void SharingController::onSyncChanged() {
  if (m_disposed) return;
  const sync::SyncStatus before = std::exchange(m_lastSyncStatus, m_sync.status());
  // Acts only when a sync has just ended, in idle or failed. Removals without a timer, such as
  // those left from an earlier run or kept after an unreachable server, are tried again then.
  // Those still counting down are left alone so they can be undone.
  if (before != sync::SyncStatus::syncing) return;
  if (m_lastSyncStatus != sync::SyncStatus::idle && m_lastSyncStatus != sync::SyncStatus::failed) return;
  (void)sendHeldRemovalsQuietly([this](const QString &key, const QString &) { return !m_timers.contains(key); });
}

// Sharing with people.

const Note &SharingController::requireNote(const QString &noteId) const {
  for (const Note &note : m_notes.notes())
    if (note->id == noteId) return note;
  fail(u"no such note"_s);
}

// A note that is not found passes this check. Hidden notes, and team notes owned by somebody else,
// are refused before anything is sent.
void SharingController::checkCanShare(const QString &noteId) const {
  const std::optional<Note> note = m_notes.findNote(noteId);
  if (!note) return;
  if ((*note)->hiddenAt) refuse(409, u"hidden-note"_s);
  const std::optional<Space> space = spaceOfNote(*note);
  if (isTeam(space) && space->role != SpaceRole::owner) refuse(403, u"owner-only"_s);
}

// Expects normalized addresses, because the search for a matching space compares them as they are.
// setPeople takes care of that, and lists from peopleOf already qualify.
QCoro::Task<Space> SharingController::shareNote(QString noteId, People people) {
  checkCanShare(noteId);
  if (people.isEmpty()) fail(u"nobody to share with"_s);
  if (const std::optional<Space> found = findSpaceWithPeople(people)) {
    co_await moveNoteToSpace(noteId, found->id);
    co_return m_spaces.find(found->id).value_or(*found);
  }
  const Space created = co_await createSpace(withLabel(people.first().first));
  // The error is kept and handled after the catch block, because C++ does not allow co_await
  // inside a handler.
  std::exception_ptr failure;
  try {
    for (const auto &[email, role] : people) (void)co_await sharing::inviteToSpace(m_api, created.id, email, role);
  } catch (const sync::ServiceError &) {
    failure = std::current_exception();
  }
  if (failure) {
    // No half-made space with some of the invitations stays behind.
    try {
      co_await m_api.removeSpaceNotes(created.id, {});
      co_await refreshAll();
    } catch (const sync::ServiceError &) {
    }
    // An error while cleaning up is swallowed above, so the caller learns why the sharing itself
    // failed.
    std::rethrow_exception(failure);
  }
  // The note moves only after all invitations went out, so a failed invitation leaves it where it
  // was.
  co_await moveNoteToSpace(noteId, created.id);
  co_await refreshAll();
  // Prefers the refreshed space, which can include the new invitations, and falls back to the one
  // from before them.
  co_return m_spaces.find(created.id).value_or(created);
}

QCoro::Task<Space> SharingController::setPeople(QString noteId, People people) {
  People normal;
  for (const auto &[email, role] : people) normal.append({normalizeEmail(email), shareRole(role)});
  co_return co_await shareNote(std::move(noteId), std::move(normal));
}

QCoro::Task<Space> SharingController::shareNoteWithPerson(QString noteId, QString email, SpaceRole role) {
  People one;
  one.append({email, role});
  co_return co_await setPeople(std::move(noteId), std::move(one));
}

QCoro::Task<void> SharingController::addPersonToNote(QString noteId, QString email, SpaceRole role, bool wholeSpace) {
  const Note note = requireNote(noteId);
  const QString address = normalizeEmail(email);
  role = shareRole(role);
  const std::optional<Space> space = spaceOfNote(note);
  // A note outside a team space has no people yet, so adding one is the same as sharing it with
  // that person alone.
  if (!isTeam(space)) {
    (void)co_await shareNoteWithPerson(noteId, address, role);
    co_return;
  }
  checkCanShare(noteId);
  if (space->role != SpaceRole::owner) refuse(403, u"owner-only"_s);
  const People current = peopleOf(*space);
  if (holds(current, address)) refuse(409, u"already a member"_s);
  // Inviting to the space gives access to all its notes, so this needs the caller's wish or a
  // space with only this note. Otherwise the note moves: with notes A and B shared with Ann,
  // adding Bo to A puts A in a space for Bo and Ann, and B stays with Ann only.
  if (wholeSpace || notesInSpace(space->id).size() == 1) {
    (void)co_await sharing::inviteToSpace(m_api, space->id, address, role);
    co_await refreshAll();
    co_return;
  }
  People larger;
  // The new person goes first, so a newly made space is named after them.
  larger.append({address, role});
  larger.append(current);
  (void)co_await shareNote(noteId, larger);
}

QCoro::Task<Space> SharingController::createSpace(QString name) {
  const crypto::IdentityKeys identity = co_await loadIdentityKeys(m_spaces, m_api, m_masterKey);
  // The key is made here and sent only in sealed form, to the account's own public key.
  const QByteArray key = crypto::randomBytes(32);
  const Space space =
      co_await sharing::createSpace(m_api, name.trimmed(), crypto::sealKeyToRecipient(key, identity.x25519Public));
  // Stored before returning, because moveNoteToSpace refuses a space whose key is not there, and
  // shareNote moves a note in right after this.
  m_spaces.setSpaceKey(space.id, key);
  co_await refreshAll();
  co_return space;
}

// Checks the note first, then the target: it has to be a known team space, writable for this
// account, with its key at hand. The note gets a fresh random key for the move, and the sync
// started at the end is waited for.
QCoro::Task<void> SharingController::moveNoteToSpace(QString noteId, QString spaceId) {
  checkCanShare(noteId);
  const std::optional<Space> space = m_spaces.find(spaceId);
  if (!isTeam(space)) fail(u"no such shared space"_s);
  if (space->role == SpaceRole::viewer) refuse(403, u"view-only"_s);
  if (!m_spaces.hasSpaceKey(spaceId)) fail(u"waiting for the key to this space"_s);
  (void)m_notes.moveToSpace(noteId, crypto::randomBytes(32), spaceId, space->keyGeneration);
  co_await m_sync.start();
}

QCoro::Task<void> SharingController::unshareNote(QString noteId) {
  const std::optional<Note> note = m_notes.findNote(noteId);
  const std::optional<Space> space = note ? spaceOfNote(*note) : std::nullopt;
  // A missing note or an unknown space gives the same refusal as a space owned by somebody else.
  if (!space || space->role != SpaceRole::owner) refuse(403, u"owner-only"_s);
  (void)m_notes.moveToSpace(noteId, std::nullopt, std::nullopt);
  co_await m_sync.start();
}

QCoro::Task<InviteReply> SharingController::inviteToSpace(QString spaceId, QString email, SpaceRole role) {
  const InviteReply reply = co_await sharing::inviteToSpace(m_api, spaceId, normalizeEmail(email), shareRole(role));
  co_await refreshAll();
  co_return reply;
}

QCoro::Task<void> SharingController::discardSpace(QString spaceId) {
  co_await m_api.removeSpaceNotes(spaceId, {});
  co_await refreshAll();
}

QCoro::Task<void> SharingController::makePrivateCopy(QString noteId) {
  // Without a transfer, attachments could not be fetched, so no copy is tried.
  if (!m_transfer) fail(u"no such shared note"_s);
  (void)co_await sharing::makePrivateCopy(m_notes, *m_transfer, std::move(noteId));
}

// Removing people, roles and leaving.

QCoro::Task<void> SharingController::removePersonFromNote(QString noteId, QString email) {
  const std::optional<Note> note = m_notes.findNote(noteId);
  const std::optional<Space> space = note ? spaceOfNote(*note) : std::nullopt;
  if (!space || space->role != SpaceRole::owner) refuse(403, u"owner-only"_s);
  const QString address = normalizeEmail(email);
  People remaining = peopleOf(*space);
  if (!holds(remaining, address)) fail(u"not on this note"_s);
  remaining.removeIf([&](const auto &entry) { return entry.first == address; });
  // With a single note in the space, the space itself can change: the last person leaving ends the
  // sharing, otherwise only that person goes. With more notes, only this one moves, to no space or
  // to one for those who remain, so the person keeps the other notes.
  if (notesInSpace(space->id).size() < 2) {
    if (remaining.isEmpty()) {
      co_await stopSharingSpace(space->id);
    } else {
      co_await removePersonFromSpace(*space, address);
      co_await refreshAll();
      m_sync.requestRun();
    }
  } else if (remaining.isEmpty()) {
    co_await unshareNote(noteId);
  } else {
    (void)co_await shareNote(noteId, remaining);
  }
}

// Takes the space by value, so the loops do not depend on the store while they wait. The caller
// has to refresh afterwards.
QCoro::Task<void> SharingController::removePersonFromSpace(Space space, QString email) {
  const QString address = normalizeEmail(email);
  for (const SpaceMember &member : std::as_const(space.members)) {
    if (member.userId == accountId() || normalizeEmail(member.email) != address) continue;
    try {
      co_await removeMember(m_api, space.id, member.userId);
    } catch (const sync::ServerRefusal &refusal) {
      // The person is already gone, which is the wanted result, so this refusal is ignored.
      if (!refusedWith(refusal, 404, u"not a member")) throw;
    }
  }
  // An address can have an open invitation as well as a membership, so both are cleared.
  for (const SentInvite &invite : std::as_const(space.invites))
    if (normalizeEmail(invite.email) == address) co_await sharing::cancelInvite(m_api, space.id, invite.token);
}

QCoro::Task<void> SharingController::stopSharingSpace(QString spaceId) {
  const std::optional<Space> space = m_spaces.find(spaceId);
  if (!space || space->role != SpaceRole::owner) fail(u"only the owner can stop sharing"_s);
  // The notes are brought home only after a sync that ended idle. In every other case the method
  // throws UnreachableError, which sendHeld treats as temporary, so a held removal that ends here
  // is tried again later.
  co_await m_sync.start();
  if (m_sync.status() == sync::SyncStatus::idle && co_await m_sync.bringSpaceHome(spaceId)) {
    co_await refreshAll();
    m_sync.requestRun();
    co_return;
  }
  throw sync::UnreachableError(u"could not sync before stopping"_s);
}

QCoro::Task<void> SharingController::removePersonEverywhere(QString email) {
  const QString address = normalizeEmail(email);
  // The spaces are collected first, because stopSharingSpace refreshes the store during the second
  // loop.
  QList<Space> holding;
  for (const Space &space : m_spaces.teamSpaces())
    if (space.role == SpaceRole::owner && holds(peopleOf(space), address)) holding.append(space);
  for (const Space &space : std::as_const(holding)) {
    // If this is the only person, the sharing ends as a whole instead of leaving a team space with
    // nobody else in it.
    if (peopleOf(space).size() == 1) co_await stopSharingSpace(space.id);
    else co_await removePersonFromSpace(space, address);
  }
  co_await refreshAll();
  m_sync.requestRun();
}

QCoro::Task<void> SharingController::changeMemberRole(QString spaceId, QString userId, SpaceRole role) {
  const std::optional<Space> space = m_spaces.find(spaceId);
  if (!space || space->role != SpaceRole::owner) refuse(403, u"owner-only"_s);
  if (role == SpaceRole::owner) fail(u"ownership moves by transfer"_s);
  bool rebuild = false;
  try {
    (void)co_await setMemberRole(m_api, spaceId, userId, role);
  } catch (const sync::ServerRefusal &refusal) {
    const QList<SpaceMember> others = space->othersThan(accountId());
    const bool oldServer = refusedWith(refusal, 404, u"server returned 404");
    // The detour is taken only when it cannot affect anyone else: this person is the sole other
    // member, nothing is pending and no notes are hidden. In other cases the refusal is passed on.
    if (!oldServer || others.size() != 1 || others.first().userId != userId || !space->invites.isEmpty() ||
        (space->hiddenNotes && !space->hiddenNotes->isEmpty()))
      throw;
    // Only a flag is set here, since the work needs co_await and cannot run in the handler.
    rebuild = true;
  }
  if (rebuild) {
    // A server without the operation: the notes move to the account's space for that person.
    const SpaceMember member = *space->memberById(userId);
    People one;
    one.append({normalizeEmail(member.email), shareRole(role)});
    for (const Note &note : notesInSpace(spaceId)) (void)co_await shareNote(note->id, one);
    // Comes last, when the notes have already moved to the space with the new role.
    co_await removeMember(m_api, spaceId, userId);
  }
  co_await refreshAll();
}

QCoro::Task<void> SharingController::setRoleForNote(QString noteId, QString email, SpaceRole role) {
  const std::optional<SpaceMember> member = memberOfNote(noteId, email);
  if (!member) fail(u"not a member of this note"_s);
  // Both dereferences hold because memberOfNote found a member, which takes an existing note with
  // a space.
  const QString spaceId = *m_notes.findNote(noteId)->data().spaceId;
  co_await changeMemberRole(spaceId, member->userId, role);
}

// Leaves in stages: prepare the copies, add them, give up the membership, then tidy up. A failure
// before the membership ends clears the leaving mark again and passes the error on.
QCoro::Task<void> SharingController::leaveSpace(QString spaceId, bool keepCopies) {
  // Set before the request, so that onSpacesChanged does not report the account's own leaving as
  // lost access.
  m_leaving.insert(spaceId);
  // Read now, because the same list is needed after the membership has ended.
  const QList<Note> spaceNotes = notesInSpace(spaceId);
  QList<Note> added;
  try {
    if (keepCopies) {
      // No co_await inside a conditional expression or a call's arguments: GCC 12 destroys
      // such temporaries twice.
      QList<Note> prepared;
      // All copies are prepared before one is added, so an attachment that cannot be fetched
      // leaves the store without a partial set.
      for (const Note &note : spaceNotes) {
        if (!m_transfer) {
          prepared.append(note);
          continue;
        }
        Note copy = co_await sharedNoteCopy(m_notes, *m_transfer, note->id);
        prepared.append(std::move(copy));
      }
      for (const Note &note : std::as_const(prepared)) {
        const std::pair<bool, Note> made = m_notes.privateCopyOf(note);
        // Only copies flagged by made.first are remembered, and just those are deleted if leaving
        // is refused.
        if (made.first) added.append(made.second);
      }
    }
    (void)co_await m_settings.flush();
    try {
      co_await removeMember(m_api, spaceId, accountId());
    } catch (const sync::ServerRefusal &refusal) {
      // Both answers mean that the membership is already over, so leaving goes on as a success.
      // For other refusals the copies added above are taken back.
      if (!refusedWith(refusal, 404, u"not a member") && !refusedWith(refusal, 404, u"no such space")) {
        for (const Note &copy : std::as_const(added)) m_notes.deleteForever(copy->id);
        throw;
      }
    }
  } catch (...) {
    m_leaving.remove(spaceId);
    throw;
  }
  m_sync.rememberLeftSpace(spaceId);
  if (keepCopies) {
    QSet<QString> ids;
    for (const Note &note : spaceNotes) ids.insert(note->id);
    m_notes.forgetPrivateCopies(ids);
  }
  co_await refreshAll();
  m_sync.requestRun();
}

// Invitations, blocks and terms.

QCoro::Task<Space> SharingController::acceptInvite(QString token) {
  const Space space = co_await sharing::acceptInvite(m_api, token.trimmed());
  co_await refreshAll();
  m_sync.requestRun();
  co_return space;
}

QCoro::Task<void> SharingController::declineInvite(QString token) {
  co_await sharing::declineInvite(m_api, token.trimmed());
  co_await refreshAll();
}

QCoro::Task<void> SharingController::cancelInvite(QString spaceId, QString token) {
  co_await sharing::cancelInvite(m_api, spaceId, token);
  co_await refreshAll();
}

QCoro::Task<void> SharingController::blockPerson(QString email) {
  const QString address = normalizeEmail(email);
  // The spaces owned by this person are noted before the block, since the refresh after it may no
  // longer list them.
  QStringList theirs;
  for (const Space &space : m_spaces.teamSpaces()) {
    if (space.role == SpaceRole::owner) continue;
    const SpaceMember *owner = space.memberById(space.ownerId);
    if (owner && normalizeEmail(owner->email) == address) theirs.append(space.id);
  }
  co_await block(m_api, address);
  co_await refreshAll();
  m_sync.requestRun();
  bool sharedWith = false;
  for (const Space &space : m_spaces.teamSpaces())
    if (space.role == SpaceRole::owner && holds(peopleOf(space), address)) sharedWith = true;
  // The block goes first, then the person is removed from the account's own spaces, and last the
  // account leaves theirs, keeping copies of the notes.
  if (sharedWith) co_await removePersonEverywhere(address);
  for (const QString &spaceId : std::as_const(theirs)) co_await leaveSpace(spaceId, true);
}

// Unlike blockPerson, this only blocks the address and leaves no space.
QCoro::Task<void> SharingController::blockAddress(QString email) {
  co_await block(m_api, normalizeEmail(email));
  co_await refreshAll();
  m_sync.requestRun();
}

QCoro::Task<void> SharingController::refreshBlocks() {
  QPointer<SharingController> self(this);
  QList<BlockedPerson> blocked = co_await getBlocks(m_api);
  if (!self || m_disposed) co_return;
  m_blocked = std::move(blocked);
  notifyChanged();
}

QCoro::Task<void> SharingController::unblockAddress(QString email) {
  QPointer<SharingController> self(this);
  co_await unblock(m_api, normalizeEmail(email));
  if (!self || m_disposed) co_return;
  co_await refreshBlocks();
}

QCoro::Task<void> SharingController::report(QString details, bool includeCopy, ReportReason reason, ReportTarget target) {
  const bool consent = includeCopy && target.content && !target.content->trimmed().isEmpty();
  // Read before target is moved into the request, because it is not to be used after that.
  const bool invitation = target.kind == ReportKind::invitation;
  co_await sendReport(m_api, std::move(target), reason, std::move(details), consent);
  if (!invitation) co_return;
  // The report went: a reading that fails must not make it look unsent and sent again. The
  // next refresh reads the invitations anyway.
  try {
    co_await refreshAll();
  } catch (...) {
  }
}

QCoro::Task<void> SharingController::acceptTerms() {
  (void)co_await sharing::acceptTerms(m_api);
  if (!m_disposed) notifyChanged();
}

// Held removals.

QList<HeldRemoval> SharingController::readHeld() const {
  QList<HeldRemoval> held;
  const std::optional<json::Object> all = m_settings.getObject(kHeldRemovalsKey);
  if (!all) return held;
  // The stored object has one array for each account id, so accounts on the same settings do not
  // see each other's removals.
  const json::Value *mine = all->find(accountId());
  if (!mine || !mine->isArray()) return held;
  for (const json::Value &entry : mine->toArray()) {
    // An entry without both strings is skipped, and the rest still count.
    if (!entry.isObject() || !entry[u"note"].isString() || !entry[u"email"].isString()) continue;
    held.append(HeldRemoval{entry[u"note"].toString(), entry[u"email"].toString()});
  }
  return held;
}

// Replaces this account's list only and keeps the others. An empty list removes the account's
// entry, and the whole setting goes when no account has one left.
void SharingController::writeHeld(const QList<HeldRemoval> &held) {
  json::Object all = m_settings.getObject(kHeldRemovalsKey).value_or(json::Object{});
  if (held.isEmpty()) {
    all.remove(accountId());
  } else {
    json::Array list;
    for (const HeldRemoval &removal : held)
      list.append(json::Object{{u"note"_s, removal.note}, {u"email"_s, removal.email}});
    all.insert(accountId(), std::move(list));
  }
  if (all.isEmpty()) m_settings.removeNow(kHeldRemovalsKey.toString());
  else m_settings.putNow(kHeldRemovalsKey.toString(), std::move(all));
}

void SharingController::removeHeld(const QString &key) {
  QList<HeldRemoval> held = readHeld();
  held.removeIf([&](const HeldRemoval &removal) { return removal.key() == key; });
  writeHeld(held);
  if (!m_disposed) notifyChanged();
}

// Stores the removal and starts its countdown. Holding the same note and person again replaces the
// earlier entry and error handler and starts the time anew.
void SharingController::holdRemoval(const QString &noteId, const QString &email, RemovalErrorHandler onError) {
  if (m_disposed) return;
  const HeldRemoval removal{noteId, normalizeEmail(email)};
  const QString key = removal.key();
  m_errorHandlers.insert(key, std::move(onError));
  QList<HeldRemoval> held = readHeld();
  held.removeIf([&](const HeldRemoval &other) { return other.key() == key; });
  held.append(removal);
  writeHeld(held);
  m_timers[key] = m_scheduler.schedule(kHoldTime, this, [this, key] {
    // Copied to the stack because erasing the timer may destroy this very callback, along with the
    // key it captured.
    const QString fired = key;
    m_timers.erase(fired);
    (void)sendHeldRemovalsQuietly([fired](const QString &candidate, const QString &) { return candidate == fired; });
  });
  notifyChanged();
}

bool SharingController::undoHeldRemoval(const QString &noteId, const QString &email) {
  const QString key = HeldRemoval{noteId, normalizeEmail(email)}.key();
  // Once the request is under way it cannot be called back, so undo reports false and changes
  // nothing.
  if (m_inFlight.contains(key) || !isRemovalHeld(noteId, email)) return false;
  m_timers.erase(key);
  m_errorHandlers.remove(key);
  removeHeld(key);
  return true;
}

// Asks the stored list, so it is also true for a removal that has no timer any more.
// isRemovalWaiting is true only while the countdown runs.
bool SharingController::isRemovalHeld(const QString &noteId, const QString &email) const {
  const QString key = HeldRemoval{noteId, normalizeEmail(email)}.key();
  const QList<HeldRemoval> held = readHeld();
  return std::any_of(held.begin(), held.end(), [&](const HeldRemoval &removal) { return removal.key() == key; });
}

bool SharingController::isRemovalWaiting(const QString &noteId, const QString &email) const {
  const auto it = m_timers.find(HeldRemoval{noteId, normalizeEmail(email)}.key());
  return it != m_timers.end() && it->second.isActive();
}

bool SharingController::isRemovalInFlight(const QString &noteId, const QString &email) const {
  return m_inFlight.contains(HeldRemoval{noteId, normalizeEmail(email)}.key());
}

QCoro::Task<void> SharingController::sendHeldRemovalsNow(QString noteId) {
  // A named filter: GCC 12 destroys a capturing lambda twice when it is a temporary of a
  // co_await expression.
  RemovalFilter ofNote = [noteId](const QString &, const QString &note) { return note == noteId; };
  // Not quiet: the first lasting error reaches the caller as an exception.
  co_await sendHeld(std::move(ofNote), false);
}

QCoro::Task<void> SharingController::sendHeldRemovalsQuietly(RemovalFilter filter) {
  // Callers such as the timer drop the returned task, so an error has to end here in the log.
  try {
    co_await sendHeld(std::move(filter), true);
  } catch (const std::exception &error) {
    logFailure(u"a held removal was not sent: "_s, error);
  }
}

QCoro::Task<void> SharingController::sendHeldRemovalsOfNote(std::optional<QString> noteId) {
  // Without a note id, the filter lets all held removals through.
  RemovalFilter ofNote = [noteId](const QString &, const QString &note) { return !noteId || note == *noteId; };
  co_await sendHeldRemovalsQuietly(std::move(ofNote));
}

// Sends the held removals that pass the filter, one at a time. Success and lasting errors take an
// entry off the list, while an unreachable server leaves it there.
QCoro::Task<void> SharingController::sendHeld(RemovalFilter filter, bool quiet) {
  QPointer<SharingController> self(this);
  // A loop and not a single check, because another waiting call may start its run first when the
  // current one ends. Errors of the earlier run are not this call's concern.
  while (m_running) {
    const QFuture<void> before = *m_running;
    try {
      co_await before;
    } catch (...) {
    }
    if (!self) co_return;
  }
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  m_running = promise->future();
  const quint64 id = ++m_runningId;
  const auto finish = [self, promise, id] {
    // Clears the marker before finishing the promise, so a resumed waiter finds no run in
    // progress. The id check keeps a run from clearing the marker of a later one.
    if (self && self->m_runningId == id) self->m_running.reset();
    promise->finish();
  };

  QList<std::pair<QString, QString>> failures;  // (note, name) in order
  std::exception_ptr passOn;
  // A copy, because the stored list can change during the waits. Each entry is therefore checked
  // again below, and one undone meanwhile is skipped.
  const QList<HeldRemoval> snapshot = readHeld();
  for (const HeldRemoval &removal : snapshot) {
    if (!self || m_disposed) break;
    const QString key = removal.key();
    if (!filter(key, removal.note) || !isRemovalHeld(removal.note, removal.email)) continue;
    // The timer must not fire for a removal that is already being sent, and the in-flight mark
    // makes undo refuse from here on.
    m_timers.erase(key);
    m_inFlight.insert(key);
    std::exception_ptr error;
    try {
      const std::optional<Note> note = m_notes.findNote(removal.note);
      const std::optional<Space> space = note ? spaceOfNote(*note) : std::nullopt;
      // If the note is gone, is no longer the account's, or the person is not on it, nothing is
      // left to do and the entry counts as done.
      if (space && space->role == SpaceRole::owner && holds(peopleOf(*space), removal.email))
        co_await removePersonFromNote(removal.note, removal.email);
    } catch (...) {
      error = std::current_exception();
    }
    if (!self) co_return;
    if (!error) {
      m_inFlight.remove(key);
      notifyChanged();
      m_errorHandlers.remove(key);
      removeHeld(key);
      continue;
    }
    // The entry stays on the list without a timer, so onSyncChanged picks it up when a later sync
    // ends.
    if (isTemporary(error)) {
      m_inFlight.remove(key);
      notifyChanged();
      continue;
    }
    if (m_disposed) {
      m_inFlight.remove(key);
      break;
    }
    const RemovalErrorHandler handler = m_errorHandlers.take(key);
    removeHeld(key);
    // The run stops at this error, and entries not yet reached stay held.
    if (!quiet) {
      m_inFlight.remove(key);
      notifyChanged();
      passOn = error;
      break;
    }
    // A handler that returns true has dealt with the error itself. Otherwise the failure joins the
    // notice below, by first name for a member and by address for someone only invited.
    if (!handler || !handler(error)) {
      const std::optional<SpaceMember> member = memberOfNote(removal.note, removal.email);
      failures.append({removal.note, member ? firstWord(memberDisplayName(*member)) : removal.email});
    }
    m_inFlight.remove(key);
    notifyChanged();
  }

  if (self && !m_disposed) {
    QStringList order;
    // Groups the failures by note, in order of first failure, so each note gets one notice: Ann
    // and Bo failing on "Trip" gives a single message naming both.
    for (const auto &failure : std::as_const(failures))
      if (!order.contains(failure.first)) order.append(failure.first);
    for (const QString &noteId : std::as_const(order)) {
      QStringList names;
      for (const auto &[note, name] : std::as_const(failures))
        if (note == noteId) names.append(name);
      const std::optional<Note> note = m_notes.findNote(noteId);
      const QString title = note ? note->displayTitle().trimmed() : QString();
      raise(u"Couldn't remove "_s + joinNames(names) + u" from "_s +
                (title.isEmpty() ? u"a note"_s : u"\u201C"_s + title + u"\u201D"_s) + u"."_s,
            true);
    }
  }
  // Finished before the error is thrown again, so waiting runs can go on even when this one
  // failed.
  finish();
  if (passOn) std::rethrow_exception(passOn);
}

}  // namespace tuvo::sharing
