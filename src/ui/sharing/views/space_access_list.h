#pragma once

// "People with access": one row a person of a space and one an invitation, each with its face
// (a dot for someone here now), its name over the e-mail or "Here now"/"Typing…", and what it
// ends in: the role, or the menu of what the viewer may do. The share dialog of a note and the
// dialog of a whole group show this one list.
#include "ui/sharing/share_dialog_model.h"
#include "ui/sharing/share_pieces.h"

#include <QWidget>

#include <functional>

namespace tuvo {

struct SpaceAccessActions {
  std::function<void(MemberChoice, const sharing::SpaceMember &)> member;
  std::function<void(InvitationChoice, const sharing::SentInvite &)> invitation;
};

class SpaceAccessList final : public QWidget {
  Q_OBJECT

public:
  // `menuOwner`: what an open menu's choice belongs to; rows are made again under open menus.
  SpaceAccessList(const QList<AccessRowData> &rows, const QString &removeLabel, SpaceAccessActions actions,
                  QObject *menuOwner, QWidget *parent = nullptr);
};

// One person's or invitation's row: face, title over subtitle, then `trailing`.
[[nodiscard]] QWidget *accessRow(const AccessRowData &data, QWidget *trailing, QWidget *parent);

}  // namespace tuvo
