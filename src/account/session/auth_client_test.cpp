/*
 * Runs the account client against a server started for each test, so requests and replies pass
 * through the real network stack. awaitTask turns each coroutine into a plain result that the test
 * can inspect. Some tests use the server's own accounts and codes, while others inject a fixed
 * reply or a stall for one path and check how it is mapped.
 */
#include "account/session/auth_client.h"

#include "core/json/json.h"
#include "testing/stand_in/stand_in_server.h"
#include "testing/voice/await_task.h"

#include <QNetworkAccessManager>
#include <QTcpServer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo {
namespace {

using tuvo::testing::awaitTask;

class AuthClientTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(server.listen());
    client = std::make_unique<AuthClient>(server.baseUrl(), &nam);
  }
  standin::Service &service() { return server.service(); }
  void inject(const QString &path, int status, const QByteArray &body) {
    standin::Failure failure;
    failure.path = path;
    failure.status = status;
    failure.rawBody = body;
    // Flags an empty body on its own, so that the 502 case with "" asks for a reply that has no
    // content.
    failure.emptyBody = body.isEmpty();
    service().injectFailure(failure);
  }
  QString signedInToken(const QString &email) {
    EXPECT_TRUE(std::holds_alternative<CodeSent>(awaitTask(auth().sendSignInCode(email))));
    const AuthResult result = awaitTask(auth().signInWithCode(service().latestCode(email), email));
    const SignedIn *in = std::get_if<SignedIn>(&result);
    return in ? in->token : QString();
  }

  // The order of these members matters: they are destroyed from the last to the first, so the
  // client goes before the network manager it points to, and the server goes last.
  standin::StandInServer server;
  QNetworkAccessManager nam;
  std::unique_ptr<AuthClient> client;
  AuthClient &auth() { return *client; }
};

TEST_F(AuthClientTest, CodeSignInAndTheSession) {
  const QString email = u"ann@example.org"_s;
  const AuthResult sent = awaitTask(auth().sendSignInCode(email));
  ASSERT_TRUE(std::holds_alternative<CodeSent>(sent));
  EXPECT_EQ(std::get<CodeSent>(sent).email, email);
  // Picks a guess that cannot be right by chance: 111111 if the real code happens to be 000000,
  // and 000000 otherwise.
  const AuthResult wrong = awaitTask(auth().signInWithCode(u"000000"_s == service().latestCode(email) ? u"111111"_s : u"000000"_s, email));
  ASSERT_TRUE(std::holds_alternative<AuthError>(wrong));
  EXPECT_EQ(std::get<AuthError>(wrong).code, u"INVALID_OTP"_s);
  EXPECT_EQ(passwordProblemFromResult(wrong), PasswordProblem::wrongCode);
  // The real code must still work after one wrong try.
  const AuthResult result = awaitTask(auth().signInWithCode(service().latestCode(email), email));
  ASSERT_TRUE(std::holds_alternative<SignedIn>(result));
  const SignedIn in = std::get<SignedIn>(result);
  EXPECT_EQ(in.user.email, email);
  EXPECT_TRUE(needsProfile(in.user));

  const SessionCheck check = awaitTask(auth().getSession(in.token));
  ASSERT_TRUE(std::holds_alternative<SessionValid>(check));
  EXPECT_EQ(std::get<SessionValid>(check).user.id, in.user.id);
  // A token the service does not know must give a rejection, not the unknown result of a network
  // failure.
  EXPECT_TRUE(std::holds_alternative<SessionRejected>(awaitTask(auth().getSession(u"nope"_s))));
  // An account made by code has no password, which is a definite false and not an empty optional.
  EXPECT_EQ(awaitTask(auth().listAccounts(in.token)), std::optional<bool>(false));
  EXPECT_EQ(awaitTask(auth().revokeOtherSessions(in.token)), RevokeOthers::done);
  EXPECT_EQ(awaitTask(auth().revokeOtherSessions(u"nope"_s)), RevokeOthers::sessionEnded);

  service().clearRequestLog();
  // An image is passed with photoChanged false, so the logged body must hold the name alone. The
  // name leaves the client with its spaces, and the trimmed one in the result comes from the
  // service.
  const AuthResult saved = awaitTask(auth().updateProfile(u"data:x"_s, u" Ann "_s, false, in.token));
  ASSERT_TRUE(std::holds_alternative<ProfileSaved>(saved));
  EXPECT_EQ(std::get<ProfileSaved>(saved).user.name, u"Ann"_s);
  EXPECT_EQ(service().requestLog().last().body, R"({"name":" Ann "})");
  awaitTask(auth().signOut(in.token));
  // signOut returns nothing, so asking for the session again is the way to see that it reached the
  // service.
  EXPECT_TRUE(std::holds_alternative<SessionRejected>(awaitTask(auth().getSession(in.token))));
}

