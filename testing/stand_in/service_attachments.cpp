// Attachment slots and the storage they point at. Storage addresses carry their own
// unguessable token and none of the service's headers, as real storage links do.
#include "testing/stand_in/service.h"

#include <QUuid>

namespace tuvo::standin {

namespace {

// Counted from the moment the slot is made: 60 * 60 = 3600 seconds for the upload link. Read links
// carry no expiry.
constexpr int kUploadMinutes = 60;
constexpr qsizetype kMaxIds = 1000;

}  // namespace

// An attachment moves through fixed steps: POST reserves a slot and hands out an upload link, the
// client PUTs the bytes to storageRoute, "complete" seals the slot, and only then does "urls" give
// a read link. The owner check further down covers "complete" and DELETE only, since "urls" has
// its own rule in canRead.
HttpResponse Service::attachmentsRoute(const HttpRequest &request, const QStringList &parts, Caller &caller) {
  const Account &a = *caller.account;
  // Wider than the right to change: the owner reads even after leaving the space, and a member of
  // any role reads, viewers included.
  const auto canRead = [&](const Attachment &att) {
    if (att.ownerId == a.id) return true;
    const Space *s = space(att.spaceId);
    return s && s->member(a.id);
  };
  if (parts.size() == 1 && request.method == "POST") {
    const std::optional<json::Object> body = bodyObject(request);
    if (!body) return errorReply(400, u"bad request"_qs);
    const json::Value noteId = body->value(u"noteId");
    const json::Value bytes = body->value(u"bytes");
    const json::Value spaceId = body->value(u"spaceId");
    if (!noteId.isString() || noteId.stringView().isEmpty() || noteId.stringView().size() > 128 || !bytes.isInt() ||
        bytes.toInt() <= 0 || !(spaceId.isNull() || spaceId.isString()))
      return errorReply(400, u"bad attachment"_qs);
    if (bytes.toInt() > m_limits.maxAttachmentBytes) return errorReply(413, u"attachment too large"_qs);
    if (spaceId.isString()) {
      const Space *s = space(spaceId.toString());
      if (!s || !s->member(a.id)) return errorReply(403, u"not a member of this space"_qs);
      if (s->member(a.id)->role == u"viewer") return errorReply(403, u"view-only"_qs);
    }
    // Usage is the sum of announced sizes, uploaded or not, so an abandoned slot counts until it
    // is deleted. With the default limits, 20 slots of 50 MiB make 1000 MiB; another 50 MiB is
    // refused, while 24 MiB fits exactly.
    qint64 used = 0;
    for (const Attachment &att : std::as_const(m_attachments))
      if (att.ownerId == a.id) used += att.announced;
    if (used + bytes.toInt() > m_limits.attachmentQuotaBytes) return errorReply(403, u"quota exceeded"_qs);
    Attachment att;
    att.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    att.ownerId = a.id;
    att.noteId = noteId.toString();
    att.spaceId = spaceId.toString();
    att.announced = bytes.toInt();
    // Two separate tokens, so that an upload link cannot read the bytes and a read link cannot
    // replace them.
    att.uploadToken = randomToken();
    att.readToken = randomToken();
    att.uploadExpiresAt = now().addSecs(kUploadMinutes * 60);
    m_attachments.insert(att.id, att);
    // The path is resolved relative to the base, so a base URL with a path needs its trailing
    // slash; without it the last segment would be replaced.
    const QString url = m_base.resolved(QUrl(u"storage/"_qs + att.id + u"?token="_qs + att.uploadToken)).toString();
    return jsonReply(
        json::Object{{u"id"_qs, att.id}, {u"uploadUrl"_qs, url}, {u"expiresAt"_qs, isoTime(att.uploadExpiresAt)}});
  }
  if (parts.size() == 2 && parts[1] == u"urls" && request.method == "POST") {
    const std::optional<json::Object> body = bodyObject(request);
    if (!body || !body->value(u"ids").isArray() || body->value(u"ids").toArray().size() > kMaxIds)
      return errorReply(400, u"bad request"_qs);
    json::Object urls;
    const json::Value ids = body->value(u"ids");
    for (const json::Value &id : ids.toArray()) {
      const auto it = m_attachments.constFind(id.toString());
      // Unknown, unfinished and unreadable ids are left out without an error; a client notices
      // them by their absence from "urls".
      if (it == m_attachments.constEnd() || !it->completed || !canRead(*it)) continue;
      const QString url = m_base.resolved(QUrl(u"storage/"_qs + it->id + u"?token="_qs + it->readToken)).toString();
      urls.insert(it->id, json::Object{{u"url"_qs, url}});
    }
    return jsonReply(json::Object{{u"urls"_qs, urls}});
  }
  // Guards parts[1] below; a bare path with a method other than POST ends here.
  if (parts.size() < 2) return errorReply(404, u"not found"_qs);
  auto it = m_attachments.find(parts[1]);
  // Somebody else's attachment looks like none at all.
  if (it == m_attachments.end() || it->ownerId != a.id) return errorReply(404, u"no such attachment"_qs);
  if (parts.size() == 3 && parts[2] == u"complete" && request.method == "POST") {
    // The size must match exactly. With 100 bytes announced and 80 sent, the PUT succeeds but this
    // answers 409, and the client may PUT again while its link lasts.
    if (!it->uploaded || it->bytes.size() != it->announced) return errorReply(409, u"upload incomplete"_qs);
    it->completed = true;
    return jsonReply(json::Object{});
  }
  if (parts.size() == 2 && request.method == "DELETE") {
    m_attachments.erase(it);
    return jsonReply(json::Object{});
  }
  return errorReply(404, u"not found"_qs);
}

// No session is looked up here: the token in the query is the whole permission. Each method
// compares it with its own token.
HttpResponse Service::storageRoute(const HttpRequest &request, const QStringList &parts) {
  const auto notFound = [] { return HttpResponse{404, {}, "text/plain", 0, false}; };
  if (parts.size() != 2) return notFound();
  auto it = m_attachments.find(parts[1]);
  const QString token = request.query.queryItemValue(u"token"_qs);
  if (it == m_attachments.end() || token.isEmpty()) return notFound();
  if (request.method == "PUT") {
    // Once completed, the bytes are frozen, even if the upload link has time left.
    if (token != it->uploadToken || now() > it->uploadExpiresAt || it->completed)
      return HttpResponse{403, {}, "text/plain", 0, false};
    // Only too much is refused here; too little is caught by "complete". A repeated PUT replaces
    // the earlier bytes as a whole.
    if (request.body.size() > it->announced) return HttpResponse{413, {}, "text/plain", 0, false};
    it->bytes = request.body;
    it->uploaded = true;
    return HttpResponse{200, {}, "text/plain", 0, false};
  }
  if (request.method == "GET") {
    // A wrong token and an unfinished upload look the same as a missing attachment.
    if (token != it->readToken || !it->completed) return notFound();
    return HttpResponse{200, it->bytes, "application/octet-stream", 0, false};
  }
  return HttpResponse{405, {}, "text/plain", 0, false};
}

}  // namespace tuvo::standin
