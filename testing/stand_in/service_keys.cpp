// The key bundle, identity, proofs of a key change and the reset with its archive.
#include "testing/stand_in/service.h"

#include <algorithm>

namespace tuvo::standin {

namespace {

// Handles the key operations of one account, picked by the method and by the path after its first
// part. The bundle is created once at version 1. A passphrase change, a reset or the replacement
// of a recovery key then takes three requests: ask for a mailed code, trade the code for a proof
// token, and send the change with that token and the version it starts from. The pending code and
// the archive sit on the account, while proofs sit in a table shared by all accounts. Checks run
// before writes, so a refused change leaves the bundle as it was.
constexpr int kProofMinutes = 10;
constexpr int kMaxProofTries = 5;
// Compared with daysTo, which counts calendar days and not spans of 24 hours: an archive retired
// on the 1st is still served on the 30th (29 days) and refused on the 31st (30 days).
constexpr int kArchiveDays = 30;

bool isProofAction(const QString &action) {
  return action == u"passphrase" || action == u"recovery-key" || action == u"reset";
}

bool objectOrNull(const json::Value &v) {
  return v.isObject() || v.isNull();
}

}  // namespace

// The caller must have checked that a.bundle is set, since it is dereferenced here. Version,
// generation and changes are kept on the account and merged in for the reply.
json::Object Service::bundleJson(const Account &a) const {
  const json::Object &b = *a.bundle;
  return json::Object{{u"wrappedMasterKey"_qs, b.value(u"wrappedMasterKey")},
                      {u"kdf"_qs, b.value(u"kdf")},
                      {u"recoveryWrappedMasterKey"_qs, b.value(u"recoveryWrappedMasterKey")},
                      {u"identity"_qs, b.value(u"identity")},
                      {u"version"_qs, a.version},
                      {u"generation"_qs, a.generation},
                      {u"changes"_qs, a.changes}};
}

// The order of the branches matters. Reads that need no body come first, then the body is parsed,
// then a bundle is required, and the operations that alter it come last. A new branch has to sit
// below the checks it relies on.
HttpResponse Service::keysRoute(const HttpRequest &request, const QStringList &parts, Caller &caller) {
  Account &a = *caller.account;
  const QString op = parts.mid(1).join(u'/');
  const QByteArray &method = request.method;

  if (op.isEmpty() && method == "GET") {
    if (!a.bundle) return errorReply(404, u"no key bundle"_qs);
    return jsonReply(bundleJson(a));
  }
  if (op == u"archive" && method == "GET") {
    if (!a.archive || a.archive->retiredAt.daysTo(now()) >= kArchiveDays) return errorReply(404, u"no archive"_qs);
    const json::Object &b = a.archive->bundle;
    return jsonReply(json::Object{{u"wrappedMasterKey"_qs, b.value(u"wrappedMasterKey")},
                                  {u"kdf"_qs, b.value(u"kdf")},
                                  {u"recoveryWrappedMasterKey"_qs, b.value(u"recoveryWrappedMasterKey")},
                                  {u"retiredAt"_qs, isoTime(a.archive->retiredAt)}});
  }
  if (op == u"archive/log" && method == "GET") {
    if (!a.archive || a.archive->retiredAt.daysTo(now()) >= kArchiveDays) return errorReply(404, u"no archive"_qs);
    const qint64 after = request.query.queryItemValue(u"after"_qs).toLongLong();
    const int limit = request.query.queryItemValue(u"limit"_qs).toInt();
    return jsonReply(page(a.archive->spaceId, a.archive->log, after, limit));
  }
  if (op == u"reset/preview" && method == "GET") {
    QList<QMap<QString, Device>::const_iterator> seen;
    for (auto it = a.devices.cbegin(); it != a.devices.cend(); ++it) seen.append(it);
    // Sorts iterators into the map, so no Device is copied; the device seen most recently comes
    // first.
    std::sort(seen.begin(), seen.end(), [](auto x, auto y) { return x->lastSeenAt > y->lastSeenAt; });
    json::Array devices;
    for (const auto &it : seen)
      devices.append(json::Object{{u"name"_qs, it->name.isEmpty() ? json::Value() : json::Value(it->name)},
                                  {u"platform"_qs, it->platform.isEmpty() ? json::Value() : json::Value(it->platform)},
                                  {u"lastSeenAt"_qs, isoTime(it->lastSeenAt)},
                                  {u"protocol"_qs, it->protocol}});
    QStringList notes;
    if (const Space *personal = space(a.personalSpaceId)) {
      QMap<QString, bool> live;
      // Replays the log in order, so the last op of a note decides. Edit then delete leaves the
      // note out, and a further edit lists it again. Items with "covers" are snapshots and have no
      // say.
      for (const json::Object &item : personal->items)
        if (!item.contains(u"covers")) live[item.value(u"noteId").toString()] = !item.value(u"deleted").toBool();
      for (auto it = live.cbegin(); it != live.cend(); ++it)
        if (it.value()) notes.append(it.key());
    }
    json::Array noteIds;
    for (const QString &n : notes) noteIds.append(n);
    json::Array orphaned;
    for (const Space &s : std::as_const(m_spaces)) {
      if (s.kind != u"team" || !s.member(a.id)) continue;
      bool othersHoldKey = false;
      // Other members alone do not save a space: one whose key is still null could not hand it on.
      // A team space with three members where only the caller holds a key is therefore listed as
      // orphaned.
      for (const Member &m : s.members) othersHoldKey |= m.userId != a.id && !m.spaceKey.isNull();
      if (!othersHoldKey) orphaned.append(json::Object{{u"spaceId"_qs, s.id}});
    }
    return jsonReply(
        json::Object{{u"devices"_qs, devices}, {u"personalNoteIds"_qs, noteIds}, {u"orphanedSpaces"_qs, orphaned}});
  }

  const std::optional<json::Object> body = bodyObject(request);
  if (!body) return errorReply(400, u"bad request"_qs);

  if (op == u"device" && method == "PUT") {
    const QString name = body->value(u"name").toString();
    const QString platform = body->value(u"platform").toString();
    if (name.size() > 200 || platform.size() > 40) return errorReply(400, u"bad device"_qs);
    // operator[] adds an entry when the account has none for this device yet.
    Device &d = a.devices[caller.device];
    d.name = name;
    d.platform = platform;
    return jsonReply(json::Object{});
  }
  if (op.isEmpty() && method == "POST") {
    if (a.bundle) return errorReply(409, u"bundle-exists"_qs);
    if (!body->value(u"wrappedMasterKey").isObject() || !body->value(u"kdf").isObject() ||
        !objectOrNull(body->value(u"recoveryWrappedMasterKey")) || !objectOrNull(body->value(u"identity")))
      return errorReply(400, u"bad key bundle"_qs);
    a.bundle = json::Object{{u"wrappedMasterKey"_qs, body->value(u"wrappedMasterKey")},
                            {u"kdf"_qs, body->value(u"kdf")},
                            {u"recoveryWrappedMasterKey"_qs, body->value(u"recoveryWrappedMasterKey")},
                            {u"identity"_qs, body->value(u"identity")}};
    a.version = 1;
    a.generation = 1;
    a.changes = json::Object{};
    ensurePersonalSpace(a);
    return jsonReply(json::Object{});
  }
  // Everything below works on an existing bundle. The reference points into the account's
  // optional, so writes through it are writes to the account.
  if (!a.bundle) return errorReply(404, u"no key bundle"_qs);
  json::Object &bundle = *a.bundle;

  if (op == u"identity" && method == "PUT") {
    if (!body->value(u"x25519Public").isString() || !body->value(u"ed25519Public").isString())
      return errorReply(400, u"bad identity"_qs);
    const json::Value current = bundle.value(u"identity");
    // Once set, an identity stays until a reset. Sending the same object again succeeds, which
    // makes a retry harmless. The version does not move here, so a key change prepared against it
    // still applies.
    if (current.isObject()) {
      // A second device that raced the first learns the winner from GET keys.
      if (current.toObject() == *body) return jsonReply(json::Object{});
      return errorReply(409, u"identity-exists"_qs);
    }
    bundle.insert(u"identity"_qs, *body);
    return jsonReply(json::Object{});
  }
  if (op == u"proof" && method == "POST") {
    const QString action = body->value(u"action").toString();
    if (!isProofAction(action)) return errorReply(400, u"bad action"_qs);
    // An account has one pending code whatever the action, so a code just sent for a passphrase
    // also delays one for a reset. Once the delay is over, a new code replaces the old one and its
    // count of wrong tries.
    if (a.proofCode && a.proofCode->sentAt.secsTo(now()) < m_limits.codeResendAfter.count())
      return errorReply(429, u"too soon"_qs);
    a.proofCode = PendingCode{randomDigits(6), now(), now().addSecs(kProofMinutes * 60), 0};
    a.proofAction = action;
    mail(a.email, a.proofCode->code);
    return jsonReply(json::Object{});
  }
  if (op == u"proof/verify" && method == "POST") {
    const QString action = body->value(u"action").toString();
    // A code only counts for the action it was asked for. Naming another action drops the pending
    // code just as expiry does, and a new one must be mailed.
    if (!a.proofCode || a.proofAction != action || now() > a.proofCode->expiresAt) {
      a.proofCode.reset();
      return errorReply(400, u"code-expired"_qs);
    }
    if (body->value(u"code").toString() != a.proofCode->code) {
      // Wrong tries one to four answer code-wrong and keep the code. The fifth drops it, so a
      // sixth try finds no code and gets code-expired.
      if (++a.proofCode->wrongTries >= kMaxProofTries) {
        a.proofCode.reset();
        return errorReply(400, u"code-tries"_qs);
      }
      return errorReply(400, u"code-wrong"_qs);
    }
    a.proofCode.reset();
    const QString proof = randomToken();
    // The proof gets its own ten minutes from the moment of verification: a code mailed at 12:00
    // and entered at 12:09 gives a proof that lasts until 12:19.
    m_proofs.insert(proof, {a.id, action, now().addSecs(kProofMinutes * 60)});
    return jsonReply(json::Object{{u"proof"_qs, proof}});
  }

  // The three key changes: a proof bound to the action (single use) and the version they
  // start from.
  const auto proofValid = [&](const QString &action) {
    const auto it = m_proofs.constFind(body->value(u"proof").toString());
    return it != m_proofs.constEnd() && it->userId == a.id && it->action == action && now() <= it->expiresAt;
  };
  // Returns the refusal, or nullopt when the change may go ahead. The proof is removed only after
  // the version matches, so a client that gets bundle-changed can fetch the new version and retry
  // with the same proof.
  const auto change = [&](const QString &action, bool needsProof) -> std::optional<HttpResponse> {
    if (needsProof && !proofValid(action)) return errorReply(403, u"proof-required"_qs);
    const json::Value expected = body->value(u"expectedVersion");
    if (!expected.isInt() || expected.toInt() != a.version) return errorReply(409, u"bundle-changed"_qs);
    m_proofs.remove(body->value(u"proof").toString());
    return std::nullopt;
  };
  const json::Value device = body->value(u"device").isString() ? body->value(u"device") : json::Value();
  const json::Object stamp{{u"at"_qs, isoNow()}, {u"device"_qs, device}};

  if (op == u"passphrase" && method == "POST") {
    if (!body->value(u"wrappedMasterKey").isObject() || !body->value(u"kdf").isObject())
      return errorReply(400, u"bad key bundle"_qs);
    // Called after the body checks because it uses up the proof; a malformed body must not cost
    // the user another mailed code.
    if (auto refusal = change(u"passphrase"_qs, true)) return *refusal;
    bundle.insert(u"wrappedMasterKey"_qs, body->value(u"wrappedMasterKey"));
    bundle.insert(u"kdf"_qs, body->value(u"kdf"));
    a.changes.insert(u"passphrase"_qs, stamp);
    // Replies with the version after the change, which the client sends as expectedVersion next
    // time: a change made from 3 returns 4.
    return jsonReply(json::Object{{u"version"_qs, ++a.version}});
  }
  if (op == u"recovery" && method == "POST") {
    if (!body->value(u"recoveryWrappedMasterKey").isObject()) return errorReply(400, u"bad key bundle"_qs);
    // The first recovery key of an account needs no proof; replacing one does.
    const bool replaces = bundle.value(u"recoveryWrappedMasterKey").isObject();
    if (auto refusal = change(u"recovery-key"_qs, replaces)) return *refusal;
    bundle.insert(u"recoveryWrappedMasterKey"_qs, body->value(u"recoveryWrappedMasterKey"));
    a.changes.insert(u"recoveryKey"_qs, stamp);
    return jsonReply(json::Object{{u"version"_qs, ++a.version}});
  }
  if (op == u"reset" && method == "POST") {
    if (!body->value(u"wrappedMasterKey").isObject() || !body->value(u"kdf").isObject() ||
        !objectOrNull(body->value(u"recoveryWrappedMasterKey")) || !objectOrNull(body->value(u"identity")))
      return errorReply(400, u"bad key bundle"_qs);
    if (auto refusal = change(u"reset"_qs, true)) return *refusal;
    Space &personal = ensurePersonalSpace(a);
    // The archive has to be filled before the lines below clear the items and overwrite the
    // bundle. It keeps the space id too, which archive/log needs for its pages. An account has one
    // archive, so a second reset replaces the first one's.
    a.archive = ArchivedBundle{bundle, now(), personal.id, personal.items};
    personal.items.clear();
    personal.pushed.clear();
    bundle = json::Object{{u"wrappedMasterKey"_qs, body->value(u"wrappedMasterKey")},
                          {u"kdf"_qs, body->value(u"kdf")},
                          {u"recoveryWrappedMasterKey"_qs, body->value(u"recoveryWrappedMasterKey")},
                          {u"identity"_qs, body->value(u"identity")}};
    // Replaces the whole record, so earlier passphrase and recovery key stamps are gone after a
    // reset.
    a.changes = json::Object{{u"reset"_qs, stamp}};
    ++a.generation;
    // The version keeps counting across a reset and does not restart at 1; a change still based on
    // the old bundle therefore fails with bundle-changed.
    ++a.version;
    notifyAccount(a.id, u"spaces"_qs, caller.device);
    return jsonReply(json::Object{{u"generation"_qs, a.generation}, {u"version"_qs, a.version}});
  }
  return errorReply(404, u"not found"_qs);
}

}  // namespace tuvo::standin
