#include "testing/stand_in/service.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QUuid>
#include <QWebSocket>

namespace tuvo::standin {

namespace {

// The lowest protocol accepted; syncCaller() lets higher numbers through.
constexpr int kProtocol = 7;

QString newId() {
  return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

}  // namespace

HttpResponse jsonReply(const json::Value &value, int status) {
  HttpResponse r;
  r.status = status;
  r.body = json::encodeUtf8(value);
  return r;
}

HttpResponse errorReply(int status, const QString &code) {
  return jsonReply(json::Object{{u"error"_qs, code}}, status);
}

// Puts the code under "code" beside a readable message, where errorReply() uses "error"; clients
// must look for the right one.
HttpResponse authErrorReply(int status, const QString &code, const QString &message) {
  return jsonReply(json::Object{{u"code"_qs, code}, {u"message"_qs, message}}, status);
}

// Gives nothing both for broken JSON and for valid JSON of another kind, such as "[1]", so callers
// need one check only.
std::optional<json::Object> bodyObject(const HttpRequest &request) {
  try {
    const json::Value v = json::parseUtf8(request.body);
    if (v.isObject()) return v.toObject();
  } catch (const json::ParseError &) {
  }
  return std::nullopt;
}

QString randomToken(int bytes) {
  QByteArray raw(bytes, '\0');
  QRandomGenerator::system()->generate(raw.begin(), raw.end());
  // The URL-safe alphabet without padding fits headers and paths as it is. 16 bytes become 22
  // characters.
  return QString::fromLatin1(raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString randomDigits(int count) {
  QString out;
  // Digits are drawn one by one into text, so leading zeros survive: "004217" keeps its six
  // characters.
  for (int i = 0; i < count; ++i) out += QChar(u'0' + QRandomGenerator::system()->bounded(10));
  return out;
}

QDateTime parseTime(const json::Value &value) {
  // A wrong type, an overlong text and an unreadable time all give an invalid QDateTime, which
  // callers must test for. A valid one is turned to UTC: "2024-05-01T10:00:00+02:00" becomes
  // 08:00. Without an offset the text is read as local time.
  if (!value.isString() || value.stringView().size() > 64) return {};
  QDateTime t = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
  return t.isValid() ? t.toUTC() : QDateTime{};
}

QString isoTime(const QDateTime &time) {
  return time.toUTC().toString(Qt::ISODateWithMs);
}

Service::Service(QObject *parent) : QObject(parent) {}

void Service::mail(const QString &email, const QString &code) {
  // Only the latest code for an address is kept. It is stored before the callback runs, so the
  // callback already finds it.
  m_mailbox.insert(email, code);
  if (m_codeMailed) m_codeMailed(email, code);
}

Service::~Service() {
  for (const Socket &s : std::as_const(m_sockets)) {
    // Aborting makes the socket emit its signals; cutting them from this object first keeps
    // handlers from running on a service that is being destroyed.
    s.ws->disconnect(this);
    s.ws->abort();
    s.ws->deleteLater();
  }
}

QDateTime Service::now() const {
  // The offset moves all the times taken from here, so expiry can be tested without waiting. Code
  // that reads the system clock directly would not follow it.
  return QDateTime::currentDateTimeUtc().addMSecs(m_clockOffset.count());
}

QString Service::isoNow() const {
  return isoTime(now());
}

// Asked when only the head is known, so it may use the method, path and headers but not the body.
qint64 Service::bodyLimit(const HttpRequest &request) const {
  if (request.path.startsWith(u"storage/") || request.path == u"speech/transcribe") return m_limits.maxAttachmentBytes;
  return m_limits.maxJsonBytes;
}

HttpResponse Service::handle(const HttpRequest &request) {
  HttpResponse response;
  std::optional<HttpResponse> failure = injected(request);
  // A failure with a status replaces the route entirely, so the request changes nothing in the
  // stored state. With status 0 the route does its work and only the delivery is altered, as when
  // a change is saved but its answer comes late or never.
  if (failure && failure->status != 0) {
    response = *failure;
  } else {
    response = route(request);
    if (failure) {
      response.delayMs = failure->delayMs;
      response.stall = failure->stall;
      response.pieces = failure->pieces;
      response.pieceDelayMs = failure->pieceDelayMs;
      response.stallAfterPiece = failure->stallAfterPiece;
      // Replaces the route's own headers; it does not add to them.
      response.headers = failure->headers;
    }
  }
  // Answers come as a stream: every reply body of the AI endpoint is chunked in timed pieces.
  if (request.path == u"ai/answer") {
    response.chunked = true;
    // Pieces set by an injected failure are kept; the general pacing applies only where none were
    // given.
    if (response.pieces <= 0) {
      response.pieces = m_answerPieces;
      response.pieceDelayMs = m_answerPieceDelayMs;
    }
  }
  // Adds to an injected delay: 200 ms there and 50 ms here make 250. A stalled answer never goes
  // out, so it needs none.
  if (!response.stall) response.delayMs += m_answerDelayMs;
  // Logged once the answer is settled, so the entry has its final status, but before the delay has
  // passed or anything is sent.
  m_log.append({request.method, request.path, request.query.toString(QUrl::FullyEncoded), response.status,
                request.header("x-veverized-device"), request.headerList, request.body});
  return response;
}

std::optional<HttpResponse> Service::injected(const HttpRequest &request) {
  for (qsizetype i = 0; i < m_failures.size(); ++i) {
    Failure &f = m_failures[i];
    // The first match in the list wins, so a second failure for the same path waits until the
    // first is used up. An empty method matches any.
    if (f.path != request.path || (!f.method.isEmpty() && f.method != request.method)) continue;
    HttpResponse r;
    r.status = f.status;
    r.body = json::encodeUtf8(f.body.isEmpty() ? json::Object{{u"error"_qs, u"injected"_qs}} : f.body);
    r.delayMs = f.delayMs;
    r.stall = f.stall;
    r.pieces = f.pieces;
    r.pieceDelayMs = f.pieceDelayMs;
    r.stallAfterPiece = f.stallAfterPiece;
    r.headers = f.headers;
    // The later line wins: emptyBody beats rawBody, which beats the JSON body or its default.
    if (!f.rawBody.isEmpty()) r.body = f.rawBody;
    if (f.emptyBody) r.body.clear();
    // A count of 2 serves two requests and is then removed; a count of 0 from the start stays for
    // good. Removal ends the life of f, so the reply must be filled in before.
    if (f.count > 0 && --f.count == 0) m_failures.removeAt(i);
    return r;
  }
  return std::nullopt;
}

// Gives null for a missing or unknown token, and also when the session outlived its account. The
// pointer leads into m_accounts and must not be used after that account is removed.
Account *Service::sessionAccount(const HttpRequest &request, QString *token) {
  const QByteArray auth = request.header("authorization");
  if (!auth.startsWith("Bearer ")) return nullptr;
  const QString t = QString::fromUtf8(auth.mid(7)).trimmed();
  const auto it = m_sessions.constFind(t);
  if (it == m_sessions.constEnd()) return nullptr;
  auto acc = m_accounts.find(it.value());
  if (acc == m_accounts.end()) return nullptr;
  if (token) *token = t;
  return &acc.value();
}

// Returns the refusal, or nothing when the caller may go on. The checks run in a fixed order:
// session (401), protocol (426), device (400), then key generation (400 or 409).
std::optional<HttpResponse> Service::syncCaller(const HttpRequest &request, Caller *caller, bool checkGeneration) {
  caller->account = sessionAccount(request, &caller->token);
  if (!caller->account)
    return jsonReply(json::Object{{u"code"_qs, u"UNAUTHORIZED"_qs}, {u"error"_qs, u"unauthorized"_qs}}, 401);
  bool ok = false;
  const int protocol = request.header("x-veverized-protocol").toInt(&ok);
  if (!ok || protocol < kProtocol) return errorReply(426, u"upgrade-required"_qs);
  const QByteArray device = request.header("x-veverized-device");
  if (device.isEmpty() || device.size() > 64) return errorReply(400, u"bad device"_qs);
  caller->device = QString::fromUtf8(device);
  // Creates the device on its first request. This comes before the generation check, so a device
  // with outdated keys is still listed and its last contact noted.
  Device &d = caller->account->devices[caller->device];
  d.lastSeenAt = now();
  d.protocol = protocol;
  if (checkGeneration) {
    const qint64 generation = request.header("x-veverized-key-generation").toLongLong(&ok);
    if (!ok) return errorReply(400, u"bad key generation"_qs);
    const Account &a = *caller->account;
    // Only an older generation is refused: with the account at 3, a device at 2 gets 409 and the
    // number 3, while 3 or 4 passes.
    if (generation < a.generation) {
      json::Value reset = a.changes.value(u"reset");
      // Without a recorded reset the reply still has the same shape, with the present time and no
      // device.
      if (!reset.isObject()) reset = json::Object{{u"at"_qs, isoNow()}, {u"device"_qs, nullptr}};
      return jsonReply(
          json::Object{{u"error"_qs, u"keys-changed"_qs}, {u"generation"_qs, a.generation}, {u"reset"_qs, reset}}, 409);
    }
  }
  return std::nullopt;
}

HttpResponse Service::route(const HttpRequest &request) {
  const QStringList parts = request.path.split(u'/');
  // Refuses "a//b", a trailing slash and the empty path. The lines below rely on it: parts[0]
  // exists and is not empty.
  if (parts.contains(QString())) return errorReply(404, u"not found"_qs);
  // From here to the account PATCH, requests skip both the old-server switch and syncCaller().
  // They work in old-server mode too, and each route has to find its own account.
  if (parts.size() >= 2 && parts[0] == u"api" && parts[1] == u"auth") return authRoute(request, parts);
  if (parts[0] == u"storage") return storageRoute(request, parts);
  if (parts[0] == u"speech") return speechRoute(request, parts);
  if (request.path == u"ai/answer") return aiRoute(request);
  if (parts[0] == u"account" && parts.size() == 1 && request.method == "PATCH") {
    // Left blank on purpose of the call: no account or device has been looked up for this request.
    Caller caller;
    return accountRoute(request, caller);
  }
  switch (m_oldServer) {
    case OldServer::NotFound:
      return HttpResponse{404, {}, {}, 0, false};
    case OldServer::UpgradeRequired:
      return errorReply(426, u"upgrade-required"_qs);
    case OldServer::None:
      break;
  }
  Caller caller;
  // Keys and account requests are let through with an outdated generation, so a device that gets
  // 409 elsewhere can still reach them.
  const bool keysOrAccount = parts[0] == u"keys" || parts[0] == u"account";
  if (auto refusal = syncCaller(request, &caller, !keysOrAccount)) return *refusal;
  if (parts[0] == u"keys") return keysRoute(request, parts, caller);
  if (parts[0] == u"account" && parts.size() == 1) return accountRoute(request, caller);
  if (request.path == u"sync/ops") return syncOpsRoute(request, caller);
  if (request.path == u"tasks") return tasksRoute(request, caller);
  if (parts[0] == u"attachments") return attachmentsRoute(request, parts, caller);
  static const QStringList sharing{u"spaces"_qs, u"invites"_qs, u"links"_qs, u"blocks"_qs, u"reports"_qs, u"terms"_qs};
  if (sharing.contains(parts[0])) return spacesRoute(request, parts, caller);
  return errorReply(404, u"not found"_qs);
}

Account &Service::newAccount(const QString &email) {
  Account a;
  a.id = newId();
  a.email = email;
  const QString id = a.id;
  m_accounts.insert(id, a);
  // Returns the stored copy, not the local one; later changes, as in createAccount(), must go
  // through this reference to last.
  return m_accounts[id];
}

QString Service::newSession(const Account &account) {
  const QString token = randomToken();
  // Keyed by token, so an account can have several sessions at once and a new one doesn't end the
  // others.
  m_sessions.insert(token, account.id);
  return token;
}

// Makes the space on first need and returns the same one afterwards. If the recorded id no longer
// leads to a space, a new one takes its place and the account is pointed at it.
Space &Service::ensurePersonalSpace(Account &account) {
  if (!account.personalSpaceId.isEmpty() && m_spaces.contains(account.personalSpaceId))
    return m_spaces[account.personalSpaceId];
  Space s;
  s.id = newId();
  s.kind = u"personal"_qs;
  s.ownerId = account.id;
  s.createdAt = now();
  s.members.append({account.id, u"owner"_qs, now(), json::Value()});
  account.personalSpaceId = s.id;
  m_spaces.insert(s.id, s);
  return m_spaces[s.id];
}

QString Service::createAccount(const QString &email, const QString &password, bool verified, const QString &name) {
  // Trimmed and in lower case, the form userId() compares with; newAccount() itself stores the
  // address as given.
  Account &a = newAccount(email.trimmed().toLower());
  a.emailVerified = verified;
  a.name = name;
  // An empty password leaves salt and hash empty, for an account without a password.
  if (!password.isEmpty()) {
    a.passwordSalt = randomToken(16).toLatin1();
    // The salt goes in front as its 22 characters of text, not as raw bytes; a check must join
    // them the same way.
    a.passwordHash = QCryptographicHash::hash(a.passwordSalt + password.toUtf8(), QCryptographicHash::Sha256);
  }
  return a.id;
}

QString Service::userId(const QString &email) const {
  for (const Account &a : m_accounts)
    if (a.email == email.trimmed().toLower()) return a.id;
  return {};
}

QString Service::personalSpaceId(const QString &id) const {
  const auto it = m_accounts.constFind(id);
  // Empty for an unknown id, but also for an account for which ensurePersonalSpace() hasn't run
  // yet.
  return it == m_accounts.constEnd() ? QString() : it->personalSpaceId;
}

const Space *Service::space(const QString &id) const {
  // Looks up without operator[], which would add an empty space for an unknown id.
  const auto it = m_spaces.constFind(id);
  return it == m_spaces.constEnd() ? nullptr : &it.value();
}

const Account *Service::account(const QString &id) const {
  const auto it = m_accounts.constFind(id);
  return it == m_accounts.constEnd() ? nullptr : &it.value();
}

// Picks the fields one by one, so the password salt and hash and the device list stay out of
// replies; a new Account field is not sent until it is added here.
json::Object Service::userJson(const Account &a) const {
  return json::Object{{u"id"_qs, a.id},
                      {u"email"_qs, a.email},
                      {u"emailVerified"_qs, a.emailVerified},
                      {u"name"_qs, a.name},
                      {u"image"_qs, a.image}};
}

}  // namespace tuvo::standin
