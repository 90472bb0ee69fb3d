/*
 * Sends the account service's requests through one coroutine, exchange, and turns what comes back
 * into variant or enum values. Sign-in, code, reset and profile calls pass the reply on to settle,
 * which sorts it into a failure or a usable object. The session check, the revoking of other
 * sessions and the account list read the raw reply themselves, because their answer hangs on the
 * exact status and body. No state is kept between calls: base address, network manager and timeout
 * are set once in the constructor.
 */
#include "account/session/auth_client.h"

#include "core/json/json.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <qcoro/qcorosignal.h>

using namespace Qt::StringLiterals;

namespace tuvo {

// Starts out as failed, so a request that never got an HTTP answer needs no further marking. The
// status and body mean something only when end is answered.
struct AuthClient::Reply {
  enum class End { answered, timedOut, failed };
  End end = End::failed;
  int status = 0;
  QByteArray body;
};

namespace {

const QString kTooLong = u"That took too long."_s;
const QString kUnreachable = u"Could not reach VeveRized. Check your connection."_s;
const QString kServerProblem = u"VeveRized is having a problem. Try again shortly."_s;
const QString kNoAccount = u"The server sent no account."_s;

// Empty, not JSON or not an object: the empty object.
json::Object replyObject(const QByteArray &body) {
  if (body.isEmpty()) return {};
  try {
    const json::Value value = json::parseUtf8(body);
    return value.isObject() ? value.toObject() : json::Object{};
  } catch (const json::ParseError &) {
    return {};
  }
}

AuthError authErrorFrom(int status, const json::Object &reply) {
  AuthError error;
  error.status = status;
  const json::Value code = reply.value(u"code");
  if (code.isString()) error.code = code.toString();
  const QString message = reply.value(u"message").toString();
  // Comes before the service's own message: a 400 with the code EMAIL_NOT_VERIFIED_YET and the
  // message "x" still tells the user to confirm the address. The code match is case-sensitive.
  if (status == 403 || (error.code && error.code->contains(u"VERIFIED"_s))) {
    error.message = u"Confirm your email address first. Check your inbox."_s;
  } else if (!message.isEmpty()) {
    error.message = message;
  } else {
    error.message = u"That did not work. Check your details."_s;
  }
  return error;
}

// A bare 401 is not proof that the session is over, since something other than the service may
// have sent it. The body must also name the refusal in code or error; a 401 with the body "not
// json" gives false.
bool isRejection(int status, const QByteArray &body) {
  if (status != 401) return false;
  const json::Object reply = replyObject(body);
  return reply.value(u"code").stringView() == u"UNAUTHORIZED" || reply.value(u"error").stringView() == u"unauthorized";
}

QList<std::pair<QByteArray, QByteArray>> jsonHeaders(const std::optional<QString> &token) {
  QList<std::pair<QByteArray, QByteArray>> headers{{"content-type", "application/json"}, {"accept", "application/json"}};
  // Without a token the header is left out altogether, as sign-in has none to send.
  if (token) headers.append({"authorization", "Bearer " + token->toUtf8()});
  return headers;
}

using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

HeaderList bearerHeaders(const QString &token, bool json = false, bool accept = false) {
  HeaderList headers{{QByteArrayLiteral("authorization"), "Bearer " + token.toUtf8()}};
  // Set only for a call that sends a body, so a request without one does not announce a content
  // type.
  if (json) headers.append({QByteArrayLiteral("content-type"), QByteArrayLiteral("application/json")});
  if (accept) headers.append({QByteArrayLiteral("accept"), QByteArrayLiteral("application/json")});
  return headers;
}

}  // namespace

QString passwordProblemMessage(PasswordProblem problem) {
  switch (problem) {
    case PasswordProblem::offline:
      return u"Couldn't reach Tuvo Notes. Nothing has changed yet. Try again when you're online."_s;
    case PasswordProblem::tooSoon:
      return u"Wait a moment before asking for another code."_s;
    case PasswordProblem::wrongCode:
      return u"That code doesn't match. Check the latest email from Tuvo Notes."_s;
    case PasswordProblem::codeExpired:
      return u"That code has expired. Send another to try again."_s;
    case PasswordProblem::tooManyTries:
      return u"Too many tries. Send another code."_s;
    case PasswordProblem::tooShort:
      return u"Use at least 8 characters."_s;
    case PasswordProblem::tooLong:
      return u"Use 128 characters or fewer."_s;
    case PasswordProblem::refused:
      return u"Tuvo Notes couldn't make that change. Try again."_s;
  }
  // Reached only for a value outside the enum. With no default case above, the compiler can warn
  // when a new problem has no text.
  return {};
}

std::optional<PasswordProblem> passwordProblemFromResult(const AuthResult &result) {
  if (std::holds_alternative<AuthDone>(result) || std::holds_alternative<CodeSent>(result)) return std::nullopt;
  const AuthError *error = std::get_if<AuthError>(&result);
  // Neither a success nor an AuthError: a plain AuthFailure, but also an outcome that is no answer
  // to a password step, such as ConfirmEmail.
  if (!error) return PasswordProblem::offline;
  // The status is tested ahead of the code, so a 429 that carries INVALID_OTP reads as tooSoon and
  // not as wrongCode.
  if (error->status == 429) return PasswordProblem::tooSoon;
  const QString code = error->code.value_or(QString());
  if (code == u"INVALID_OTP") return PasswordProblem::wrongCode;
  if (code == u"OTP_EXPIRED") return PasswordProblem::codeExpired;
  if (code == u"TOO_MANY_ATTEMPTS") return PasswordProblem::tooManyTries;
  if (code == u"PASSWORD_TOO_SHORT") return PasswordProblem::tooShort;
  if (code == u"PASSWORD_TOO_LONG") return PasswordProblem::tooLong;
  // Takes in unknown codes as well as errors that came without a code.
  return PasswordProblem::refused;
}

bool needsProfile(const SessionUser &user) {
  const QString name = user.name.trimmed();
  return name.isEmpty() || name.compare(user.email, Qt::CaseInsensitive) == 0;
}

AuthClient::AuthClient(QUrl base, QNetworkAccessManager *client, std::chrono::milliseconds timeout)
    : m_base(std::move(base)), m_client(client), m_timeout(timeout) {}

QCoro::Task<AuthClient::Reply> AuthClient::exchange(QByteArray method, QString path,
                                                    QList<std::pair<QByteArray, QByteArray>> headers,
                                                    std::optional<QByteArray> body) {
  QUrl url = m_base;
  // The two parts are simply joined, so the base path must end in a slash: "/" and "account" give
  // "/account". The base path is fetched encoded because StrictMode expects encoded input.
  url.setPath(m_base.path(QUrl::FullyEncoded) + path, QUrl::StrictMode);
  QNetworkRequest request(url);
  // A redirect comes back as a 3xx answer and is not followed, so the bearer token goes to no
  // other address. settle then reports it as an AuthError.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  for (const auto &[name, value] : headers) request.setRawHeader(name, value);
  QNetworkReply *reply = body ? m_client->sendCustomRequest(request, method, *body)
                              : m_client->sendCustomRequest(request, method);
  // Turns null if the reply is deleted during the wait, for instance together with its manager.
  // The raw pointer must not be used after that.
  QPointer<QNetworkReply> guard(reply);
  QTimer timer;
  timer.setSingleShot(true);
  bool timedOut = false;
  // With the reply as context, the connection ends when the reply does. The abort makes the reply
  // emit finished, which resumes the wait below.
  QObject::connect(&timer, &QTimer::timeout, reply, [&timedOut, reply] {
    timedOut = true;
    reply->abort();
  });
  timer.start(m_timeout);
  // A reply that has already finished would not emit the signal again, and the wait would never
  // end.
  if (!reply->isFinished()) co_await qCoro(reply, &QNetworkReply::finished);
  timer.stop();
  Reply out;
  if (!guard) co_return out;
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // Tested first, since an aborted reply may already have received a status line. After that, a
  // valid status means that some HTTP answer came, even a 500; without one, out stays failed.
  if (timedOut) {
    out.end = Reply::End::timedOut;
  } else if (status.isValid()) {
    out.end = Reply::End::answered;
    out.status = status.toInt();
    out.body = reply->readAll();
  }
  // Deleted through the event loop, because this code may be running inside the reply's own
  // finished signal.
  reply->deleteLater();
  co_return out;
}

QCoro::Task<AuthClient::Posted> AuthClient::postJson(QString path, json::Object body, std::optional<QString> token) {
  const Reply reply = co_await exchange("POST", path, jsonHeaders(token), json::encodeUtf8(body));
  co_return settle(reply);
}

AuthClient::Posted AuthClient::settle(const Reply &reply) {
  Posted out;
  if (reply.end == Reply::End::timedOut) {
    out.failure = AuthFailure{kTooLong};
  } else if (reply.end == Reply::End::failed) {
    out.failure = AuthFailure{kUnreachable};
  } else {
    // Filled for refusals too, as authErrorFrom takes the code and message from it. A 502 then
    // becomes an AuthFailure, while a 400 or a 302 becomes an AuthError.
    out.reply = replyObject(reply.body);
    if (reply.status >= 500) {
      out.failure = AuthFailure{kServerProblem};
    } else if (reply.status < 200 || reply.status > 299) {
      out.failure = authErrorFrom(reply.status, out.reply);
    }
  }
  return out;
}

QCoro::Task<AuthResult> AuthClient::signIn(QString path, json::Object body, QString email) {
  const Posted posted = co_await postJson(std::move(path), std::move(body));
  if (posted.failure) co_return *posted.failure;
  const std::optional<SessionUser> user = SessionUser::fromJson(posted.reply.value(u"user"));
  // A success without a readable user still counts as a refusal. It has no status or code, so
  // passwordProblemFromResult maps it to refused.
  if (!user) co_return AuthError{kNoAccount, std::nullopt, std::nullopt};
  const json::Value token = posted.reply.value(u"token");
  // A token that is missing, empty or not a string means that the credentials were right but no
  // session was opened.
  if (token.isString() && !token.stringView().isEmpty()) co_return SignedIn{token.toString(), *user};
  co_return ConfirmEmail{email};
}

QCoro::Task<AuthResult> AuthClient::signInWithPassword(QString email, QString password) {
  json::Object body{{u"email"_s, email}, {u"password"_s, password}};
  AuthResult result = co_await signIn(u"api/auth/sign-in/email"_s, std::move(body), email);
  co_return result;
}

QCoro::Task<AuthResult> AuthClient::signInWithCode(QString code, QString email) {
  json::Object body{{u"email"_s, email}, {u"otp"_s, code}};
  AuthResult result = co_await signIn(u"api/auth/sign-in/email-otp"_s, std::move(body), email);
  co_return result;
}

QCoro::Task<AuthResult> AuthClient::sendSignInCode(QString email) {
  json::Object body{{u"email"_s, email}, {u"type"_s, u"sign-in"_s}};
  const Posted posted = co_await postJson(u"api/auth/email-otp/send-verification-otp"_s, std::move(body));
  if (posted.failure) co_return *posted.failure;
  // Repeats the address that was asked for; the content of the reply is not read.
  co_return CodeSent{email};
}

QCoro::Task<AuthResult> AuthClient::requestPasswordReset(QString email) {
  json::Object body{{u"email"_s, email}};
  const Posted posted = co_await postJson(u"api/auth/email-otp/request-password-reset"_s, std::move(body));
  if (posted.failure) co_return *posted.failure;
  co_return CodeSent{email};
}

QCoro::Task<AuthResult> AuthClient::resetPassword(QString code, QString email, QString password,
                                                  std::optional<QString> token) {
  json::Object body{{u"email"_s, email}, {u"otp"_s, code}, {u"password"_s, password}};
  // The token is present when a signed-in user changes the password and absent for a reset before
  // sign-in.
  const Posted posted = co_await postJson(u"api/auth/email-otp/reset-password"_s, std::move(body), token);
  if (posted.failure) co_return *posted.failure;
  co_return AuthDone{};
}

// Rejected is kept for two clear answers: a 401 that isRejection accepts, and a 200 whose body is
// JSON null. A timeout, a 500 or a malformed user gives SessionUnknown, which lets the caller keep
// the session it has.
QCoro::Task<SessionCheck> AuthClient::getSession(QString token) {
  const Reply reply =
      co_await exchange("GET", u"api/auth/get-session"_s, bearerHeaders(token), std::nullopt);
  if (reply.end != Reply::End::answered) co_return SessionUnknown{};
  if (isRejection(reply.status, reply.body)) co_return SessionRejected{};
  if (reply.status != 200) co_return SessionUnknown{};
  json::Value value;
  try {
    value = json::parseUtf8(reply.body);
  } catch (const json::ParseError &) {
    co_return SessionUnknown{};
  }
  if (value.isNull()) co_return SessionRejected{};
  if (!value.isObject()) co_return SessionUnknown{};
  std::optional<SessionUser> user = SessionUser::fromJson(value[u"user"]);
  if (!user) co_return SessionUnknown{};
  co_return SessionValid{std::move(*user)};
}

QCoro::Task<void> AuthClient::signOut(QString token) {
  // The outcome is dropped, so being offline does not turn signing out into an error.
  co_await exchange("POST", u"api/auth/sign-out"_s, bearerHeaders(token), std::nullopt);
}

QCoro::Task<RevokeOthers> AuthClient::revokeOtherSessions(QString token) {
  const Reply reply = co_await exchange("POST", u"api/auth/revoke-other-sessions"_s, bearerHeaders(token, true),
                                        QByteArrayLiteral("{}"));
  if (reply.end != Reply::End::answered) co_return RevokeOthers::failed;
  if (reply.status == 200) co_return RevokeOthers::done;
  if (isRejection(reply.status, reply.body)) co_return RevokeOthers::sessionEnded;
  co_return RevokeOthers::failed;
}

QCoro::Task<std::optional<bool>> AuthClient::listAccounts(QString token) {
  const Reply reply =
      co_await exchange("GET", u"api/auth/list-accounts"_s, bearerHeaders(token, false, true), std::nullopt);
  if (reply.end != Reply::End::answered || reply.status != 200) co_return std::nullopt;
  json::Value value;
  try {
    value = json::parseUtf8(reply.body);
  } catch (const json::ParseError &) {
    co_return std::nullopt;
  }
  if (!value.isArray()) co_return std::nullopt;
  // One credential entry is enough for true. An empty array is a known answer, false, and differs
  // from the nothing returned for an unreadable reply.
  for (const json::Value &entry : value.toArray())
    if (entry.isObject() && entry[u"providerId"].stringView() == u"credential") co_return true;
  co_return false;
}

QCoro::Task<AuthResult> AuthClient::updateProfile(std::optional<QString> image, QString name, bool photoChanged,
                                                  QString token) {
  json::Object body{{u"name"_s, name}};
  // An unchanged photo is left out of the body, even if image holds a value. A changed photo with
  // no image is sent as null.
  if (photoChanged) body.insert(u"image"_s, image ? json::Value(*image) : json::Value(nullptr));
  // Goes to exchange directly because postJson can only send POST.
  const Reply reply = co_await exchange("PATCH", u"account"_s, jsonHeaders(token), json::encodeUtf8(body));
  const Posted posted = settle(reply);
  if (posted.failure) co_return *posted.failure;
  std::optional<SessionUser> user = SessionUser::fromJson(posted.reply.value(u"user"));
  if (!user) co_return AuthError{kNoAccount, std::nullopt, std::nullopt};
  co_return ProfileSaved{std::move(*user)};
}

}  // namespace tuvo
