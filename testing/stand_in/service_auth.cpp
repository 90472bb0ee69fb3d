// The account service under "api/auth/" and the profile, in its own error shape
// {"code", "message"} with upper-case codes.
#include "testing/stand_in/service.h"

#include <QCryptographicHash>

namespace tuvo::standin {

namespace {

constexpr int kCodeMinutes = 10;
// The third wrong guess discards the code, so two mistakes are forgiven.
constexpr int kMaxCodeTries = 3;
constexpr qsizetype kMaxEmail = 254;
constexpr qsizetype kMaxName = 200;
constexpr qsizetype kMaxImage = 140000;

// Gives the trimmed, lower-case address that keys the code maps, or an empty string when it is
// unusable. The check is only rough: an "@" that is neither first nor last, and at most 254
// characters after trimming.
QString normalEmail(const json::Object &body) {
  const QString email = body.value(u"email").toString().trimmed().toLower();
  if (email.size() > kMaxEmail || !email.contains(u'@') || email.startsWith(u'@') || email.endsWith(u'@')) return {};
  return email;
}

HttpResponse badBody() {
  return authErrorReply(400, u"INVALID_REQUEST"_qs, u"The request was not understood."_qs);
}

// Used both to store and to check a password, so salt order and encoding must stay the same or
// stored hashes stop matching.
QByteArray passwordHash(const QByteArray &salt, const QString &password) {
  return QCryptographicHash::hash(salt + password.toUtf8(), QCryptographicHash::Sha256);
}

}  // namespace

// Operations that need no body come first; past the POST check the body is parsed once and the
// code operations share sendCode and checkCode. Sign-in and reset codes live in separate maps, so
// a code mailed for one cannot be used for the other.
HttpResponse Service::authRoute(const HttpRequest &request, const QStringList &parts) {
  // Drops the first two path parts: "api/auth/sign-in/email" gives "sign-in/email".
  const QString op = parts.mid(2).join(u'/');
  const bool post = request.method == "POST";
  QString token;
  // Null without a live session, which is no error yet: signing in and resetting a password work
  // signed out, and the other operations check for themselves.
  Account *caller = sessionAccount(request, &token);
  const auto unauthorized = [] { return authErrorReply(401, u"UNAUTHORIZED"_qs, u"Not signed in."_qs); };

  if (op == u"get-session" && request.method == "GET") {
    if (!caller) return unauthorized();
    return jsonReply(json::Object{
        {u"session"_qs, json::Object{{u"userId"_qs, caller->id}, {u"expiresAt"_qs, isoTime(now().addDays(30))}}},
        {u"user"_qs, userJson(*caller)}});
  }
  if (op == u"sign-out" && post) {
    // Succeeds without a session as well, since removing an absent key does nothing.
    m_sessions.remove(token);
    return jsonReply(json::Object{{u"success"_qs, true}});
  }
  if (op == u"revoke-other-sessions" && post) {
    if (!caller) return unauthorized();
    for (auto it = m_sessions.begin(); it != m_sessions.end();)
      it = (it.value() == caller->id && it.key() != token) ? m_sessions.erase(it) : std::next(it);
    return jsonReply(json::Object{{u"status"_qs, true}});
  }
  if (op == u"list-accounts" && request.method == "GET") {
    if (!caller) return unauthorized();
    json::Array list;
    // An account that has only ever signed in by mailed code has no hash, so its list is empty.
    if (!caller->passwordHash.isEmpty())
      list.append(json::Object{{u"providerId"_qs, u"credential"_qs}, {u"accountId"_qs, caller->id}});
    return jsonReply(list);
  }
  if (!post) return authErrorReply(404, u"NOT_FOUND"_qs, u"No such operation."_qs);

  const std::optional<json::Object> body = bodyObject(request);
  if (!body) return badBody();
  // May be empty here; the operations that send a code or sign in by code refuse that themselves.
  const QString email = normalEmail(*body);

  // Within the resend time the old code stays valid and nothing is mailed. With the default 30
  // seconds, a request after 29 gets 429; one after 30 replaces the code and starts again with no
  // wrong tries.
  const auto sendCode = [&](QMap<QString, PendingCode> &codes) {
    const auto it = codes.constFind(email);
    if (it != codes.constEnd() && it->sentAt.secsTo(now()) < m_limits.codeResendAfter.count())
      return authErrorReply(429, u"TOO_MANY_REQUESTS"_qs, u"Wait a moment before asking again."_qs);
    const PendingCode code{randomDigits(6), now(), now().addSecs(kCodeMinutes * 60), 0};
    codes.insert(email, code);
    mail(email, code.code);
    return jsonReply(json::Object{{u"success"_qs, true}});
  };
  // Gives an error reply, or nothing when the code is right; a right code is used up.
  const auto checkCode = [&](QMap<QString, PendingCode> &codes) -> std::optional<HttpResponse> {
    const QString otp = body->value(u"otp").toString();
    auto it = codes.find(email);
    if (it == codes.end()) return authErrorReply(400, u"INVALID_OTP"_qs, u"That code is not valid."_qs);
    // Tested before the digits, so a late code is reported as expired whether or not it is right.
    // The exact moment of expiry still counts as in time.
    if (now() > it->expiresAt) {
      codes.erase(it);
      return authErrorReply(400, u"OTP_EXPIRED"_qs, u"That code has expired."_qs);
    }
    if (otp != it->code) {
      // Wrong guesses one and two answer INVALID_OTP, the third TOO_MANY_ATTEMPTS. After that no
      // entry is left, so even the right code gets INVALID_OTP until a new one is sent.
      if (++it->wrongTries >= kMaxCodeTries) {
        codes.erase(it);
        return authErrorReply(400, u"TOO_MANY_ATTEMPTS"_qs, u"Too many attempts."_qs);
      }
      return authErrorReply(400, u"INVALID_OTP"_qs, u"That code is not valid."_qs);
    }
    codes.erase(it);
    return std::nullopt;
  };

  if (op == u"email-otp/send-verification-otp") {
    if (email.isEmpty()) return authErrorReply(400, u"INVALID_EMAIL"_qs, u"That is not an email address."_qs);
    return sendCode(m_signInCodes);
  }
  if (op == u"sign-in/email-otp") {
    if (email.isEmpty()) return authErrorReply(400, u"INVALID_EMAIL"_qs, u"That is not an email address."_qs);
    if (auto refusal = checkCode(m_signInCodes)) return *refusal;
    QString id = userId(email);
    // The first sign-in with a valid code also creates the account; there is no separate sign-up
    // here.
    if (id.isEmpty()) id = newAccount(email).id;
    Account &a = m_accounts[id];
    a.emailVerified = true;  // the code proved the address
    return jsonReply(json::Object{{u"token"_qs, newSession(a)}, {u"user"_qs, userJson(a)}});
  }
  if (op == u"sign-in/email") {
    const QString id = userId(email);
    Account *a = id.isEmpty() ? nullptr : &m_accounts[id];
    const QString password = body->value(u"password").toString();
    // An unknown address, an account without a password and a wrong password share one answer. The
    // empty-hash test must come before the comparison.
    if (!a || a->passwordHash.isEmpty() || passwordHash(a->passwordSalt, password) != a->passwordHash)
      return authErrorReply(401, u"INVALID_EMAIL_OR_PASSWORD"_qs, u"Invalid email or password."_qs);
    // The password was right but the address is unproven: the reply is a success with a null
    // token, and no session is made. Signing in by code or resetting the password sets the flag.
    if (!a->emailVerified) return jsonReply(json::Object{{u"token"_qs, nullptr}, {u"user"_qs, userJson(*a)}});
    return jsonReply(json::Object{{u"token"_qs, newSession(*a)}, {u"user"_qs, userJson(*a)}});
  }
  if (op == u"email-otp/request-password-reset") {
    if (email.isEmpty()) return authErrorReply(400, u"INVALID_EMAIL"_qs, u"That is not an email address."_qs);
    // Answered alike for unknown addresses so that nobody learns who has an account.
    if (userId(email).isEmpty()) return jsonReply(json::Object{{u"success"_qs, true}});
    return sendCode(m_resetCodes);
  }
  if (op == u"email-otp/reset-password") {
    const QString password = body->value(u"password").toString();
    // Length is checked before the code, because checkCode uses a right code up; a rejected
    // password leaves it usable for another try.
    if (password.size() < 8) return authErrorReply(400, u"PASSWORD_TOO_SHORT"_qs, u"Password too short."_qs);
    if (password.size() > 128) return authErrorReply(400, u"PASSWORD_TOO_LONG"_qs, u"Password too long."_qs);
    if (auto refusal = checkCode(m_resetCodes)) return *refusal;
    const QString id = userId(email);
    if (id.isEmpty()) return authErrorReply(400, u"INVALID_OTP"_qs, u"That code is not valid."_qs);
    Account &a = m_accounts[id];
    // A fresh salt for each reset; the hash is computed from it, so the two must be replaced
    // together.
    a.passwordSalt = randomToken(16).toLatin1();
    a.passwordHash = passwordHash(a.passwordSalt, password);
    a.emailVerified = true;
    // A reset ends the account's other sessions. The caller's own survives only if it belongs to
    // this same account; otherwise no token is spared.
    const QString keep = (caller && caller->id == id) ? token : QString();
    for (auto it = m_sessions.begin(); it != m_sessions.end();)
      it = (it.value() == id && it.key() != keep) ? m_sessions.erase(it) : std::next(it);
    return jsonReply(json::Object{{u"success"_qs, true}});
  }
  return authErrorReply(404, u"NOT_FOUND"_qs, u"No such operation."_qs);
}

// PATCH looks up the session itself and answers in the account service's error shape; only DELETE
// relies on caller.account, which must then be set.
HttpResponse Service::accountRoute(const HttpRequest &request, Caller &caller) {
  if (request.method == "PATCH") {
    Account *a = sessionAccount(request);
    if (!a) return authErrorReply(401, u"UNAUTHORIZED"_qs, u"Not signed in."_qs);
    const std::optional<json::Object> body = bodyObject(request);
    if (!body || !body->value(u"name").isString()) return badBody();
    const QString name = body->value(u"name").toString().trimmed();
    if (name.size() > kMaxName) return authErrorReply(400, u"NAME_TOO_LONG"_qs, u"That name is too long."_qs);
    if (body->contains(u"image")) {
      const json::Value image = body->value(u"image");
      if (!image.isNull() && !image.isString()) return badBody();
      if (image.stringView().size() > kMaxImage)
        return authErrorReply(400, u"IMAGE_TOO_LARGE"_qs, u"That picture is too large."_qs);
      // Null or an empty string clears the picture; a body without "image" leaves it alone. The
      // name is assigned afterwards, so a refused picture changes neither.
      a->image = image.isString() && !image.stringView().isEmpty() ? image : json::Value();
    }
    a->name = name;
    return jsonReply(json::Object{{u"user"_qs, userJson(*a)}});
  }
  if (request.method != "DELETE") return errorReply(405, u"method not allowed"_qs);
  const std::optional<json::Object> body = bodyObject(request);
  if (!body) return errorReply(400, u"bad request"_qs);
  Account &a = *caller.account;
  if (body->value(u"confirm").toString().trimmed().toLower() != a.email) return errorReply(400, u"email-mismatch"_qs);
  // Team spaces that others still use block the deletion, and the 409 names them. A team of two
  // blocks; a team of one goes with the account. This runs before anything is erased, so a refusal
  // leaves all data intact.
  json::Array owned;
  for (const Space &s : std::as_const(m_spaces))
    if (s.kind == u"team" && s.ownerId == a.id && s.members.size() > 1)
      owned.append(json::Object{{u"name"_qs, s.name}});
  if (!owned.isEmpty()) return jsonReply(json::Object{{u"error"_qs, u"owned-spaces"_qs}, {u"spaces"_qs, owned}}, 409);
  // A copy, because a refers to the entry in m_accounts that is removed below while the id is
  // still needed afterwards.
  const QString id = a.id;
  for (auto it = m_spaces.begin(); it != m_spaces.end();) {
    // Owned spaces disappear whole; in the others only the membership is taken out.
    if (it->ownerId == id) {
      it = m_spaces.erase(it);
      continue;
    }
    it->members.removeIf([&](const Member &m) { return m.userId == id; });
    ++it;
  }
  for (auto it = m_sessions.begin(); it != m_sessions.end();)
    it = it.value() == id ? m_sessions.erase(it) : std::next(it);
  for (auto it = m_attachments.begin(); it != m_attachments.end();)
    it = it->ownerId == id ? m_attachments.erase(it) : std::next(it);
  // From here on a and caller.account point to nothing and must not be used.
  m_accounts.remove(id);
  notifyAccount(id, QString(), QString());
  return jsonReply(json::Object{});
}

}  // namespace tuvo::standin
