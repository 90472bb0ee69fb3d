// Spaces as the account sees them, and the owner's and members' operations on a space:
// keys, rotation, roles, members, notes, hidden notes, invitations, the link and join
// requests.
#include "testing/stand_in/service.h"

#include <QUuid>

namespace tuvo::standin {

namespace {

// Counted in QString units after trimming, so surrounding spaces don't use up the limit.
constexpr qsizetype kMaxSpaceName = 200;
// Applies to each space. The count is compared before a new invitation is appended, so with 50 in
// the list the next request is refused.
constexpr int kMaxPendingInvites = 50;
constexpr int kInviteDays = 14;

// The comparison is exact: an empty or differently cased role fails, so a role change that leaves
// out the role is answered with "bad role".
bool isRole(const QString &role) {
  return role == u"owner" || role == u"member" || role == u"viewer";
}

}  // namespace

// The same space reads differently for each account. forUser decides the role, the sealed space
// key, the hidden notes and whether invitations appear, so a result built for one member must not
// be sent to another. A member whose account can't be found is still listed, with empty texts and
// null values.
json::Object Service::spaceJson(const Space &s, const QString &forUser) const {
  const Member *me = s.member(forUser);
  json::Array members;
  for (const Member &m : s.members) {
    const Account *a = account(m.userId);
    const json::Value identity = a && a->bundle ? a->bundle->value(u"identity") : json::Value();
    members.append(json::Object{{u"userId"_qs, m.userId},
                                {u"email"_qs, a ? a->email : QString()},
                                {u"name"_qs, a ? a->name : QString()},
                                {u"image"_qs, a ? a->image : json::Value()},
                                {u"role"_qs, m.role},
                                {u"joinedAt"_qs, isoTime(m.joinedAt)},
                                {u"hasKey"_qs, s.kind == u"personal" || !m.spaceKey.isNull()},
                                {u"x25519Public"_qs, identity[u"x25519Public"]},
                                {u"ed25519Public"_qs, identity[u"ed25519Public"]},
                                {u"identityResetAt"_qs, a ? a->changes.value(u"reset")[u"at"] : json::Value()}});
  }
  json::Array invites;
  // Only the owner's view carries the pending invitations, tokens included. Everyone else gets an
  // empty array.
  if (me && me->role == u"owner")
    for (const SentInvite &i : s.invites)
      invites.append(json::Object{{u"token"_qs, i.token},
                                  {u"email"_qs, i.email},
                                  {u"role"_qs, i.role},
                                  {u"expiresAt"_qs, isoTime(i.expiresAt)},
                                  {u"createdAt"_qs, isoTime(i.createdAt)}});
  // Items lie in seq order, so the last op or tomb of a note overwrites the earlier ones and
  // decides whether it lives. Snapshots, known by "covers", are skipped. With an op on A, a tomb
  // on A and an op on B the map ends as A false, B true, and liveNotes is 1.
  QMap<QString, bool> live;
  for (const json::Object &item : s.items)
    if (!item.contains(u"covers")) live[item.value(u"noteId").toString()] = !item.value(u"deleted").toBool();
  qint64 liveNotes = 0;
  for (bool alive : std::as_const(live)) liveNotes += alive ? 1 : 0;
  json::Array hidden;
  for (const QString &n : s.hidden.value(forUser)) hidden.append(n);
  return json::Object{{u"id"_qs, s.id},
                      {u"kind"_qs, s.kind},
                      {u"name"_qs, s.kind == u"team" ? json::Value(s.name) : json::Value()},
                      {u"ownerId"_qs, s.ownerId},
                      {u"role"_qs, me ? me->role : u"member"_qs},
                      {u"keyGeneration"_qs, s.keyGeneration},
                      {u"rotationPending"_qs, s.rotationPending},
                      {u"spaceKey"_qs, me ? me->spaceKey : json::Value()},
                      {u"members"_qs, members},
                      {u"invites"_qs, invites},
                      {u"liveNotes"_qs, liveNotes},
                      {u"hasLink"_qs, s.link.has_value()},
                      {u"hiddenNotes"_qs, hidden},
                      {u"attachmentMaxBytes"_qs, m_limits.maxAttachmentBytes},
                      {u"createdAt"_qs, isoTime(s.createdAt)}};
}

// QUrl::resolved treats "space/" plus the token as a relative reference, so the last path segment
// of m_base is kept only if the base ends in a slash. ShareLinkState has no expiry, hence the
// constant null.
json::Object Service::linkJson(const ShareLinkState &link) const {
  return json::Object{{u"token"_qs, link.token},
                      {u"url"_qs, m_base.resolved(QUrl(u"space/"_qs + link.token)).toString()},
                      {u"role"_qs, link.role},
                      {u"approval"_qs, link.approval},
                      {u"expiresAt"_qs, nullptr}};
}

// An empty exceptUser matches no member, so everyone is told. The members are read from the space
// passed in, so someone just removed from the list needs a notification of their own.
void Service::notifyMembers(const Space &space, const QString &exceptUser) {
  for (const Member &m : space.members)
    if (m.userId != exceptUser) notifyAccount(m.userId, u"spaces"_qs, QString());
}

// Deletes by appending: each note gets a tomb with the space's next seq, and the earlier items
// stay in the log. With seq at 7, removing two notes writes tombs 8 and 9. Nothing here looks at
// the caller's role or the kind of space, so that has to be settled before the call.
void Service::removeNotes(Space &space, const QStringList &noteIds, const Caller &caller) {
  const json::Object emptyBox{{u"ct"_qs, u""_qs}, {u"n"_qs, u""_qs}, {u"v"_qs, 0}};
  QList<json::Object> tombs;
  for (const QString &note : noteIds)
    tombs.append(json::Object{{u"seq"_qs, ++space.seq},
                              {u"spaceId"_qs, space.id},
                              {u"noteId"_qs, note},
                              {u"deviceId"_qs, caller.device},
                              {u"authorId"_qs, caller.account->id},
                              {u"deviceSeq"_qs, 0},
                              {u"epoch"_qs, 0},
                              {u"engine"_qs, u"tomb"_qs},
                              {u"payload"_qs, emptyBox},
                              {u"deleted"_qs, true},
                              {u"at"_qs, isoNow()}});
  // The log is extended before the broadcast, so the tombs are already stored when the other
  // devices hear of them.
  space.items.append(tombs);
  broadcastItems(space.id, tombs, caller.device);
}

// Splits on the first path part and serves the list and the creation of spaces itself. Whatever
// isn't "invites", "links" or "spaces" goes to personalRoute.
HttpResponse Service::spacesRoute(const HttpRequest &request, const QStringList &parts, Caller &caller) {
  const Account &a = *caller.account;
  if (parts[0] == u"invites") return invitesRoute(request, parts, caller);
  if (parts[0] == u"links") return linksRoute(request, parts, caller);
  if (parts[0] != u"spaces") return personalRoute(request, parts, caller);
  if (parts.size() == 1 && request.method == "GET") {
    json::Array list;
    // The personal space comes first in the list. The loop below takes team spaces only, so it
    // can't appear twice.
    if (const Space *personal = space(a.personalSpaceId)) list.append(spaceJson(*personal, a.id));
    for (const Space &s : std::as_const(m_spaces))
      if (s.kind == u"team" && s.member(a.id)) list.append(spaceJson(s, a.id));
    return jsonReply(json::Object{{u"spaces"_qs, list}});
  }
  if (parts.size() == 1 && request.method == "POST") {
    const std::optional<json::Object> body = bodyObject(request);
    if (!body) return errorReply(400, u"bad request"_qs);
    // Creating a space and sending an invitation both depend on the accepted terms, and the client
    // gets the same error code from either.
    if (m_termsRequired && !m_termsAccepted.contains(a.id)) return errorReply(403, u"sharing-terms-required"_qs);
    const QString name = body->value(u"name").toString().trimmed();
    if (name.isEmpty() || name.size() > kMaxSpaceName || !body->value(u"spaceKey").isObject())
      return errorReply(400, u"bad space"_qs);
    // keyGeneration keeps its default of 1, so the key the creator sends counts as generation 1
    // and the first rotation must name 1 as the expected generation.
    Space s;
    s.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    s.kind = u"team"_qs;
    s.name = name;
    s.ownerId = a.id;
    s.createdAt = now();
    // The creator has to be in the member list as well as in ownerId: the checks in spaceRoute
    // read the member's role, not ownerId.
    s.members.append({a.id, u"owner"_qs, now(), body->value(u"spaceKey")});
    m_spaces.insert(s.id, s);
    return jsonReply(spaceJson(s, a.id));
  }
  return spaceRoute(request, parts, caller);
}

// Handles one space for one of its members. The checks on membership and body come first, and the
// branches below rely on them: s.member(a.id) is not null from here on. A path or method that no
// branch takes ends in the 404 at the bottom.
HttpResponse Service::spaceRoute(const HttpRequest &request, const QStringList &parts, Caller &caller) {
  const Account &a = *caller.account;
  auto it = m_spaces.find(parts[1]);
  // An unknown space and one the caller doesn't belong to get the same answer.
  if (it == m_spaces.end() || !it->member(a.id)) return errorReply(404, u"no such space"_qs);
  Space &s = *it;
  // This is a copy, so role and owner keep describing the caller as they were at the start, even
  // after a branch has changed the member list.
  const QString role = s.member(a.id)->role;
  const bool owner = role == u"owner";
  const QString op = parts.size() > 2 ? parts[2] : QString();
  const QByteArray &method = request.method;
  // A request without a body, such as a GET, counts as an empty object. Only a body that is there
  // and can't be read is an error.
  const std::optional<json::Object> body = request.body.isEmpty() ? json::Object{} : bodyObject(request);
  if (!body) return errorReply(400, u"bad request"_qs);
  const auto ownerOnly = [] { return errorReply(403, u"owner-only"_qs); };

  // Removing notes: "spaces/{id}/notes" and "spaces/{id}" take the same body; an empty list
  // means every note, which for the owner also ends the space.
  if ((parts.size() == 2 || (parts.size() == 3 && op == u"notes")) && method == "DELETE") {
    const json::Value notesValue = body->value(u"notes");
    QStringList notes;
    for (const json::Value &n : notesValue.toArray())
      if (n.isString()) notes.append(n.toString());
    // A personal space refuses this even to its owner, before the list of notes is looked at.
    if (s.kind == u"personal") return errorReply(403, u"owner-only"_qs);
    if (notes.isEmpty()) {
      if (!owner) return ownerOnly();
      // Only notes that are still alive get a tomb, by the same last-item-wins rule as in
      // spaceJson.
      QMap<QString, bool> live;
      for (const json::Object &item : s.items)
        if (!item.contains(u"covers")) live[item.value(u"noteId").toString()] = !item.value(u"deleted").toBool();
      for (auto l = live.cbegin(); l != live.cend(); ++l)
        if (l.value()) notes.append(l.key());
      // The tombs must go out while the space still exists, because erasing it also drops its log
      // and its member list.
      removeNotes(s, notes, caller);
      // s refers to the entry that erase destroys, so the member list needed for the notifications
      // has to be copied first.
      const Space gone = s;
      m_spaces.erase(it);
      notifyMembers(gone, QString());
      return jsonReply(json::Object{});
    }
    // Owners and ordinary members may remove the notes they name; viewers may not.
    if (role == u"viewer") return errorReply(403, u"view-only"_qs);
    removeNotes(s, notes, caller);
    return jsonReply(json::Object{});
  }
  if (op == u"keys" && parts.size() == 3 && method == "GET") {
    json::Array keys;
    for (const json::Object &k : std::as_const(s.noteKeys)) keys.append(k);
    return jsonReply(json::Object{{u"keys"_qs, keys}});
  }
  if (op == u"keys" && parts.size() == 4 && method == "PUT") {
    // Handing out the key isn't reserved to the owner: any member who holds it can seal it for
    // another. A member with a null key has nothing to pass on.
    if (s.member(a.id)->spaceKey.isNull()) return errorReply(403, u"no key to hand out"_qs);
    if (!body->value(u"keyGeneration").isInt() || !body->value(u"spaceKey").isObject())
      return errorReply(400, u"bad key"_qs);
    // The sealed key must belong to the current generation. If the space has rotated from 3 to 4
    // in the meantime, a key sent for 3 is refused and the member's stored key stays as it was.
    if (body->value(u"keyGeneration").toInt() != s.keyGeneration) return errorReply(409, u"stale-key-generation"_qs);
    for (Member &m : s.members)
      if (m.userId == parts[3]) {
        m.spaceKey = body->value(u"spaceKey");
        notifyAccount(m.userId, u"spaces"_qs, QString());
        return jsonReply(json::Object{});
      }
    return errorReply(404, u"not a member"_qs);
  }
  // Replaces the space key for everyone in one step. All checks come before the first change, so a
  // refused rotation leaves the generation, the member keys and the note keys untouched.
  if (op == u"rotate" && parts.size() == 3 && method == "POST") {
    if (!owner) return ownerOnly();
    if (!body->value(u"expectedGeneration").isInt() || !body->value(u"spaceKeys").isObject() ||
        !(body->value(u"noteKeys").isObject() || body->value(u"noteKeys").isNull()))
      return errorReply(400, u"bad rotation"_qs);
    // Lets only one of two competing rotations through. Both expect 3; the first raises the
    // generation to 4, and the second then gets a 409.
    if (body->value(u"expectedGeneration").toInt() != s.keyGeneration)
      return errorReply(409, u"stale-key-generation"_qs);
    const json::Value spaceKeys = body->value(u"spaceKeys");
    const json::Value noteKeys = body->value(u"noteKeys");
    ++s.keyGeneration;
    s.rotationPending = false;
    // Every member's old key is dropped, including those the request leaves out. They end up with
    // null, show hasKey as false, and need a PUT on "keys" from someone who holds the new key.
    for (Member &m : s.members) m.spaceKey = spaceKeys[m.userId].isObject() ? spaceKeys[m.userId] : json::Value();
    for (const auto &[note, entry] : noteKeys.toObject()) {
      const json::Value key = entry[u"key"];
      // An incomplete entry is passed over without failing the rotation, and that note keeps the
      // key entry it had.
      if (!key.isObject() || !entry[u"fromEpoch"].isInt()) continue;
      // Uses the generation already raised above. fromEpoch becomes the lowest epoch that push
      // accepts for this note: with fromEpoch 5, an op of epoch 4 is refused and one of epoch 5
      // passes.
      s.noteKeys.insert(note, json::Object{{u"wrapped"_qs, key[u"wrapped"]},
                                           {u"n"_qs, key[u"n"]},
                                           {u"v"_qs, key[u"v"]},
                                           {u"keyGeneration"_qs, s.keyGeneration},
                                           {u"contentKeyEpoch"_qs, entry[u"fromEpoch"]},
                                           {u"noteId"_qs, note}});
    }
    notifyMembers(s, a.id);
    return jsonReply(json::Object{});
  }
  if (op == u"members" && parts.size() == 4) {
    const QString target = parts[3];
    const bool self = target == a.id;
    // The owner may do everything here; anyone else may only remove themselves, which is how a
    // member leaves.
    if (!owner && !(self && method == "DELETE")) return ownerOnly();
    qsizetype index = -1;
    for (qsizetype i = 0; i < s.members.size(); ++i)
      if (s.members[i].userId == target) index = i;
    if (index < 0) return errorReply(404, u"not a member"_qs);
    if (method == "DELETE") {
      // An owner who wants to go must first make someone else the owner through a role change, so
      // the space isn't left without one.
      if (self && owner) return errorReply(409, u"the owner cannot leave"_qs);
      // Must be read before removeAt. Someone who never received the key can't have taken it
      // along, so their going asks for no rotation.
      if (!s.members[index].spaceKey.isNull()) s.rotationPending = true;
      s.members.removeAt(index);
      s.hidden.remove(target);
      notifyMembers(s, QString());
      // The target is no longer in the member list, so notifyMembers has just missed them.
      notifyAccount(target, u"spaces"_qs, QString());
      return jsonReply(json::Object{});
    }
    if (method != "PUT") return errorReply(405, u"method not allowed"_qs);
    const QString newRole = body->value(u"role").toString();
    if (!isRole(newRole)) return errorReply(400, u"bad role"_qs);
    if (self) return errorReply(409, u"the owner cannot change their own role"_qs);
    if (newRole == u"owner") {
      // Handing out keys requires holding one, so an owner without it could not bring in new
      // members.
      if (s.members[index].spaceKey.isNull()) return errorReply(409, u"the new owner does not hold the key yet"_qs);
      // The caller steps down to member in the same request, so the space keeps exactly one owner.
      // ownerId and the two roles have to change together.
      for (Member &m : s.members)
        if (m.userId == a.id) m.role = u"member"_qs;
      s.ownerId = target;
    }
    s.members[index].role = newRole;
    notifyMembers(s, a.id);
    return jsonReply(spaceJson(s, a.id));
  }
  // Hiding is personal: the list is kept per user id, and the note itself doesn't change. Hiding a
  // note twice leaves one entry.
  if (op == u"hidden" && parts.size() == 4 && method == "PUT") {
    QStringList &hidden = s.hidden[a.id];
    if (!hidden.contains(parts[3])) hidden.append(parts[3]);
    return jsonReply(json::Object{});
  }
  if (op == u"invites" && parts.size() == 3 && method == "POST") {
    if (!owner) return ownerOnly();
    if (m_termsRequired && !m_termsAccepted.contains(a.id)) return errorReply(403, u"sharing-terms-required"_qs);
    const QString email = body->value(u"email").toString().trimmed().toLower();
    // Any role other than "viewer" becomes "member", so an invitation can't make someone an owner.
    const QString inviteRole = body->value(u"role").toString() == u"viewer" ? u"viewer"_qs : u"member"_qs;
    if (!email.contains(u'@') || email.size() > 254) return errorReply(400, u"bad email"_qs);
    // The address may belong to no account. The invitation is still stored, and only the
    // membership check and the notification are left out.
    const Account *invitee = account(userId(email));
    if (invitee && s.member(invitee->id)) return errorReply(409, u"already a member"_qs);
    if (s.invites.size() >= kMaxPendingInvites) return errorReply(400, u"too many pending invitations"_qs);
    // A newer invitation to the same address replaces the older one, whose token leaves the list.
    // Trimming and lowercasing the address above makes this comparison work.
    s.invites.removeIf([&](const SentInvite &i) { return i.email == email; });
    // An invitation sent on 1 March expires on 15 March at the same time of day.
    const SentInvite invite{randomToken(), email, inviteRole, a.id, now(), now().addDays(kInviteDays)};
    s.invites.append(invite);
    if (invitee) notifyAccount(invitee->id, u"spaces"_qs, QString());
    return jsonReply(json::Object{{u"token"_qs, invite.token},
                                  {u"email"_qs, email},
                                  {u"role"_qs, inviteRole},
                                  {u"expiresAt"_qs, isoTime(invite.expiresAt)},
                                  {u"emailed"_qs, true}});
  }
  if (op == u"invites" && parts.size() == 4 && method == "DELETE") {
    if (!owner) return ownerOnly();
    // removeIf returns how many entries it took out, so zero means that no invitation has this
    // token.
    if (!s.invites.removeIf([&](const SentInvite &i) { return i.token == parts[3]; }))
      return errorReply(404, u"no such invitation"_qs);
    return jsonReply(json::Object{});
  }
  if (op == u"link" && parts.size() == 3) {
    // Answered before the owner check, so every member can read the link. Only the owner gets
    // further.
    if (method == "GET")
      return jsonReply(json::Object{{u"link"_qs, s.link ? json::Value(linkJson(*s.link)) : json::Value()}});
    if (!owner) return ownerOnly();
    if (method == "DELETE") {
      // Taking the link away also drops all join requests, the declined ones included.
      s.link.reset();
      s.requests.clear();
      return jsonReply(json::Object{});
    }
    if (method == "PUT" || (method == "PATCH" && s.link)) {
      // Starts from the link as it stands, or from the defaults of member role with approval, and
      // then applies what the body names. PUT always issues a new token, so an address given out
      // earlier no longer matches; PATCH keeps the token and needs an existing link.
      ShareLinkState link = s.link.value_or(ShareLinkState{randomToken(), u"member"_qs, true});
      if (method == "PUT") link.token = randomToken();
      if (body->contains(u"role"))
        link.role = body->value(u"role").toString() == u"viewer" ? u"viewer"_qs : u"member"_qs;
      if (body->value(u"approval").isBool()) link.approval = body->value(u"approval").toBool();
      s.link = link;
      return jsonReply(linkJson(link));
    }
    return errorReply(404, u"no such link"_qs);
  }
  if (op == u"requests") {
    if (!owner) return ownerOnly();
    if (parts.size() == 3 && method == "GET") {
      json::Array list;
      for (const JoinRequestState &r : s.requests) {
        const Account *who = account(r.userId);
        // Declined requests stay in the list with their flag set, so they have to be filtered out
        // here and again when approving.
        if (r.declined || !who) continue;
        list.append(json::Object{{u"userId"_qs, r.userId},
                                 {u"email"_qs, who->email},
                                 {u"name"_qs, who->name},
                                 {u"requestedAt"_qs, isoTime(r.requestedAt)}});
      }
      return jsonReply(json::Object{{u"requests"_qs, list}});
    }
    if (parts.size() == 4 && parts[3] == u"approve" && method == "POST") {
      json::Array approved;
      const json::Value ids = body->value(u"userIds");
      for (const json::Value &id : ids.toArray()) {
        const auto pending = std::find_if(s.requests.begin(), s.requests.end(), [&](const JoinRequestState &r) {
          return r.userId == id.toString() && !r.declined;
        });
        // Ids without an open request are skipped, and the reply names only those who got in. For
        // ids A and B with only A waiting, approved holds just A.
        if (pending == s.requests.end()) continue;
        // The role comes from the link as it is now, not as it was when the request was made. The
        // key starts as null, so the newcomer shows hasKey as false until a member sends one.
        s.members.append({pending->userId, s.link ? s.link->role : u"member"_qs, now(), json::Value()});
        approved.append(pending->userId);
        // Must come last, since erase invalidates the iterator that the two lines above read.
        s.requests.erase(pending);
      }
      // Everyone in the space hears of its new members, the owner's devices too: one of them
      // hands each newcomer the space key.
      if (!approved.isEmpty()) notifyMembers(s, QString());
      return jsonReply(json::Object{{u"approved"_qs, approved}});
    }
    if (parts.size() == 4 && method == "DELETE") {
      // Declining only marks the request, and the reply is the same when nobody by that id has
      // asked.
      for (JoinRequestState &r : s.requests)
        if (r.userId == parts[3]) r.declined = true;
      return jsonReply(json::Object{});
    }
  }
  return errorReply(404, u"not found"_qs);
}

}  // namespace tuvo::standin