TEST_F(AuthClientTest, PasswordSignIn) {
  service().createAccount(u"bo@example.org"_s, u"long enough"_s);
  // The last argument leaves this account's address unconfirmed, which leads to the ConfirmEmail
  // result below.
  service().createAccount(u"cy@example.org"_s, u"long enough"_s, false);
  const AuthResult in = awaitTask(auth().signInWithPassword(u"bo@example.org"_s, u"long enough"_s));
  ASSERT_TRUE(std::holds_alternative<SignedIn>(in));
  EXPECT_EQ(awaitTask(auth().listAccounts(std::get<SignedIn>(in).token)), std::optional<bool>(true));
  const AuthResult confirm = awaitTask(auth().signInWithPassword(u"cy@example.org"_s, u"long enough"_s));
  ASSERT_TRUE(std::holds_alternative<ConfirmEmail>(confirm));
  EXPECT_EQ(std::get<ConfirmEmail>(confirm).email, u"cy@example.org"_s);
  const AuthResult wrong = awaitTask(auth().signInWithPassword(u"bo@example.org"_s, u"wrong one"_s));
  ASSERT_TRUE(std::holds_alternative<AuthError>(wrong));
  // A 401 without VERIFIED in its code keeps the message the service sent.
  EXPECT_EQ(std::get<AuthError>(wrong).message, u"Invalid email or password."_s);
  EXPECT_EQ(std::get<AuthError>(wrong).status, 401);
}

TEST_F(AuthClientTest, RepliesMapToResults) {
  struct Case {
    const char *name;
    int status;
    QByteArray body;
    QString kind;  // the result's kind and message
    QString message;
    // What passwordProblemFromResult makes of the same result, even where the outcome has nothing
    // to do with a password step.
    std::optional<PasswordProblem> problem;
  };
  // The rows pin the order of the checks. A 403 or a code containing VERIFIED hides the service's
  // message, while a 429 decides the problem and still lets the message "slow" through. The 502 is
  // a failure rather than an error, and a 200 without a user is an error although the request
  // succeeded.
  const Case cases[] = {
      {"403 with own message", 403, R"({"message":"Nope"})", u"error"_s,
       u"Confirm your email address first. Check your inbox."_s, PasswordProblem::refused},
      {"code mentioning VERIFIED", 400, R"({"code":"EMAIL_NOT_VERIFIED_YET","message":"x"})", u"error"_s,
       u"Confirm your email address first. Check your inbox."_s, PasswordProblem::refused},
      {"no message", 400, R"({"code":"PASSWORD_TOO_SHORT"})", u"error"_s, u"That did not work. Check your details."_s,
       PasswordProblem::tooShort},
      {"429 beats the code", 429, R"({"code":"INVALID_OTP","message":"slow"})", u"error"_s, u"slow"_s,
       PasswordProblem::tooSoon},
      {"server failure", 502, "", u"failure"_s, u"VeveRized is having a problem. Try again shortly."_s,
       PasswordProblem::offline},
      {"not JSON", 400, "<html>", u"error"_s, u"That did not work. Check your details."_s, PasswordProblem::refused},
      {"success without user", 200, R"({"token":"t"})", u"error"_s, u"The server sent no account."_s,
       PasswordProblem::refused},
      {"empty token", 200, R"({"token":"","user":{"id":"u","email":"e@x.org","image":""}})", u"confirm"_s, {},
       PasswordProblem::offline},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    inject(u"api/auth/sign-in/email"_s, c.status, c.body);
    const AuthResult result = awaitTask(auth().signInWithPassword(u"e@x.org"_s, u"pw"_s));
    QString kind;
    QString message;
    if (const AuthError *e = std::get_if<AuthError>(&result)) {
      kind = u"error"_s;
      message = e->message;
    } else if (const AuthFailure *f = std::get_if<AuthFailure>(&result)) {
      kind = u"failure"_s;
      message = f->message;
    } else if (std::holds_alternative<ConfirmEmail>(result)) {
      // ConfirmEmail has no message of its own, so the text stays empty, as in the last row.
      kind = u"confirm"_s;
    }
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(passwordProblemFromResult(result), c.problem);
  }
}

