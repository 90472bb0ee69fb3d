#pragma once

#include "model/note.h"
#include "sharing/sharing_records.h"

#include <QList>
#include <QString>

#include <optional>

namespace tuvo {

enum class ShareGroupKind { from, sharedWith, waiting };
[[nodiscard]] QString shareGroupKindName(ShareGroupKind kind);

// One person of a share group; no userId: invited and not joined yet.
struct ShareGroupMember {
  QString email;  // lower case
  QString name;
  std::optional<QString> userId;
  std::optional<QString> image;
};

// The people a team note is shared with, as the shared tab groups notes.
struct ShareGroup {
  ShareGroupKind kind = ShareGroupKind::sharedWith;
  QList<ShareGroupMember> people;

  // "From Ann", "With Ann, Bo", "With Ann, waiting for Bo", "Waiting for Bo".
  [[nodiscard]] QString label() const;
};

// The kind's name, ":", and the people's addresses in group order joined by "+".
[[nodiscard]] QString shareGroupKey(const ShareGroup &group);
// The first word of the trimmed name when it has at least four characters besides full
// stops, else the whole trimmed name.
[[nodiscard]] QString shortPersonName(const QString &name);

enum class NoteOwnership { mine, theirs };

// What the sidebar asks of the sharing controller while an account with sharing is ready.
class SidebarSharing {
public:
  virtual ~SidebarSharing() = default;
  [[nodiscard]] virtual std::optional<sharing::Space> spaceOfNote(const Note &note) const = 0;
  [[nodiscard]] virtual bool canEditNote(const Note &note) const = 0;
  [[nodiscard]] virtual bool canManageNote(const Note &note) const = 0;
  [[nodiscard]] virtual NoteOwnership noteOwnership(const Note &note) const = 0;
  [[nodiscard]] virtual std::optional<ShareGroup> shareGroupOf(const Note &note) const = 0;
  // A member of the space changed their safety code.
  [[nodiscard]] virtual bool hasTrustWarnings(const QString &spaceId) const = 0;
  // The space's name as the account sees it ("My notes", "Shared by Ann").
  [[nodiscard]] virtual QString spaceLabel(const sharing::Space &space) const = 0;
};

}  // namespace tuvo
