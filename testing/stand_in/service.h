#pragma once

// The stand-in service's logic: accounts, sessions, keys, spaces, op logs, records,
// attachments and the sync sockets, plus the hooks tests use to look inside and to break it.
#include "testing/stand_in/http_connection.h"
#include "testing/stand_in/service_state.h"

#include <algorithm>

#include <QObject>
#include <QSet>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class QWebSocket;

namespace tuvo::standin {

struct Failure {
  QString path;       // request path without the leading slash and the query
  QByteArray method;  // empty: any method
  int status = 500;
  json::Object body;   // reply body; empty gives {"error": "injected"}
  int delayMs = 0;     // answer this late (with the status, or normally when status is 0)
  bool stall = false;  // never answer
  int count = 1;       // how many requests it hits; negative: all
  int pieces = 0;      // the body in pieces (see HttpResponse)
  int pieceDelayMs = 0;
  int stallAfterPiece = -1;
  QByteArray rawBody;  // sent as it is instead of `body` when not empty
  bool emptyBody = false;
  QList<std::pair<QByteArray, QByteArray>> headers{};  // added to the reply's head
};

// What "ai/answer" was asked: the decoded body of one request.
struct AiQuestion {
  QString question;
  json::Array notes;
  json::Array history;
};

struct LoggedRequest {
  QByteArray method;
  QString path;
  QString query;
  int status = 0;
  QByteArray device;
  QList<std::pair<QByteArray, QByteArray>> headers;  // as sent, in order
  QByteArray body;

  // The first header of that lower-case name; empty when there is none.
  [[nodiscard]] QByteArray header(const QByteArray &name) const {
    for (const auto &[key, value] : headers) {
      if (key == name) return value;
    }
    return {};
  }
};

enum class OldServer { None, NotFound, UpgradeRequired };

struct ServiceLimits {
  qint64 maxJsonBytes = 8 * 1024 * 1024;
  qint64 maxAttachmentBytes = 50 * 1024 * 1024;
  qint64 attachmentQuotaBytes = 1024LL * 1024 * 1024;
  int maxRecords = 100000;
  int pageSize = 500;
  int maxPageSize = 1000;
  int maxSocketFrameBytes = 8 * 1024 * 1024;
  std::chrono::seconds codeResendAfter{30};
};

class Service : public QObject {
  Q_OBJECT
public:
  explicit Service(QObject *parent = nullptr);
  ~Service() override;

  void setBaseUrl(const QUrl &base) { m_base = base; }
  [[nodiscard]] HttpResponse handle(const HttpRequest &request);
  [[nodiscard]] qint64 bodyLimit(const HttpRequest &request) const;
  // Checks the upgrade request of "sync/ws"; on success remembers who the peer port is.
  bool checkUpgrade(const HttpRequest &request, quint16 peerPort, HttpResponse *refusal);
  void adoptSocket(QWebSocket *socket);

