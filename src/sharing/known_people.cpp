/*
 * Builds the list of suggested people in one pass over the spaces, using a hash from normalized
 * address to list position to merge duplicates. Sorting comes last, since it moves entries and
 * makes those positions stale.
 */
#include "sharing/known_people.h"

#include <QHash>

#include <algorithm>

namespace tuvo::sharing {

QList<KnownPerson> knownPeople(const QList<Space> &teamSpaces, const QString &accountUserId) {
  QList<KnownPerson> people;
  QHash<QString, qsizetype> at;
  const auto put = [&](KnownPerson person, bool overwrite) {
    const auto found = at.constFind(person.email);
    if (found == at.cend()) {
      at.insert(person.email, people.size());
      people.append(std::move(person));
    } else if (overwrite) {
      // Replacing in place keeps the position where the address was first seen.
      people[*found] = std::move(person);
    }
  };
  for (const Space &space : teamSpaces) {
    if (space.ownerId == accountUserId) {
      for (const SpaceMember &m : space.members)
        if (m.userId != accountUserId) put({normalizeEmail(m.email), memberDisplayName(m), m.userId, m.image}, true);
      for (const SentInvite &i : space.invites) {
        const QString email = normalizeEmail(i.email);
        // An invitation carries no user id or image, so it never replaces an entry, while a member
        // found later does replace an invitation.
        put({email, emailLocalPart(email), std::nullopt, std::nullopt}, false);
      }
    } else if (const SpaceMember *owner = space.memberById(space.ownerId)) {
      put({normalizeEmail(owner->email), memberDisplayName(*owner), owner->userId, owner->image}, true);
    }
  }
  // Stability keeps people with equal names in first-seen order.
  std::stable_sort(people.begin(), people.end(),
                   [](const KnownPerson &a, const KnownPerson &b) { return a.name.toLower() < b.name.toLower(); });
  return people;
}

}  // namespace tuvo::sharing
