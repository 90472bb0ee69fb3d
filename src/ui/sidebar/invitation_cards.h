#pragma once

#include "core/observable.h"
#include "sharing/sharing_records.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <optional>

namespace tuvo {

// The inviter as a card names them: their name when they gave one, else their address.
[[nodiscard]] QString inviterDisplayName(const sharing::ReceivedInvite &invite);
// "Shared by link", or "With " and one word: a name the service made, not the people.
[[nodiscard]] bool hasGeneratedSpaceName(const sharing::ReceivedInvite &invite);
// "Ann invited you to share notes" for a generated space name, else "Ann invited you to Book club".
[[nodiscard]] QString invitationHeadline(const sharing::ReceivedInvite &invite);
// The address when a name was shown, then the role: "ann@example.com · Can edit".
[[nodiscard]] QString invitationDetail(const sharing::ReceivedInvite &invite);
// "Owner", "Can edit", "Can view".
[[nodiscard]] QString invitationRoleText(sharing::SpaceRole role);
// The first character of the trimmed display name in upper case; "?" without a name.
[[nodiscard]] QString invitationInitial(const sharing::ReceivedInvite &invite);

inline const QString kSharingTermsRequired = QStringLiteral("sharing-terms-required");

// A sharing action that did not go through: the server's code and the sentence the sharing
// service shows for it.
struct SharingFailure {
  QString code;
  QString text;
};
// None: the action went through.
using SharingOutcome = std::optional<SharingFailure>;

// What the sidebar's invitations ask of the sharing controller. Notifies when the received
// invitations change.
class InvitationsController : public Observable {
  Q_OBJECT

public:
  using Observable::Observable;
  [[nodiscard]] virtual QList<sharing::ReceivedInvite> receivedInvites() const = 0;
  virtual QFuture<SharingOutcome> acceptInvite(const QString &token) = 0;
  virtual QFuture<SharingOutcome> declineInvite(const QString &token) = 0;
  virtual QFuture<SharingOutcome> blockPerson(const QString &email) = 0;
};

}  // namespace tuvo