TEST_F(AuthClientTest, SessionCheckOnlyRejectsOnProof) {
  struct Case {
    int status;
    QByteArray body;
    int expected;  // the SessionCheck index: valid, rejected, unknown
  };
  // A rejection needs a 401 whose body says so, or a 200 with null. The 500 row carries the right
  // code but the wrong status and so stays unknown, as does the user that has an id but no e-mail
  // address.
  const Case cases[] = {{401, "not json", 2},
                        {401, R"({"error":"unauthorized"})", 1},
                        {200, "null", 1},
                        {200, "[]", 2},
                        {200, R"({"user":{"id":"u"}})", 2},
                        {500, R"({"code":"UNAUTHORIZED"})", 2}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.body.constData());
    inject(u"api/auth/get-session"_s, c.status, c.body);
    // The index follows the order of the variant's types, so reordering SessionCheck would change
    // the expected numbers.
    EXPECT_EQ(int(awaitTask(auth().getSession(u"t"_s)).index()), c.expected);
  }
}

TEST_F(AuthClientTest, SlowAndUnreachableServices) {
  standin::Failure stall;
  stall.path = u"api/auth/email-otp/send-verification-otp"_s;
  stall.stall = true;
  service().injectFailure(stall);
  // Its 200 ms limit runs out while the server stalls, so the client's own timer ends the request
  // and the test stays short.
  AuthClient quick(server.baseUrl(), &nam, 200ms);
  const AuthResult slow = awaitTask(quick.sendSignInCode(u"e@x.org"_s));
  ASSERT_TRUE(std::holds_alternative<AuthFailure>(slow));
  EXPECT_EQ(std::get<AuthFailure>(slow).message, u"That took too long."_s);

  // Listening and then closing yields a port number on which nothing answers, so the connection
  // fails without a wait for the timeout.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const quint16 port = closed.serverPort();
  closed.close();
  AuthClient nowhere(QUrl(u"http://127.0.0.1:"_s + QString::number(port) + u"/"_s), &nam);
  const AuthResult away = awaitTask(nowhere.requestPasswordReset(u"e@x.org"_s));
  ASSERT_TRUE(std::holds_alternative<AuthFailure>(away));
  EXPECT_EQ(std::get<AuthFailure>(away).message, u"Could not reach VeveRized. Check your connection."_s);
  // Being offline must not look like a rejected session, or a lost connection would sign the user
  // out.
  EXPECT_TRUE(std::holds_alternative<SessionUnknown>(awaitTask(nowhere.getSession(u"t"_s))));
  EXPECT_EQ(awaitTask(nowhere.listAccounts(u"t"_s)), std::nullopt);
  EXPECT_EQ(passwordProblemFromResult(away), PasswordProblem::offline);
}

}  // namespace
}  // namespace tuvo
