#pragma once

// What the Shared page's overview lists, worked out from the spaces without widgets: each
// person with the summary of what is shared both ways, and the invitations the account sent.
#include "sharing/share_group.h"
#include "sharing/sharing_records.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace tuvo {

struct SharedOverviewInput {
  QString accountId;
  QList<sharing::Space> teamSpaces;
  // The titles of each space's notes that are not hidden.
  QHash<QString, QStringList> visibleTitles;
  // Whether the trust store warns about the person's safety code in the space.
  std::function<bool(const QString &spaceId, const QString &userId)> safetyWarning;
  std::function<bool(const QString &spaceId)> hasSpaceKey;
  QDateTime now;
};

struct SharedPersonRow {
  sharing::KnownPerson person;
  QString summary;
  QStringList spaces;  // the spaces that involve the person, in the controller's order
};

struct SentInviteRow {
  QString spaceId;
  sharing::SentInvite invite;
  QString subtitle;
};

struct SharedOverview {
  QList<SharedPersonRow> people;
  QList<SentInviteRow> sent;
};

[[nodiscard]] SharedOverview buildSharedOverview(const SharedOverviewInput &in);
// "expires today", "expires tomorrow", "expires in N days".
[[nodiscard]] QString invitationExpiry(const QDateTime &expiresAt, const QDateTime &now);
// "Nobody", "1 person can't invite you", "N people can't invite you".
[[nodiscard]] QString blockedSummary(qsizetype count);
// The first word of the trimmed name.
[[nodiscard]] QString firstName(const QString &name);
// Times below come in the chosen time zone.
// When something began: "today", "yesterday", a weekday within the week, else the day and month.
[[nodiscard]] QString sinceText(const QDateTime &at, const QDateTime &now);
// A note's date on the person page: the clock time today, "Yesterday", the short weekday and
// day two to six days back, else the day and month.
[[nodiscard]] QString noteDateText(const QDateTime &at, const QDateTime &now);
// Under the person's name: not joined yet, or sharing since when; and here now.
[[nodiscard]] QString personStatusLine(bool joined, const std::optional<QDateTime> &since, bool hereNow,
                                       const QDateTime &now);

}  // namespace tuvo
