#pragma once

// The people a team note is shared with, as lists group notes: one group for every note
// shared with the same people.
#include <QList>
#include <QString>

#include <optional>

namespace tuvo::sharing {

enum class ShareGroupKind { from, sharedWith, waiting };
[[nodiscard]] QString shareGroupKindName(ShareGroupKind kind);

// A person the account shares with; no userId: invited and not joined yet.
struct KnownPerson {
  QString email;  // lower case
  QString name;
  std::optional<QString> userId;
  std::optional<QString> image;
};

struct ShareGroup {
  ShareGroupKind kind = ShareGroupKind::sharedWith;
  QList<KnownPerson> people;

  // "From Ann", "With Ann, Bo", "With Ann, waiting for Bo", "Waiting for Bo".
  [[nodiscard]] QString label() const;
};

// The kind's name, ":", and the people's addresses in group order joined by "+".
[[nodiscard]] QString shareGroupKey(const ShareGroup &group);
// The first word of the trimmed name when it has at least four characters besides full
// stops, else the whole trimmed name.
[[nodiscard]] QString shortPersonName(const QString &name);

}  // namespace tuvo::sharing