  // Test hooks.
  ServiceLimits &limits() { return m_limits; }
  [[nodiscard]] QString latestCode(const QString &email) const { return m_mailbox.value(email.toLower()); }
  // Told of every code the service mails: the program prints them so a person can sign in.
  void setCodeMailed(std::function<void(const QString &email, const QString &code)> told) {
    m_codeMailed = std::move(told);
  }
  QString createAccount(const QString &email, const QString &password, bool verified = true, const QString &name = {});
  [[nodiscard]] QString userId(const QString &email) const;
  [[nodiscard]] QString personalSpaceId(const QString &userId) const;
  [[nodiscard]] const Space *space(const QString &id) const;
  [[nodiscard]] const Account *account(const QString &userId) const;
  [[nodiscard]] const Attachment *attachment(const QString &id) const {
    const auto it = m_attachments.constFind(id);
    return it == m_attachments.constEnd() ? nullptr : &it.value();
  }
  void injectFailure(const Failure &failure) { m_failures.append(failure); }
  // "speech/transcribe": the texts of the default reply's segments, or a whole reply.
  void setTranscribeTexts(const QStringList &texts) { m_transcribeTexts = texts; }
  void setTranscribeReply(std::optional<json::Object> reply) { m_transcribeReply = std::move(reply); }
  // "speech/summarize": a whole reply instead of the default title and points.
  void setSummaryReply(std::optional<json::Object> reply) { m_summaryReply = std::move(reply); }
  // "speech/transcribe" answers 403 "speech-consent-required" until the account agreed to
  // the current consent version.
  void setSpeechConsentRequired(bool required) { m_speechConsentRequired = required; }
  [[nodiscard]] qint64 speechConsentVersion(const QString &userId) const { return m_speechConsent.value(userId); }
  // The speech requests that reached the handler, headers and body as sent.
  [[nodiscard]] const QList<LoggedRequest> &speechRequests() const { return m_speechRequests; }
  // "ai/answer": the requests that reached the handler, as sent, and the script of its
  // answers. Without a script a translation prompt gets its part back line by line with
  // " (translated)" after each line, and any other question "The stand-in read N notes.".
  [[nodiscard]] const QList<LoggedRequest> &aiRequests() const { return m_aiRequests; }
  void setAnswerScript(std::function<QString(const AiQuestion &)> script) { m_answerScript = std::move(script); }
  // One answer a request, in order, ahead of the script; past the last the script answers.
  void queueAnswers(const QStringList &answers) { m_answerQueue += answers; }
  // Every "ai/answer" reply body goes out chunked in this many pieces, this far apart.
  void setAnswerPieces(int pieces, int pieceDelayMs) {
    m_answerPieces = pieces;
    m_answerPieceDelayMs = pieceDelayMs;
  }
  void clearFailures() { m_failures.clear(); }
  // Every answer this much later (added to an injected delay); 0: at once.
  void setAnswerDelay(int ms) { m_answerDelayMs = std::max(0, ms); }
  [[nodiscard]] const QList<LoggedRequest> &requestLog() const { return m_log; }
  void clearRequestLog() { m_log.clear(); }
  void advanceClock(std::chrono::milliseconds by) { m_clockOffset += by; }
  [[nodiscard]] QDateTime now() const;
  void setOldServer(OldServer mode) { m_oldServer = mode; }
  void setEchoToPusher(bool echo) { m_echo = echo; }
  // The notes' items are handed to no device, by pull or socket, until released, as if still
  // on their way; the cursors handed out meanwhile stay below the first of them, so that a
  // device gets them once they come.
  void holdNotes(const QStringList &noteIds) {
    for (const QString &id : noteIds) m_heldNotes.insert(id);
  }
  void releaseNotes(const QStringList &noteIds) {
    for (const QString &id : noteIds) m_heldNotes.remove(id);
  }
  // Sharing actions answer "sharing-terms-required" until the account accepts the terms.
  void setTermsRequired(bool required) { m_termsRequired = required; }
  void dropSockets();
  // Frames as they are, to every open socket (for clients' malformed-frame tests).
  void sendRawToSockets(const QString &text);
  void sendBinaryToSockets(const QByteArray &bytes);
  [[nodiscard]] int socketCount() const { return static_cast<int>(m_sockets.size()); }

private:
  void mail(const QString &email, const QString &code);
  struct Caller {
    Account *account = nullptr;
    QString token;
    QString device;
  };
  struct Socket {
    QWebSocket *ws = nullptr;
    QString userId;
    QString device;
    QSet<QString> spaces;
  };

  HttpResponse route(const HttpRequest &request);
  std::optional<HttpResponse> injected(const HttpRequest &request);
  Account *sessionAccount(const HttpRequest &request, QString *token = nullptr);
  // The common checks of the sync server: session, protocol, device, key generation.
  std::optional<HttpResponse> syncCaller(const HttpRequest &request, Caller *caller, bool checkGeneration);
  QString isoNow() const;
  Account &newAccount(const QString &email);
  QString newSession(const Account &account);
  Space &ensurePersonalSpace(Account &account);

  // Handlers, one file per area.
  HttpResponse authRoute(const HttpRequest &request, const QStringList &parts);
  HttpResponse keysRoute(const HttpRequest &request, const QStringList &parts, Caller &caller);
  HttpResponse accountRoute(const HttpRequest &request, Caller &caller);
  HttpResponse syncOpsRoute(const HttpRequest &request, Caller &caller);
  HttpResponse tasksRoute(const HttpRequest &request, Caller &caller);
  HttpResponse attachmentsRoute(const HttpRequest &request, const QStringList &parts, Caller &caller);
  HttpResponse storageRoute(const HttpRequest &request, const QStringList &parts);
  HttpResponse spacesRoute(const HttpRequest &request, const QStringList &parts, Caller &caller);
  HttpResponse spaceRoute(const HttpRequest &request, const QStringList &parts, Caller &caller);
  HttpResponse invitesRoute(const HttpRequest &request, const QStringList &parts, Caller &caller);
  HttpResponse linksRoute(const HttpRequest &request, const QStringList &parts, Caller &caller);
  HttpResponse speechRoute(const HttpRequest &request, const QStringList &parts);
  HttpResponse aiRoute(const HttpRequest &request);
  HttpResponse personalRoute(const HttpRequest &request, const QStringList &parts, Caller &caller);
  json::Object linkJson(const ShareLinkState &link) const;
  void removeNotes(Space &space, const QStringList &noteIds, const Caller &caller);
  void notifyMembers(const Space &space, const QString &exceptUser);

