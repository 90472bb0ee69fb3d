#pragma once

// What the join dialogs, the join requests section and the link panel say.
#include "sharing/sharing_records.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace tuvo {

// The landing dialog's explanation of a looked-up share link.
[[nodiscard]] QStringList linkLandingLines(const sharing::LinkLookup &lookup);

// The landing dialog's buttons for what is known of the link.
struct LinkLandingButtons {
  QString dismiss;            // "Not now" or "Done"
  QString primary;            // empty: none
  QString primaryKey;
  enum class Action { none, join, accept } action = Action::none;
};
[[nodiscard]] LinkLandingButtons linkLandingButtons(const std::optional<sharing::LinkLookup> &lookup);

// The notice after a join that let the person in.
inline constexpr char16_t kNotesArrive[] = u"The notes arrive when someone already sharing them next opens Tuvo Notes.";

// The invitation sheet's main line; none while the refresh still runs and nothing was found.
[[nodiscard]] std::optional<QString> invitationSheetLine(const std::optional<sharing::ReceivedInvite> &invite,
                                                         bool joined, bool busy);

// A request's person: its name, or its e-mail when it has none.
[[nodiscard]] QString joinRequestPerson(const sharing::JoinRequest &request);
// "… now has access." for one, "N people now have access." for several.
[[nodiscard]] QString approvedSentence(const QList<sharing::JoinRequest> &approved);

enum class LinkAccess { invitedOnly, anyoneCanView, anyoneCanEdit };
[[nodiscard]] QString linkAccessName(LinkAccess access);
[[nodiscard]] QString linkAccessLabel(LinkAccess access);
[[nodiscard]] LinkAccess linkAccessOf(const std::optional<sharing::ShareLink> &link);
// The link panel's description; the expiry in local time.
[[nodiscard]] QString linkDescription(const std::optional<sharing::ShareLink> &link);

// What choosing an access in the link panel's menu does.
struct LinkAccessStep {
  enum class Kind { nothing, remove, create, update } kind = Kind::nothing;
  std::optional<sharing::SpaceRole> role;
  QString sentence;
};
[[nodiscard]] LinkAccessStep linkAccessStep(const std::optional<sharing::ShareLink> &link, LinkAccess choice);

}  // namespace tuvo
