#pragma once

// The measures and menu entries of the share panel's pieces.
#include "sharing/sharing_records.h"

#include <QList>
#include <QString>

#include <utility>

namespace tuvo {

// The share panel's gap above it in a window this high: high on tall windows, never at the top.
[[nodiscard]] int sharePanelTopGap(int windowHeight);
// The heading of a section of the share screens: 13/18 px on a share page, 12/16 in the dialog.
[[nodiscard]] std::pair<int, int> shareSectionHeaderSize(bool insideSharePage);

// The entries of a person's menu and of an invitation's; what a chosen value runs.
struct ShareMenuEntry {
  QString value;
  QString label;
  bool enabled = true;
  bool divider = false;  // before this entry
  QString key = {};      // none: the menu's key and the value
};
[[nodiscard]] QList<ShareMenuEntry> memberMenuEntries(sharing::SpaceRole role, bool canChangeRole, bool canRemove,
                                                      const QString &removeLabel);
[[nodiscard]] QList<ShareMenuEntry> invitationMenuEntries();
// "edit", "view", "report", "block"; every other value removes.
enum class MemberChoice { edit, view, report, block, remove };
[[nodiscard]] MemberChoice memberChoiceOf(const QString &value);
// "copy", "resend"; every other value cancels.
enum class InvitationChoice { copy, resend, cancel };
[[nodiscard]] InvitationChoice invitationChoiceOf(const QString &value);

}  // namespace tuvo
