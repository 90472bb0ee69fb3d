/*
 * Builds the texts of an invitation card from a received invite: headline, detail line, role and
 * initial. All but the role text rest on one choice of display name, so the address appears in the
 * detail line exactly when the headline shows a real name instead.
 */
#include "ui/sidebar/invitation_cards.h"

namespace tuvo {

QString inviterDisplayName(const sharing::ReceivedInvite &invite) {
  const std::optional<QString> &name = invite.invitedByName;
  // A name that only repeats the address is no name.
  if (name && !name->isEmpty() && name->compare(invite.invitedBy, Qt::CaseInsensitive) != 0) return *name;
  return invite.invitedBy;
}

static bool invitationNameShown(const sharing::ReceivedInvite &invite) {
  return inviterDisplayName(invite) != invite.invitedBy;
}

bool hasGeneratedSpaceName(const sharing::ReceivedInvite &invite) {
  // Trimming also strips the blank from a bare "With ", which then no longer matches the prefix.
  const QString name = invite.spaceName.trimmed();
  if (name == QStringLiteral("Shared by link")) return true;
  const QString prefix = QStringLiteral("With ");
  if (!name.startsWith(prefix) || name.size() == prefix.size()) return false;
  // Any blank after the prefix means more than one word: "With Ann" counts as generated, "With Ann
  // Lee" does not.
  for (qsizetype i = prefix.size(); i < name.size(); ++i) {
    if (name.at(i).isSpace()) return false;
  }
  return true;
}

QString invitationHeadline(const sharing::ReceivedInvite &invite) {
  const QString who = inviterDisplayName(invite);
  if (hasGeneratedSpaceName(invite)) return who + QStringLiteral(" invited you to share notes");
  return who + QStringLiteral(" invited you to ") + invite.spaceName;
}

QString invitationRoleText(sharing::SpaceRole role) {
  switch (role) {
    case sharing::SpaceRole::owner:
      return QStringLiteral("Owner");
    case sharing::SpaceRole::member:
      return QStringLiteral("Can edit");
    case sharing::SpaceRole::viewer:
      // Leaves the switch for the shared return, so a value outside the enum also reads as the
      // weakest role.
      break;
  }
  return QStringLiteral("Can view");
}

QString invitationDetail(const sharing::ReceivedInvite &invite) {
  QStringList parts;
  if (invitationNameShown(invite)) parts << invite.invitedBy;
  parts << invitationRoleText(invite.role);
  return parts.join(QStringLiteral(" · "));
}

QString invitationInitial(const sharing::ReceivedInvite &invite) {
  const QString name = inviterDisplayName(invite).trimmed();
  // Needed before `at(0)`, which must not be called on an empty string.
  if (name.isEmpty()) return QStringLiteral("?");
  // A character outside the basic plane is two units: keep it whole.
  const qsizetype length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
  return name.left(length).toUpper();
}

}  // namespace tuvo
