/*
 * Wraps each sharing operation in one request through SyncApiClient::send and turns the JSON reply
 * into a sharing record. A call builds its address, with spacePath for anything below a space,
 * then its body, then waits for the reply. Calls that return a Space throw BadReplyError through
 * requireSpace when the reply does not read as one. The link calls hand back raw JSON, and the
 * terms calls fall back to default values. No state is kept between calls.
 */
#include "sharing/sharing_api.h"

#include "core/json/json_read.h"
#include "sync/client/service_error.h"
#include "sync/client/sync_api_client.h"

using namespace Qt::StringLiterals;

namespace tuvo::sharing {

using sync::pathSegment;

namespace {

// Only spaceId is encoded here. rest is appended as it is, so callers encode ids and tokens inside
// it themselves, as the member and invite paths do.
QString spacePath(const QString &spaceId, const QString &rest = {}) {
  return u"spaces/"_s + pathSegment(spaceId) + rest;
}

// Turns a reply that is not a space into an exception, so callers never go on with an empty one.
Space requireSpace(const json::Object &reply) {
  std::optional<Space> space = Space::fromJson(reply);
  if (!space) throw sync::BadReplyError(u"space response was malformed"_s);
  return std::move(*space);
}

// These strings are what goes into the report, so they are part of the request format and not
// display text. Note the hyphen in "sexual-content", which differs from the enum name.
QString reasonText(ReportReason reason) {
  switch (reason) {
    case ReportReason::spam:
      return u"spam"_s;
    case ReportReason::harassment:
      return u"harassment"_s;
    case ReportReason::sexualContent:
      return u"sexual-content"_s;
    case ReportReason::violence:
      return u"violence"_s;
    case ReportReason::impersonation:
      return u"impersonation"_s;
    case ReportReason::other:
      return u"other"_s;
  }
  return {};
}

QString kindText(ReportKind kind) {
  switch (kind) {
    case ReportKind::invitation:
      return u"invitation"_s;
    case ReportKind::member:
      return u"member"_s;
    case ReportKind::note:
      return u"note"_s;
  }
  return {};
}

}  // namespace

// Optional fields are left out when unset instead of being sent empty. Details made of spaces only
// count as not given.
json::Object reportBody(const ReportTarget &target, ReportReason reason, const QString &details, bool consent) {
  json::Object body{{u"kind"_s, kindText(target.kind)}, {u"reason"_s, reasonText(reason)}};
  if (!details.trimmed().isEmpty()) body.insert(u"details"_s, details.trimmed());
  if (target.token) body.insert(u"token"_s, *target.token);
  if (target.spaceId) body.insert(u"spaceId"_s, *target.spaceId);
  if (target.noteId) body.insert(u"noteId"_s, *target.noteId);
  if (target.email) body.insert(u"email"_s, *target.email);
  // contentConsent tells what the body really carries, not what was passed in: consent with a
  // content of "  " gives no content and contentConsent false. Unlike the details, the content is
  // sent untrimmed.
  const bool included = consent && target.content && !target.content->trimmed().isEmpty();
  if (included) body.insert(u"content"_s, *target.content);
  body.insert(u"contentConsent"_s, included);
  return body;
}

QCoro::Task<QList<Space>> getSpaces(sync::SyncApiClient &api) {
  const json::Object reply = co_await api.send("GET", api.address(u"spaces"_s));
  co_return json::readList<Space>(reply, u"spaces", [](const json::Value &v) { return Space::fromJson(v); });
}

// The space key arrives already sealed to a recipient, so the plain key never passes through this
// call.
QCoro::Task<Space> createSpace(sync::SyncApiClient &api, QString name, crypto::RecipientSealedKey spaceKey) {
  json::Object body{{u"name"_s, name}, {u"spaceKey"_s, spaceKey.toJson()}};
  const json::Object reply = co_await api.send("POST", api.address(u"spaces"_s), std::move(body));
  co_return requireSpace(reply);
}

QCoro::Task<Space> setMemberRole(sync::SyncApiClient &api, QString spaceId, QString userId, SpaceRole role) {
  json::Object body{{u"role"_s, spaceRoleName(role)}};
  const QUrl url = api.address(spacePath(spaceId, u"/members/"_s + pathSegment(userId)));
  const json::Object reply = co_await api.send("PUT", url, std::move(body));
  co_return requireSpace(reply);
}

QCoro::Task<void> removeMember(sync::SyncApiClient &api, QString spaceId, QString userId) {
  co_await api.send("DELETE", api.address(spacePath(spaceId, u"/members/"_s + pathSegment(userId))));
}

QCoro::Task<InviteReply> inviteToSpace(sync::SyncApiClient &api, QString spaceId, QString email, SpaceRole role) {
  // Any role but viewer goes out as "member", so an invitation cannot hand over ownership.
  json::Object body{{u"email"_s, email}, {u"role"_s, role == SpaceRole::viewer ? u"viewer"_s : u"member"_s}};
  const json::Object reply = co_await api.send("POST", api.address(spacePath(spaceId, u"/invites"_s)), std::move(body));
  // The token and the expiry time are checked as proof of a real invitation, but they are not
  // passed on in the result.
  if (!reply.value(u"token").isString() || !readSharingTime(reply.value(u"expiresAt")))
    throw sync::BadReplyError(u"invitation response was malformed"_s);
  co_return InviteReply{json::readString(reply, u"email", email)};
}

QCoro::Task<void> cancelInvite(sync::SyncApiClient &api, QString spaceId, QString token) {
  co_await api.send("DELETE", api.address(spacePath(spaceId, u"/invites/"_s + pathSegment(token))));
}

QCoro::Task<QList<JoinRequest>> listJoinRequests(sync::SyncApiClient &api, QString spaceId) {
  const json::Object reply = co_await api.send("GET", api.address(spacePath(spaceId, u"/requests"_s)));
  co_return json::readList<JoinRequest>(reply, u"requests",
                                        [](const json::Value &v) { return JoinRequest::fromJson(v); });
}

QCoro::Task<QStringList> approveJoinRequests(sync::SyncApiClient &api, QString spaceId, QStringList userIds) {
  QStringList approved;
  // Nobody to approve means no request at all.
  if (userIds.isEmpty()) co_return approved;
  json::Array ids;
  for (const QString &id : userIds) ids.append(id);
  json::Object body{{u"userIds"_s, std::move(ids)}};
  const json::Object reply =
      co_await api.send("POST", api.address(spacePath(spaceId, u"/requests/approve"_s)), std::move(body));
  // The result is what the server says it approved, which can be fewer people than were asked for.
  // A missing or odd "approved" field gives an empty list, and entries that are not strings are
  // skipped.
  if (const json::Value *list = reply.find(u"approved"); list && list->isArray())
    for (const json::Value &id : list->toArray())
      if (id.isString()) approved.append(id.toString());
  co_return approved;
}

QCoro::Task<void> declineJoinRequest(sync::SyncApiClient &api, QString spaceId, QString userId) {
  co_await api.send("DELETE", api.address(spacePath(spaceId, u"/requests/"_s + pathSegment(userId))));
}

QCoro::Task<std::optional<ShareLink>> getLink(sync::SyncApiClient &api, QString spaceId) {
  const json::Object reply = co_await api.send("GET", api.address(spacePath(spaceId, u"/link"_s)));
  // A link that does not read raises no error of its own here, unlike the calls that return a
  // space.
  co_return ShareLink::fromJson(reply.value(u"link"));
}

QCoro::Task<json::Object> createLink(sync::SyncApiClient &api, QString spaceId, SpaceRole role, bool approval) {
  // As with invitations, a link can offer viewer or member only.
  json::Object body{{u"role"_s, role == SpaceRole::viewer ? u"viewer"_s : u"member"_s}, {u"approval"_s, approval}};
  json::Object reply = co_await api.send("PUT", api.address(spacePath(spaceId, u"/link"_s)), std::move(body));
  co_return reply;
}

QCoro::Task<json::Object> changeLink(sync::SyncApiClient &api, QString spaceId, std::optional<SpaceRole> role,
                                     std::optional<bool> approval) {
  // Only the settings that are given go into the body, so the others are not mentioned to the
  // server. With no role and approval false, the body is just approval false; false is still a
  // value to send.
  json::Object body;
  if (role) body.insert(u"role"_s, *role == SpaceRole::viewer ? u"viewer"_s : u"member"_s);
  if (approval) body.insert(u"approval"_s, *approval);
  co_return co_await api.send("PATCH", api.address(spacePath(spaceId, u"/link"_s)), body);
}

QCoro::Task<void> removeLink(sync::SyncApiClient &api, QString spaceId) {
  co_await api.send("DELETE", api.address(spacePath(spaceId, u"/link"_s)));
}

QCoro::Task<QList<ReceivedInvite>> getInvites(sync::SyncApiClient &api) {
  const json::Object reply = co_await api.send("GET", api.address(u"invites"_s));
  co_return json::readList<ReceivedInvite>(reply, u"invites",
                                           [](const json::Value &v) { return ReceivedInvite::fromJson(v); });
}

QCoro::Task<Space> acceptInvite(sync::SyncApiClient &api, QString token) {
  const json::Object reply = co_await api.send("POST", api.address(u"invites/"_s + pathSegment(token) + u"/accept"_s));
  co_return requireSpace(reply);
}

QCoro::Task<void> declineInvite(sync::SyncApiClient &api, QString token) {
  co_await api.send("DELETE", api.address(u"invites/"_s + pathSegment(token)));
}

QCoro::Task<json::Object> lookUpLink(sync::SyncApiClient &api, QString token) {
  co_return co_await api.send("GET", api.address(u"links/"_s + pathSegment(token)));
}

QCoro::Task<json::Object> requestToJoin(sync::SyncApiClient &api, QString token) {
  co_return co_await api.send("POST", api.address(u"links/"_s + pathSegment(token) + u"/request"_s));
}

QCoro::Task<QList<BlockedPerson>> getBlocks(sync::SyncApiClient &api) {
  const json::Object reply = co_await api.send("GET", api.address(u"blocks"_s));
  co_return json::readList<BlockedPerson>(reply, u"blocks",
                                          [](const json::Value &v) { return BlockedPerson::fromJson(v); });
}

QCoro::Task<void> block(sync::SyncApiClient &api, QString email) {
  // Blocking and unblocking normalize the address in the same way, so both name the same entry
  // whatever case was typed.
  json::Object body{{u"email"_s, normalizeEmail(email)}};
  co_await api.send("POST", api.address(u"blocks"_s), std::move(body));
}

QCoro::Task<void> unblock(sync::SyncApiClient &api, QString email) {
  co_await api.send("DELETE", api.address(u"blocks/"_s + pathSegment(normalizeEmail(email))));
}

QCoro::Task<void> sendReport(sync::SyncApiClient &api, ReportTarget target, ReportReason reason, QString details,
                             bool consent) {
  // reportBody decides whether the content goes along, so consent without usable content is sent
  // as no consent.
  co_await api.send("POST", api.address(u"reports"_s), reportBody(target, reason, details, consent));
}

QCoro::Task<SharingTerms> getTerms(sync::SyncApiClient &api) {
  const json::Object reply = co_await api.send("GET", api.address(u"terms"_s));
  // A reply that does not read gives default terms instead of an exception, so this alone cannot
  // tell a malformed reply from real default terms.
  co_return SharingTerms::fromJson(reply).value_or(SharingTerms{});
}

QCoro::Task<SharingTerms> acceptTerms(sync::SyncApiClient &api) {
  // The version accepted is fixed at 1 and does not come from an earlier getTerms.
  json::Object body{{u"version"_s, 1}};
  const json::Object reply = co_await api.send("POST", api.address(u"terms"_s), std::move(body));
  co_return SharingTerms::fromJson(reply).value_or(SharingTerms{});
}

}  // namespace tuvo::sharing
