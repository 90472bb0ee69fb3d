#pragma once

// The people the account already shares with, as the invite fields suggest them.
#include "sharing/share_group.h"
#include "sharing/sharing_records.h"

#include <QList>
#include <QString>

namespace tuvo::sharing {

// From the spaces the account owns: their members, then invitations to addresses not listed
// yet; from the others: their owners. One entry an address, a later space winning; sorted
// by name without case.
[[nodiscard]] QList<KnownPerson> knownPeople(const QList<Space> &teamSpaces, const QString &accountUserId);

}  // namespace tuvo::sharing
