#pragma once

// The account service's client: sign-in by password or e-mailed code, codes and password
// resets, the session check, sign-out, signing out other devices, the sign-in methods and
// the profile. Every outcome, a network failure included, comes back as a value.
#include "account/session/session_user.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>
#include <utility>
#include <variant>

class QNetworkAccessManager;

namespace tuvo {

// The service did not answer, or failed on its side.
struct AuthFailure {
  QString message;
};
// The service refused the request.
struct AuthError {
  QString message;
  std::optional<int> status;
  std::optional<QString> code;
};
struct ProfileSaved {
  SessionUser user;
};
struct AuthDone {};
struct CodeSent {
  QString email;
};
// Right credentials, but the address must be confirmed before a session is given.
struct ConfirmEmail {
  QString email;
};
struct SignedIn {
  QString token;
  SessionUser user;
};
using AuthResult = std::variant<AuthFailure, AuthError, ProfileSaved, AuthDone, CodeSent, ConfirmEmail, SignedIn>;

struct SessionValid {
  SessionUser user;
};
struct SessionRejected {};
struct SessionUnknown {};
using SessionCheck = std::variant<SessionValid, SessionRejected, SessionUnknown>;

enum class PasswordProblem { offline, tooSoon, wrongCode, codeExpired, tooManyTries, tooShort, tooLong, refused };
[[nodiscard]] QString passwordProblemMessage(PasswordProblem problem);
[[nodiscard]] std::optional<PasswordProblem> passwordProblemFromResult(const AuthResult &result);

enum class RevokeOthers { done, failed, sessionEnded };

// True when the trimmed name is empty or is the e-mail address in any case.
[[nodiscard]] bool needsProfile(const SessionUser &user);

class AuthClient {
public:
  // `base` is the service's base address, ending in "/".
  AuthClient(QUrl base, QNetworkAccessManager *client, std::chrono::milliseconds timeout = std::chrono::seconds(30));

  QCoro::Task<AuthResult> signInWithPassword(QString email, QString password);
  QCoro::Task<AuthResult> signInWithCode(QString code, QString email);
  QCoro::Task<AuthResult> sendSignInCode(QString email);
  QCoro::Task<AuthResult> requestPasswordReset(QString email);
  QCoro::Task<AuthResult> resetPassword(QString code, QString email, QString password,
                                        std::optional<QString> token = std::nullopt);
  QCoro::Task<SessionCheck> getSession(QString token);
  QCoro::Task<void> signOut(QString token);
  QCoro::Task<RevokeOthers> revokeOtherSessions(QString token);
  // True when the account has a password, false when not, nothing when unknown.
  QCoro::Task<std::optional<bool>> listAccounts(QString token);
  QCoro::Task<AuthResult> updateProfile(std::optional<QString> image, QString name, bool photoChanged, QString token);

  struct Reply;

private:
  QCoro::Task<Reply> exchange(QByteArray method, QString path, QList<std::pair<QByteArray, QByteArray>> headers,
                              std::optional<QByteArray> body);
  // The reply object of a 2xx answer, or the failure that ends the call.
  struct Posted {
    std::optional<AuthResult> failure;
    json::Object reply;
  };
  QCoro::Task<Posted> postJson(QString path, json::Object body, std::optional<QString> token = std::nullopt);
  static Posted settle(const Reply &reply);
  QCoro::Task<AuthResult> signIn(QString path, json::Object body, QString email);

  QUrl m_base;
  QNetworkAccessManager *m_client;
  std::chrono::milliseconds m_timeout;
};

}  // namespace tuvo
