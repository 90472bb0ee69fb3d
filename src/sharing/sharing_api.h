/*
 * Declares one free coroutine per server operation, with the report types they need. Text and list
 * arguments are taken by value because a coroutine keeps its own parameters while it waits, but
 * not what a reference points to. The client is passed by reference, so it has to outlive the
 * task.
 */
#pragma once

// The sync server's sharing operations whose replies are sharing records: spaces, members,
// invitations, links, join requests, blocks, reports and terms, over the server client's
// request core. Ids and tokens go into the path percent-encoded.
#include "sharing/sharing_records.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tuvo::sync {
class SyncApiClient;
}

namespace tuvo::sharing {

enum class ReportKind { invitation, member, note };
enum class ReportReason { spam, harassment, sexualContent, violence, impersonation, other };

// The fields that are set depend on what is being reported, and unset ones are left out of the
// body. content is the exception: it also needs consent and some text that is not blank.
struct ReportTarget {
  ReportKind kind = ReportKind::note;
  std::optional<QString> token;
  std::optional<QString> spaceId;
  std::optional<QString> noteId;
  std::optional<QString> email;
  std::optional<QString> content;
};

// The report body, in the server's key order.
[[nodiscard]] json::Object reportBody(const ReportTarget &target, ReportReason reason, const QString &details,
                                      bool consent);

QCoro::Task<QList<Space>> getSpaces(sync::SyncApiClient &api);
// spaceKey must be sealed before the call.
QCoro::Task<Space> createSpace(sync::SyncApiClient &api, QString name, crypto::RecipientSealedKey spaceKey);
QCoro::Task<Space> setMemberRole(sync::SyncApiClient &api, QString spaceId, QString userId, SpaceRole role);
QCoro::Task<void> removeMember(sync::SyncApiClient &api, QString spaceId, QString userId);
// A role other than viewer is sent as member. Throws BadReplyError when the reply lacks a token or
// a readable expiry time.
QCoro::Task<InviteReply> inviteToSpace(sync::SyncApiClient &api, QString spaceId, QString email, SpaceRole role);
QCoro::Task<void> cancelInvite(sync::SyncApiClient &api, QString spaceId, QString token);
QCoro::Task<QList<JoinRequest>> listJoinRequests(sync::SyncApiClient &api, QString spaceId);
// Returns the ids the server reports as approved, not the ids passed in. An empty list returns at
// once without a request.
QCoro::Task<QStringList> approveJoinRequests(sync::SyncApiClient &api, QString spaceId, QStringList userIds);
QCoro::Task<void> declineJoinRequest(sync::SyncApiClient &api, QString spaceId, QString userId);
QCoro::Task<std::optional<ShareLink>> getLink(sync::SyncApiClient &api, QString spaceId);
// The raw replies: the caller decides what a reply that does not read means.
QCoro::Task<json::Object> createLink(sync::SyncApiClient &api, QString spaceId, SpaceRole role, bool approval);
// An unset argument is left out of the request, so role and approval can be changed separately.
QCoro::Task<json::Object> changeLink(sync::SyncApiClient &api, QString spaceId, std::optional<SpaceRole> role,
                                     std::optional<bool> approval);
QCoro::Task<void> removeLink(sync::SyncApiClient &api, QString spaceId);
QCoro::Task<QList<ReceivedInvite>> getInvites(sync::SyncApiClient &api);
QCoro::Task<Space> acceptInvite(sync::SyncApiClient &api, QString token);
QCoro::Task<void> declineInvite(sync::SyncApiClient &api, QString token);
QCoro::Task<json::Object> lookUpLink(sync::SyncApiClient &api, QString token);
QCoro::Task<json::Object> requestToJoin(sync::SyncApiClient &api, QString token);
QCoro::Task<QList<BlockedPerson>> getBlocks(sync::SyncApiClient &api);
QCoro::Task<void> block(sync::SyncApiClient &api, QString email);
QCoro::Task<void> unblock(sync::SyncApiClient &api, QString email);
QCoro::Task<void> sendReport(sync::SyncApiClient &api, ReportTarget target, ReportReason reason, QString details,
                             bool consent);
// Gives default terms when the reply does not read, as acceptTerms does.
QCoro::Task<SharingTerms> getTerms(sync::SyncApiClient &api);
QCoro::Task<SharingTerms> acceptTerms(sync::SyncApiClient &api);

}  // namespace tuvo::sharing
