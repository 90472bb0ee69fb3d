#pragma once

#include "sharing/sharing_records.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace tuvo {

// A person in a note right now, as the sync session reports co-editors.
struct CoEditor {
  QString userId;
  bool typing = false;
};

// One face of a shared note's header row.
struct MemberAvatarPerson {
  QString id;  // user id
  QString name;
  std::optional<QString> picture;
  QString tooltip;                // the name, then the role and whether the person is here
  std::optional<QColor> ring;     // present people only
  bool present = false;
};

struct MemberAvatarsModel {
  QList<MemberAvatarPerson> people;  // present first, each group in the members' order
  QString accessibleLabel;           // "Shared with Ann, Bo. Ann here now"
};

// The other members of a note's space, those in the note first, each ringed in the person
// palette's colour for their user id.
[[nodiscard]] MemberAvatarsModel memberAvatarsOf(const QList<sharing::SpaceMember> &members, const QString &myUserId,
                                                 const QList<CoEditor> &present, bool dark);

}  // namespace tuvo