  // Note sync shared by HTTP and the socket: the reply object or an error code and status.
  struct PushOutcome {
    json::Object reply;
    QString error;
    int status = 200;
    json::Object errorBody;
  };
  PushOutcome push(const Account &account, const QString &device, const json::Object &body);
  json::Object page(const QString &spaceId, const QList<json::Object> &items, qint64 after, int limit) const;
  json::Object spaceJson(const Space &space, const QString &forUser) const;
  json::Object userJson(const Account &account) const;
  json::Object bundleJson(const Account &account) const;

  // Socket side.
  void onSocketText(QWebSocket *ws, const QString &text);
  void subscribe(Socket &socket, const json::Object &spaces);
  void broadcastItems(const QString &spaceId, const QList<json::Object> &items, const QString &fromDevice);
  // The seq of the space's first item of a held note; 0 when none is held.
  [[nodiscard]] qint64 firstHeldSeq(const QList<json::Object> &items) const;
  void notifyAccount(const QString &userId, const QString &frame, const QString &exceptDevice);
  void sendFrame(QWebSocket *ws, const json::Object &frame);
  Socket *socketOf(QWebSocket *ws);

  QUrl m_base;
  ServiceLimits m_limits;
  QMap<QString, Account> m_accounts;         // by user id
  QMap<QString, QString> m_sessions;         // token → user id
  QMap<QString, PendingCode> m_signInCodes;  // by lower-case e-mail
  QMap<QString, PendingCode> m_resetCodes;
  QMap<QString, QString> m_mailbox;  // lower-case e-mail → latest code
  std::function<void(const QString &, const QString &)> m_codeMailed;
  QMap<QString, ProofToken> m_proofs;
  QMap<QString, Space> m_spaces;
  QMap<QString, Attachment> m_attachments;
  QList<Failure> m_failures;
  QStringList m_transcribeTexts{QStringLiteral("Hello there."), QStringLiteral("This is the stand-in.")};
  std::optional<json::Object> m_transcribeReply;
  std::optional<json::Object> m_summaryReply;
  bool m_speechConsentRequired = false;
  QMap<QString, qint64> m_speechConsent;  // user id → accepted version
  QList<LoggedRequest> m_speechRequests;
  QList<LoggedRequest> m_aiRequests;
  std::function<QString(const AiQuestion &)> m_answerScript;
  QStringList m_answerQueue;
  int m_answerPieces = 3;
  int m_answerPieceDelayMs = 15;
  int m_answerDelayMs = 0;
  QList<LoggedRequest> m_log;
  QList<Socket> m_sockets;
  QMap<quint16, Caller> m_pendingUpgrades;  // peer port → caller
  std::chrono::milliseconds m_clockOffset{0};
  OldServer m_oldServer = OldServer::None;
  bool m_echo = false;
  QSet<QString> m_heldNotes;
  bool m_termsRequired = false;
  QMap<QString, QDateTime> m_termsAccepted;          // user id → when
  QMap<QString, QMap<QString, QDateTime>> m_blocks;  // user id → blocked e-mail → since
  QMap<QString, int> m_reports;                      // user id → reports sent
};

// Helpers shared by the handler files.
HttpResponse jsonReply(const json::Value &value, int status = 200);
HttpResponse errorReply(int status, const QString &code);
// The account service's error shape: {"code", "message"}.
HttpResponse authErrorReply(int status, const QString &code, const QString &message);
std::optional<json::Object> bodyObject(const HttpRequest &request);
QString randomToken(int bytes = 24);
QString randomDigits(int count);
QDateTime parseTime(const json::Value &value);
QString isoTime(const QDateTime &time);

}  // namespace tuvo::standin
