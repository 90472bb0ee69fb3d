/*
 * Holds the share panel's measures and the menus for members and invitations as plain values. The
 * choice functions turn an entry's value string back into an enum, so the strings on both sides
 * must stay the same.
 */
#include "ui/sharing/share_pieces.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace tuvo {

using sharing::SpaceRole;

int sharePanelTopGap(int windowHeight) {
  // Half of the height beyond 520, kept within 24 to 150: 720 gives 100, 400 gives 24, 820 or more
  // gives 150.
  return std::clamp((windowHeight - 520) / 2, 24, 150);
}

std::pair<int, int> shareSectionHeaderSize(bool insideSharePage) {
  return insideSharePage ? std::pair{13, 18} : std::pair{12, 16};
}

QList<ShareMenuEntry> memberMenuEntries(SpaceRole role, bool canChangeRole, bool canRemove,
                                        const QString &removeLabel) {
  QList<ShareMenuEntry> out;
  if (canChangeRole) {
    // Only the entry that would change the role is enabled: "edit" for a viewer, "view" for the
    // others.
    out.append({u"edit"_s, u"Can edit"_s, role == SpaceRole::viewer});
    out.append({u"view"_s, u"Can view"_s, role != SpaceRole::viewer});
  }
  // The divider is needed only when the role entries stand above.
  out.append({u"report"_s, u"Report…"_s, true, canChangeRole});
  out.append({u"block"_s, u"Block…"_s});
  if (canRemove) out.append({u"remove"_s, removeLabel, true, true});
  return out;
}

QList<ShareMenuEntry> invitationMenuEntries() {
  return {
      {u"copy"_s, u"Copy link"_s}, {u"resend"_s, u"Send again"_s}, {u"cancel"_s, u"Cancel invitation…"_s, true, true}};
}

MemberChoice memberChoiceOf(const QString &value) {
  if (value == u"edit") return MemberChoice::edit;
  if (value == u"view") return MemberChoice::view;
  if (value == u"report") return MemberChoice::report;
  if (value == u"block") return MemberChoice::block;
  return MemberChoice::remove;
}

InvitationChoice invitationChoiceOf(const QString &value) {
  if (value == u"copy") return InvitationChoice::copy;
  if (value == u"resend") return InvitationChoice::resend;
  return InvitationChoice::cancel;
}

}  // namespace tuvo
