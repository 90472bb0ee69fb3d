#pragma once

#include "model/note.h"
#include "sharing/share_group.h"
#include "sharing/sharing_records.h"

#include <QList>
#include <QString>

#include <optional>

namespace tuvo {

using sharing::KnownPerson;
using sharing::ShareGroup;
using sharing::ShareGroupKind;
using sharing::shareGroupKey;
using sharing::shareGroupKindName;
using sharing::shortPersonName;
// One person of a share group.
using ShareGroupMember = sharing::KnownPerson;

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
