// The sharing controller's share groups and its flush of held removals.
#include "model/note.h"
#include "sharing/sharing_controller.h"
#include "sharing/space_store.h"

#include <algorithm>

namespace tuvo::sharing {

namespace {

// The sort is stable and ignores case, so people whose names differ only in case, such as "Ann"
// and "ann", keep the order they arrived in.
void sortByName(QList<KnownPerson> &people) {
  std::stable_sort(people.begin(), people.end(),
                   [](const KnownPerson &a, const KnownPerson &b) { return a.name.toLower() < b.name.toLower(); });
}

}  // namespace

std::optional<Space> SharingController::spaceById(const std::optional<QString> &spaceId) const {
  return m_spaces.find(spaceId);
}

const QList<ReceivedInvite> &SharingController::receivedInvites() const { return m_spaces.receivedInvites(); }

std::optional<ShareGroup> SharingController::shareGroupOf(const Note &note) const {
  const std::optional<Space> space = spaceOfNote(note);
  if (!space || space->kind != SpaceKind::team) return std::nullopt;
  const QString self = accountId();
  // Someone who doesn't own the space is shown just its owner; the other members are left out.
  // When the owner isn't in the member list there is no group at all.
  if (space->ownerId != self) {
    for (const SpaceMember &member : space->members) {
      if (member.userId != space->ownerId) continue;
      return ShareGroup{ShareGroupKind::from,
                        {KnownPerson{normalizeEmail(member.email), memberDisplayName(member), member.userId,
                                     member.image}}};
    }
    return std::nullopt;
  }
  QList<KnownPerson> members;
  for (const SpaceMember &member : space->members)
    if (member.userId != self)
      members.append({normalizeEmail(member.email), memberDisplayName(member), member.userId, member.image});
  QList<KnownPerson> invited;
  for (const SentInvite &invite : space->invites) {
    // An invitation carries no display name here, so a known name for the address is used, else
    // the part before the @.
    const QString email = normalizeEmail(invite.email);
    invited.append({email, m_knownNames.value(email, emailLocalPart(email)), std::nullopt, std::nullopt});
  }
  if (members.isEmpty() && invited.isEmpty()) return std::nullopt;
  sortByName(members);
  sortByName(invited);
  // One joined member is enough for sharedWith, whatever is still pending: one member and two
  // invitations give sharedWith with three people, no members and two invitations give waiting.
  const ShareGroupKind kind = members.isEmpty() ? ShareGroupKind::waiting : ShareGroupKind::sharedWith;
  // The two lists were sorted apart, so an invited "Al" still comes after a member "Zoe".
  return ShareGroup{kind, members + invited};
}

void SharingController::flushHeldRemovals() {
  if (m_disposed) return;
  // The filter accepts every key. Nothing waits for the task: a QCoro task starts at once and runs
  // on after its handle is dropped.
  RemovalFilter every = [](const QString &, const QString &) { return true; };
  (void)sendHeldRemovalsQuietly(std::move(every));
}

}  // namespace tuvo::sharing
