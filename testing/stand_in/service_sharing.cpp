// The account's side of sharing: invitations received, share links it opens, blocks,
// reports and the sharing terms.
#include "testing/stand_in/service.h"

namespace tuvo::standin {

namespace {

// Answers the requests an account makes about sharing: it lists, accepts or declines invitations,
// opens share links, and keeps its blocks, reports and accepted terms. Invitations, join requests
// and members are stored in the spaces, so these routes search the spaces for a matching email or
// token. The accepted terms recorded by one route decide whether the others let the account join.
// Joining through an invitation or an open link adds a member without a space key and notifies the
// space's members.
constexpr int kTermsVersion = 1;
constexpr int kMaxReports = 20;
constexpr qsizetype kMaxReportText = 20000;

}  // namespace

// The list and the single invitation use the same test, email and expiry, so an invitation that is
// not listed cannot be accepted either. A token meant for someone else gets the same 404 as an
// unknown one.
HttpResponse Service::invitesRoute(const HttpRequest &request, const QStringList &parts, Caller &caller) {
  const Account &a = *caller.account;
  if (parts.size() == 1 && request.method == "GET") {
    json::Array list;
    for (const Space &s : std::as_const(m_spaces))
      for (const SentInvite &i : s.invites) {
        if (i.email != a.email || i.expiresAt < now()) continue;
        const Account *by = account(i.invitedBy);
        list.append(json::Object{{u"token"_qs, i.token},
                                 {u"spaceId"_qs, s.id},
                                 {u"spaceName"_qs, s.name},
                                 {u"invitedBy"_qs, by ? by->email : QString()},
                                 {u"invitedByName"_qs, by ? by->name : QString()},
                                 {u"role"_qs, i.role},
                                 {u"expiresAt"_qs, isoTime(i.expiresAt)}});
      }
    return jsonReply(json::Object{{u"invites"_qs, list}});
  }
  if (parts.size() < 2) return errorReply(404, u"not found"_qs);
  // Only the person invited can see, take or turn down an invitation.
  for (Space &s : m_spaces) {
    for (qsizetype i = 0; i < s.invites.size(); ++i) {
      // Taken by value because removeAt below destroys the list entry while the role is still
      // needed.
      const SentInvite invite = s.invites[i];
      if (invite.token != parts[1] || invite.email != a.email || invite.expiresAt < now()) continue;
      if (parts.size() == 3 && parts[2] == u"accept" && request.method == "POST") {
        // Checked before the invitation is removed, so an account turned away here can accept the
        // terms and then use the same invitation.
        if (m_termsRequired && !m_termsAccepted.contains(a.id)) return errorReply(403, u"sharing-terms-required"_qs);
        s.invites.removeAt(i);
        // Someone who is already a member keeps the role they have; the invitation is used up
        // without changing it. A new member starts with a null key.
        if (!s.member(a.id)) s.members.append({a.id, invite.role, now(), json::Value()});
        notifyMembers(s, a.id);
        return jsonReply(spaceJson(s, a.id));
      }
      if (parts.size() == 2 && request.method == "DELETE") {
        s.invites.removeAt(i);
        return jsonReply(json::Object{});
      }
      return errorReply(404, u"not found"_qs);
    }
  }
  return errorReply(404, u"no such invitation"_qs);
}

// Finds the space whose link has this token. Looking at a link needs no accepted terms, asking to
// join does, and both answer with the same lookup.
HttpResponse Service::linksRoute(const HttpRequest &request, const QStringList &parts, Caller &caller) {
  const Account &a = *caller.account;
  if (parts.size() < 2) return errorReply(404, u"not found"_qs);
  for (Space &s : m_spaces) {
    if (!s.link || s.link->token != parts[1]) continue;
    // Runs when called and reads the space by reference, so after a join request it reports the
    // new state. Later checks override earlier ones: a member who also has an old request and an
    // invitation gets the status member, though inviteToken is still included.
    const auto lookup = [&] {
      const Account *owner = account(s.ownerId);
      QString status = u"none"_qs;
      json::Value inviteToken;
      for (const SentInvite &i : s.invites)
        if (i.email == a.email) {
          status = u"invited"_qs;
          inviteToken = i.token;
        }
      for (const JoinRequestState &r : s.requests)
        if (r.userId == a.id) status = r.declined ? u"declined"_qs : u"pending"_qs;
      if (s.member(a.id)) status = u"member"_qs;
      json::Object out{{u"spaceId"_qs, s.id},
                       {u"spaceName"_qs, s.name},
                       {u"ownerEmail"_qs, owner ? owner->email : QString()},
                       {u"ownerName"_qs, owner ? owner->name : QString()},
                       {u"role"_qs, s.link->role},
                       {u"approval"_qs, s.link->approval},
                       {u"status"_qs, status}};
      if (inviteToken.isString()) out.insert(u"inviteToken"_qs, inviteToken);
      return out;
    };
    if (parts.size() == 2 && request.method == "GET") return jsonReply(lookup());
    if (parts.size() == 3 && parts[2] == u"request" && request.method == "POST") {
      if (m_termsRequired && !m_termsAccepted.contains(a.id)) return errorReply(403, u"sharing-terms-required"_qs);
      // A declined request counts as known too, so asking again adds nothing and returns declined.
      // Repeating a request never makes a second entry.
      const bool known = s.member(a.id) || std::any_of(s.requests.cbegin(), s.requests.cend(),
                                                       [&](const JoinRequestState &r) { return r.userId == a.id; });
      if (!known) {
        // With approval the request waits and only the owner is told. Without it the account
        // becomes a member at once with the link's role, and the members are told.
        if (s.link->approval) {
          s.requests.append({a.id, now(), false});
          notifyAccount(s.ownerId, u"spaces"_qs, QString());
        } else {
          s.members.append({a.id, s.link->role, now(), json::Value()});
          notifyMembers(s, a.id);
        }
      }
      return jsonReply(lookup());
    }
    return errorReply(404, u"not found"_qs);
  }
  return errorReply(404, u"no such link"_qs);
}

// Expects at least one path part, since parts[0] is read without a check.
HttpResponse Service::personalRoute(const HttpRequest &request, const QStringList &parts, Caller &caller) {
  const Account &a = *caller.account;
  const QByteArray &method = request.method;
  if (parts[0] == u"terms" && parts.size() == 1) {
    if (method == "POST") {
      const std::optional<json::Object> body = bodyObject(request);
      // The client has to name the version it accepts, so agreement to some other text is not
      // recorded as agreement to this one.
      if (!body || body->value(u"version").toInt() != kTermsVersion) return errorReply(400, u"bad terms version"_qs);
      m_termsAccepted.insert(a.id, now());
    }
    // A POST goes on to the same reply as a GET, now showing the acceptance. An acceptedVersion of
    // 0 means not accepted.
    const bool accepted = m_termsAccepted.contains(a.id);
    json::Object out{{u"acceptedVersion"_qs, accepted ? kTermsVersion : 0}, {u"currentVersion"_qs, kTermsVersion}};
    if (accepted) out.insert(u"acceptedAt"_qs, isoTime(m_termsAccepted.value(a.id)));
    return jsonReply(out);
  }
  if (parts[0] == u"blocks") {
    QMap<QString, QDateTime> &blocks = m_blocks[a.id];
    if (parts.size() == 1 && method == "GET") {
      json::Array list;
      for (auto it = blocks.cbegin(); it != blocks.cend(); ++it)
        list.append(json::Object{{u"email"_qs, it.key()}, {u"createdAt"_qs, isoTime(it.value())}});
      return jsonReply(json::Object{{u"blocks"_qs, list}});
    }
    if (parts.size() == 1 && method == "POST") {
      const std::optional<json::Object> body = bodyObject(request);
      // Stored trimmed and in lower case, and DELETE treats its path part the same way, so a block
      // can be lifted however the address is typed.
      const QString email = body ? body->value(u"email").toString().trimmed().toLower() : QString();
      if (!email.contains(u'@') || email.size() > 254) return errorReply(400, u"bad email"_qs);
      if (email == a.email) return errorReply(400, u"you cannot block yourself"_qs);
      // Blocking an address again keeps the time of the first block.
      if (!blocks.contains(email)) blocks.insert(email, now());
      // The blocked address's invitations to the account go away.
      const QString blockedId = userId(email);
      // Searches all spaces but removes only what this person sent to this account; their
      // invitations to others stay.
      for (Space &space : m_spaces)
        space.invites.removeIf([&](const SentInvite &i) { return i.email == a.email && i.invitedBy == blockedId; });
      return jsonReply(json::Object{});
    }
    if (parts.size() == 2 && method == "DELETE") {
      blocks.remove(parts[1].trimmed().toLower());
      return jsonReply(json::Object{});
    }
  }
  if (parts[0] == u"reports" && parts.size() == 1 && method == "POST") {
    const std::optional<json::Object> body = bodyObject(request);
    static const QStringList kinds{u"invitation"_qs, u"member"_qs, u"note"_qs};
    static const QStringList reasons{u"spam"_qs,     u"harassment"_qs,    u"sexual-content"_qs,
                                     u"violence"_qs, u"impersonation"_qs, u"other"_qs};
    // contentConsent must be present as a boolean, but either value passes. Both texts may have up
    // to 20000 UTF-16 units each.
    if (!body || !kinds.contains(body->value(u"kind").toString()) ||
        !reasons.contains(body->value(u"reason").toString()) || !body->value(u"contentConsent").isBool() ||
        body->value(u"details").stringView().size() > kMaxReportText ||
        body->value(u"content").stringView().size() > kMaxReportText)
      return errorReply(400, u"bad report"_qs);
    // Counted after the checks, so malformed reports do not use up the allowance. The 20th report
    // is accepted and the 21st refused. Only the count is kept, not the report.
    if (++m_reports[a.id] > kMaxReports) return errorReply(400, u"too many reports today"_qs);
    return jsonReply(json::Object{});
  }
  return errorReply(404, u"not found"_qs);
}

}  // namespace tuvo::standin
