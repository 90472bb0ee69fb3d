#pragma once

// The words every sharing screen and the controller's notices use: the sentence for a
// failed sharing action, names of people and lists of people, role labels, and the address
// test of the invite fields.
#include "sharing/sharing_records.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

namespace tuvo::sharing {

// One person of a space other than the account: a member, or a pending invitation (then the
// id is the invited address).
struct SpacePerson {
  QString id;
  QString name;
  std::optional<SpaceMember> member;
  std::optional<SentInvite> invite;
};

// Codes are compared exactly: a code the table does not know reads as not available.
[[nodiscard]] QString sharingProblemText(const std::exception_ptr &failure);
// "Can view" for a viewer, "Can edit" for every other role.
[[nodiscard]] QString roleLabel(SpaceRole role);
// "a", "a and b", "a, b and c", "a, b, c and d".
[[nodiscard]] QString joinNames(const QStringList &names);
// Members other than the account (owner first, then by joining), then pending invitations.
[[nodiscard]] QList<SpacePerson> spacePeople(const Space &space, const QString &accountUserId);
// Nobody else: none; "a", "a and b", "a and N others".
[[nodiscard]] std::optional<QString> othersSummary(const Space &space, const QString &accountUserId);
// One "@", no white space, a dot after the "@" with text on both sides, at most 254
// characters (the longest address mail can carry). Callers trim first.
[[nodiscard]] bool looksLikeEmail(const QString &text);
// An address as an error line names it: a very long one shortened in the middle.
[[nodiscard]] QString addressForMessage(const QString &address);
// The trimmed title, or "Untitled".
[[nodiscard]] QString titleOrUntitled(const QString &displayTitle);

}  // namespace tuvo::sharing
