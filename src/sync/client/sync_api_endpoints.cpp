// The sync server's operations: each builds the address and body, calls the request core
// and reads the reply.
#include "account/crypto/record_json.h"
#include "core/json/json_read.h"
#include "sync/client/service_error.h"
#include "sync/client/sync_api_client.h"

using namespace Qt::StringLiterals;

namespace tuvo::sync {

namespace {

// Keeps the key in the body with a JSON null when there is no text, so a caller without a device
// name still sends "device":null. Operations that must leave a key out test the optional
// themselves.
json::Value textOrNull(const std::optional<QString> &text) {
  return text ? json::Value(*text) : json::Value(nullptr);
}

// A missing key and a value of another type are treated alike: both throw BadReplyError with the
// caller's text. With the key version, {"version":4} gives 4 and {} throws "no version".
qint64 requireInt(const json::Object &reply, QStringView key, const QString &failure) {
  const json::Value *value = reply.find(key);
  if (!value || !value->isInt()) throw BadReplyError(failure);
  return value->toInt();
}

}  // namespace

// Having no bundle is a normal answer here. The last argument to send lets a 404 end without an
// error, and it then reads as nullopt, just as {} does.
QCoro::Task<std::optional<crypto::KeyBundle>> SyncApiClient::getKeyBundle() {
  const json::Object reply = co_await send("GET", address(u"keys"_s), std::nullopt, true);
  if (reply.isEmpty()) co_return std::nullopt;
  // fromJson can give nullopt as well: a reply without wrappedMasterKey reaches the caller in the
  // same form as an absent bundle.
  co_return crypto::KeyBundle::fromJson(reply);
}

// The bundle is taken by value, like the arguments of the other operations, because the coroutine
// can suspend in send and a reference might then outlive the object it names. The reply is not
// read, so success means just that send did not throw.
QCoro::Task<void> SyncApiClient::createKeyBundle(crypto::KeyBundle bundle) {
  co_await send("POST", address(u"keys"_s), bundle.toJson());
}

QCoro::Task<std::optional<crypto::ArchivedBundle>> SyncApiClient::getKeyArchive() {
  const json::Object reply = co_await send("GET", address(u"keys/archive"_s), std::nullopt, true);
  if (reply.isEmpty()) co_return std::nullopt;
  co_return crypto::ArchivedBundle::fromJson(reply);
}

// Reads the entries past the after cursor, asking for at most 500 in one call. A 404 or an empty
// reply gives nullopt.
QCoro::Task<std::optional<PullPage>> SyncApiClient::getArchiveLog(qint64 after) {
  const QUrl url = address(u"keys/archive/log"_s, {{u"after"_s, QString::number(after)}, {u"limit"_s, u"500"_s}});
  const json::Object reply = co_await send("GET", url, std::nullopt, true);
  if (reply.isEmpty()) co_return std::nullopt;
  std::optional<PullPage> page = PullPage::fromJson(reply);
  // A reply that has fields but is not a page is an error, unlike in getKeyBundle. {"cursor":3}
  // ends here, so a caller never takes a broken log for a missing one.
  if (!page) throw BadReplyError(u"archive log response was malformed"_s);
  co_return page;
}

QCoro::Task<void> SyncApiClient::putIdentity(crypto::IdentityRecord identity) {
  co_await send("PUT", address(u"keys/identity"_s), identity.toJson());
}

// Sends the version the caller last knew and returns the one the server reports, which the caller
// needs as expectedVersion for its next change. With 3 sent and {"version":4} answered, the result
// is 4.
QCoro::Task<qint64> SyncApiClient::setPassphrase(qint64 expectedVersion, QString proof,
                                                 crypto::SealedBox wrappedMasterKey, crypto::KdfParams kdf,
                                                 std::optional<QString> device) {
  const json::Object body{{u"expectedVersion"_s, expectedVersion},
                          {u"proof"_s, proof},
                          {u"wrappedMasterKey"_s, wrappedMasterKey.toJson()},
                          {u"kdf"_s, kdf.toJson()},
                          {u"device"_s, textOrNull(device)}};
  const json::Object reply = co_await send("POST", address(u"keys/passphrase"_s), body);
  co_return requireInt(reply, u"version", u"no version"_s);
}

QCoro::Task<qint64> SyncApiClient::setRecoveryKey(qint64 expectedVersion, std::optional<QString> proof,
                                                  crypto::SealedBox recoveryWrappedMasterKey,
                                                  std::optional<QString> device) {
  json::Object body{{u"expectedVersion"_s, expectedVersion}};
  // An absent proof leaves its key out of the body altogether, while an absent device is still
  // sent as null. The two forms are different JSON, so keep them apart when changing this body.
  if (proof) body.insert(u"proof"_s, *proof);
  body.insert(u"recoveryWrappedMasterKey"_s, recoveryWrappedMasterKey.toJson());
  body.insert(u"device"_s, textOrNull(device));
  const json::Object reply = co_await send("POST", address(u"keys/recovery"_s), body);
  co_return requireInt(reply, u"version", u"no version"_s);
}

// Replaces passphrase wrapping, recovery wrapping and identity in one request, so the caller must
// have all three ready before calling.
QCoro::Task<SyncApiClient::ResetOutcome> SyncApiClient::resetKeys(
    qint64 expectedVersion, QString proof, crypto::SealedBox wrappedMasterKey, crypto::KdfParams kdf,
    crypto::SealedBox recoveryWrappedMasterKey, crypto::IdentityRecord identity, std::optional<QString> device) {
  const json::Object body{{u"expectedVersion"_s, expectedVersion},
                          {u"proof"_s, proof},
                          {u"wrappedMasterKey"_s, wrappedMasterKey.toJson()},
                          {u"kdf"_s, kdf.toJson()},
                          {u"recoveryWrappedMasterKey"_s, recoveryWrappedMasterKey.toJson()},
                          {u"identity"_s, identity.toJson()},
                          {u"device"_s, textOrNull(device)}};
  const json::Object reply = co_await send("POST", address(u"keys/reset"_s), body);
  ResetOutcome outcome;
  // Both numbers are required, and generation is read first: a reply lacking both reports "no
  // generation". A throw here comes after the server has answered, so it does not show that the
  // reset was not carried out.
  outcome.generation = requireInt(reply, u"generation", u"no generation"_s);
  outcome.version = requireInt(reply, u"version", u"no version"_s);
  co_return outcome;
}

QCoro::Task<crypto::ResetPreview> SyncApiClient::getResetPreview() {
  const json::Object reply = co_await send("GET", address(u"keys/reset/preview"_s));
  std::optional<crypto::ResetPreview> preview = crypto::ResetPreview::fromJson(reply);
  // The preview has no "nothing there" answer: the 404 allowance is not passed to send, and an
  // unreadable reply throws instead of giving an empty preview.
  if (!preview) throw BadReplyError(u"reset preview was malformed"_s);
  co_return std::move(*preview);
}

// The action goes out as the text from keyProofActionText, for example "recovery-key". verifyProof
// uses the same function, so both requests name an action identically.
QCoro::Task<void> SyncApiClient::requestProof(KeyProofAction action) {
  json::Object body{{u"action"_s, keyProofActionText(action)}};
  co_await send("POST", address(u"keys/proof"_s), std::move(body));
}

QCoro::Task<QString> SyncApiClient::verifyProof(KeyProofAction action, QString code) {
  json::Object body{{u"action"_s, keyProofActionText(action)}, {u"code"_s, code}};
  const json::Object reply = co_await send("POST", address(u"keys/proof/verify"_s), std::move(body));
  const json::Value *proof = reply.find(u"proof");
  // The proof must be a string. {"proof":5} is refused in the same way as a reply with no proof at
  // all.
  if (!proof || !proof->isString()) throw BadReplyError(u"no proof"_s);
  co_return proof->toString();
}

QCoro::Task<void> SyncApiClient::putDevice(QString name) {
  json::Object body{{u"name"_s, name}, {u"platform"_s, u"linux"_s}};
  co_await send("PUT", address(u"keys/device"_s), std::move(body));
}

QCoro::Task<void> SyncApiClient::deleteAccount(QString confirm) {
  // Spaces around the typed confirmation are dropped before sending, but its inner text and letter
  // case stay as typed.
  json::Object body{{u"confirm"_s, confirm.trimmed()}};
  co_await send("DELETE", address(u"account"_s), std::move(body));
}

QCoro::Task<PushReply> SyncApiClient::pushOps(NotePush push) {
  // Checked before the request is built, so an oversized push never reaches the network: 100 ops
  // pass and 101 throw. The caller has to split larger pushes.
  if (push.ops.size() > NotePush::kMaxOps)
    throw BadReplyError(u"push of "_s + QString::number(push.ops.size()) + u" ops exceeds the "_s +
                        QString::number(NotePush::kMaxOps) + u" limit"_s);
  const json::Object reply = co_await send("POST", address(u"sync/ops"_s), push.toJson());
  std::optional<PushReply> read = PushReply::fromJson(reply);
  // An unreadable reply is not an error here. The caller then gets no seqs, no snapshotSeq and the
  // local clock's current time, so it must compare the number of seqs with the ops it sent.
  co_return read.value_or(PushReply{{}, std::nullopt, QDateTime::currentDateTimeUtc()});
}

// Reads the ops of one space past the after cursor. The page's cursor is the value to pass as
// after next time, and hasMore tells whether to go on.
QCoro::Task<PullPage> SyncApiClient::pullOps(QString spaceId, qint64 after, int limit) {
  const QUrl url = address(u"sync/ops"_s, {{u"space"_s, spaceId},
                                           {u"after"_s, QString::number(after)},
                                           {u"limit"_s, QString::number(limit)}});
  const json::Object reply = co_await send("GET", url);
  std::optional<PullPage> page = PullPage::fromJson(reply);
  if (!page) throw BadReplyError(u"ops response was malformed"_s);
  co_return std::move(*page);
}

QCoro::Task<void> SyncApiClient::hideSharedNote(QString spaceId, QString noteId) {
  // pathSegment encodes each id so that it stays one path segment. Without it, an id such as c/d
  // would add a segment and x?y would start a query.
  co_await send("PUT", address(u"spaces/"_s + pathSegment(spaceId) + u"/hidden/"_s + pathSegment(noteId)));
}

// The ids travel in the body of the DELETE, not in its address, so one request covers the whole
// list. An empty list is still sent, as {"notes":[]}.
QCoro::Task<void> SyncApiClient::removeSpaceNotes(QString spaceId, QStringList noteIds) {
  json::Array notes;
  for (const QString &id : noteIds) notes.append(id);
  json::Object body{{u"notes"_s, std::move(notes)}};
  co_await send("DELETE", address(u"spaces/"_s + pathSegment(spaceId) + u"/notes"_s), std::move(body));
}

QCoro::Task<RecordsReply> SyncApiClient::pushRecords(QList<SyncedRecord> records) {
  // The limit is tested before any record is turned into JSON: 200 records pass, 201 throw. An
  // empty list is allowed and still makes a request.
  if (records.size() > kMaxRecordsPerPush)
    throw BadReplyError(u"push of "_s + QString::number(records.size()) + u" tasks exceeds the "_s +
                        QString::number(kMaxRecordsPerPush) + u" limit"_s);
  json::Array list;
  list.reserve(records.size());
  for (const SyncedRecord &record : records) list.append(record.toJson());
  json::Object body{{u"records"_s, std::move(list)}};
  const json::Object reply = co_await send("POST", address(u"tasks"_s), std::move(body));
  // A reply that does not parse becomes an empty RecordsReply, with nothing applied and no
  // conflicts. A record absent from both lists is therefore not confirmed.
  co_return RecordsReply::fromJson(reply).value_or(RecordsReply{});
}

QCoro::Task<RecordsPage> SyncApiClient::pullRecords(qint64 after) {
  const QUrl url = address(u"tasks"_s, {{u"after"_s, QString::number(after)}});
  const json::Object reply = co_await send("GET", url);
  std::optional<RecordsPage> page = RecordsPage::fromJson(reply);
  // Pulling is stricter than pushing: records must be a list, so {"records":{},"cursor":12} throws
  // and the cursor in it never reaches the caller.
  if (!page) throw BadReplyError(u"tasks response was malformed"_s);
  co_return std::move(*page);
}

QCoro::Task<AttachmentSlot> SyncApiClient::createAttachment(qint64 bytes, QString noteId,
                                                            std::optional<QString> spaceId) {
  json::Object body{{u"noteId"_s, noteId}};
  // Without a space the key is left out, not sent as null. Keys are written in insertion order,
  // giving noteId, spaceId, bytes.
  if (spaceId) body.insert(u"spaceId"_s, *spaceId);
  body.insert(u"bytes"_s, bytes);
  const json::Object reply = co_await send("POST", address(u"attachments"_s), body);
  const std::optional<QString> id = json::readOptionalString(reply, u"id");
  const std::optional<QString> upload = json::readOptionalString(reply, u"uploadUrl");
  if (!id || !upload) throw BadReplyError(u"attachment response was malformed"_s);
  const QUrl url(*upload, QUrl::StrictMode);
  // StrictMode keeps QUrl from repairing a bad address, and a relative one is refused because it
  // names no host to upload to. This throws std::invalid_argument, while missing fields throw
  // BadReplyError.
  if (!url.isValid() || url.isRelative()) throw std::invalid_argument("the upload address does not parse");
  co_return AttachmentSlot{*id, url, crypto::recordjson::readTime(reply.value(u"expiresAt"))};
}

QCoro::Task<void> SyncApiClient::completeAttachment(QString attachmentId) {
  co_await send("POST", address(u"attachments/"_s + pathSegment(attachmentId) + u"/complete"_s));
}

QCoro::Task<void> SyncApiClient::releaseAttachment(QString attachmentId) {
  // A 404 is accepted, so releasing an attachment that is already gone succeeds and the call can
  // be repeated.
  co_await send("DELETE", address(u"attachments/"_s + pathSegment(attachmentId)), std::nullopt, true);
}

QCoro::Task<QMap<QString, QUrl>> SyncApiClient::getAttachmentUrls(QStringList attachmentIds) {
  QMap<QString, QUrl> out;
  // With no ids there is nothing to ask, so the empty map is returned without a request.
  if (attachmentIds.isEmpty()) co_return out;
  json::Array ids;
  for (const QString &id : attachmentIds) ids.append(id);
  json::Object body{{u"ids"_s, std::move(ids)}};
  const json::Object reply = co_await send("POST", address(u"attachments/urls"_s), std::move(body));
  const json::Value *urls = reply.find(u"urls");
  if (!urls || !urls->isObject()) co_return out;
  for (const auto &[id, entry] : urls->toObject()) {
    const json::Value url = entry[u"url"];
    // An entry without a text url is skipped, and its id is then simply missing from the map.
    // Callers must look up each id instead of expecting one address per id.
    if (!entry.isObject() || !url.isString()) continue;
    const QUrl parsed(url.toString(), QUrl::StrictMode);
    // A url that is text but not an absolute address ends the whole call, and the addresses
    // gathered so far are lost with it.
    if (!parsed.isValid() || parsed.isRelative()) throw std::invalid_argument("a download address does not parse");
    out.insert(id, parsed);
  }
  co_return out;
}

QCoro::Task<QList<SpaceKeyEntry>> SyncApiClient::getSpaceKeys(QString spaceId) {
  const json::Object reply = co_await send("GET", address(u"spaces/"_s + pathSegment(spaceId) + u"/keys"_s));
  // Entries that SpaceKeyEntry::fromJson rejects are left out of the list, so one incomplete key
  // does not hide the others.
  co_return json::readList<SpaceKeyEntry>(reply, u"keys",
                                          [](const json::Value &v) { return SpaceKeyEntry::fromJson(v); });
}

QCoro::Task<void> SyncApiClient::putMemberKey(QString spaceId, QString userId, qint64 keyGeneration,
                                              crypto::RecipientSealedKey spaceKey) {
  json::Object body{{u"keyGeneration"_s, keyGeneration}, {u"spaceKey"_s, spaceKey.toJson()}};
  co_await send("PUT", address(u"spaces/"_s + pathSegment(spaceId) + u"/keys/"_s + pathSegment(userId)),
                std::move(body));
}

// Sends the new member keys and the rewrapped note keys in a single request, tied to the
// generation the caller expects.
QCoro::Task<void> SyncApiClient::rotateSpaceKey(QString spaceId, qint64 expectedGeneration,
                                                QList<std::pair<QString, crypto::RecipientSealedKey>> spaceKeys,
                                                QList<NoteKeyRotation> noteKeys) {
  json::Object members;
  // Both lists become objects, keyed by user id here and by note id below. An empty list gives {}
  // and not a missing key.
  for (const auto &[userId, key] : spaceKeys) members.insert(userId, key.toJson());
  json::Object notes;
  for (const NoteKeyRotation &note : noteKeys)
    notes.insert(note.noteId, json::Object{{u"key"_s, note.key.toJson()}, {u"fromEpoch"_s, note.fromEpoch}});
  json::Object body{{u"expectedGeneration"_s, expectedGeneration},
                    {u"spaceKeys"_s, std::move(members)},
                    {u"noteKeys"_s, std::move(notes)}};
  co_await send("POST", address(u"spaces/"_s + pathSegment(spaceId) + u"/rotate"_s), std::move(body));
}

}  // namespace tuvo::sync
