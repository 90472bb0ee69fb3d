// The cloud route over real HTTP against the stand-in service: what goes out, and what each
// way a reply can end becomes.
#include "ai/assistant/cloud_ai_client.h"

#include "core/json/json.h"
#include "testing/stand_in/scripted_client.h"
#include "testing/test_environment.h"
#include "testing/stand_in/stand_in_server.h"
#include "testing/voice/await_task.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo {
namespace {

// Each test talks to a listening server of its own. SetUp signs a scripted client in and keeps its
// token, and client() builds the real client on that token, the server's address and one shared
// network manager.
class CloudAiClientTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(server.listen());
    standin::testing::ScriptedClient scripted(server.baseUrl(), u"dev-1"_s);
    scripted.signIn(server.service(), u"ann@example.org"_s);
    token = scripted.token;
    ASSERT_FALSE(token->isEmpty());
  }
  CloudAiClient client(std::chrono::milliseconds limit = 10s) {
    CloudAiClientConfig config;
    config.baseAddress = server.baseUrl();
    // Reads the fixture's member at the time of the call, so a test that changes `token` changes
    // what the next call sends. It captures the fixture, which must outlive the client.
    config.sessionToken = [this] { return token; };
    config.httpClient = &nam;
    config.timeLimit = limit;
    return CloudAiClient(config);
  }
  AnswerRequest request(const QString &question = u"What is on the list?"_s) {
    AnswerRequest r;
    r.question = question;
    // A fixed time, 2023-11-14T22:13:20 UTC. It is not part of the body, so the expected texts
    // below don't show it.
    r.at = Instant::fromMillis(1'700'000'000'000);
    return r;
  }
  standin::Service &service() { return server.service(); }
  // Takes the latest request, so at least one must have been logged. Parsing the bytes and
  // encoding them again keeps the comparisons free of how the body was spaced.
  json::Object sentBody() { return json::parseUtf8(service().aiRequests().last().body).toObject(); }

  standin::StandInServer server;
  QNetworkAccessManager nam;
  std::optional<QString> token;
};

// What the failure of a call was, in a few words, for tables of outcomes.
QString outcomeOf(QCoro::Task<QString> task) {
  // A failure thrown inside the coroutine comes out where the task is awaited, so the await has to
  // stay inside the try.
  try {
    return u"answer: "_s + testing::awaitTask(std::move(task));
  } catch (const AiFailureException &e) {
    const AiFailure &f = e.failure();
    if (const auto *error = std::get_if<AiError>(&f))
      return u"AiError "_s + (error->retryable ? u"retryable "_s : u"final "_s) + error->message;
    // The wait is counted in milliseconds here: a reply asking for 30 seconds holds 30000 and
    // prints as "30s".
    if (const auto *busy = std::get_if<AiBusyError>(&f))
      return u"AiBusyError "_s + QString::number(busy->retryAfter.count() / 1000) + u"s "_s + busy->message;
    if (std::holds_alternative<CloudSignedOutError>(f)) return u"CloudSignedOutError"_s;
    if (std::holds_alternative<AiOfflineError>(f)) return u"AiOfflineError"_s;
    return u"AgentFailure"_s;
  }
}

TEST_F(CloudAiClientTest, SendsTheQuestionNotesAndHistoryUnderTheSessionAndReadsTheStreamedAnswer) {
  // The blank lines and spaces around the text must be gone from the expected answer, which shows
  // the trimming in answer(). The count in it shows that both notes arrived.
  service().setAnswerScript([](const standin::AiQuestion &asked) {
    return u"\n\n  Milk and eggs, from "_s + QString::number(asked.notes.size()) + u" notes.  \n"_s;
  });
  AnswerRequest r = request();
  // The two edit times take the two branches of isoEditTime(): the first is 123.456 s past
  // 22:13:20 and prints three digits, the second is 250 microseconds past it and needs six.
  r.notes = {ContextNote{u"n1"_s, u"Shopping"_s, u"milk\neggs"_s, Instant::fromMillis(1'700'000'123'456)},
             ContextNote{u"n2"_s, u"Trip"_s, u"tickets"_s, Instant::fromMicros(1'700'000'000'000'250)}};
  ChatMessage earlier;
  earlier.role = TuvoRole::user;
  earlier.text = u"Hi"_s;
  ChatMessage reply;
  reply.role = TuvoRole::assistant;
  reply.text = u"Hello"_s;
  r.history = {earlier, reply};

  EXPECT_EQ(outcomeOf(client().answer(cloudModelOption(), r)), u"answer: Milk and eggs, from 2 notes."_s);
  ASSERT_EQ(service().aiRequests().size(), 1);
  const standin::LoggedRequest &sent = service().aiRequests().last();
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.header("authorization"), "Bearer " + token->toUtf8());
  EXPECT_EQ(sent.header("x-veverized-protocol"), "7");
  EXPECT_EQ(sent.header("accept"), "application/json");
  EXPECT_EQ(sent.header("content-type"), "application/json");
  // The whole text is compared, so the order of the keys counts, and a note's id or any other
  // extra key in the body would fail the test.
  EXPECT_EQ(json::encode(sentBody()),
            uR"({"question":"What is on the list?","notes":[)"
            uR"({"title":"Shopping","text":"milk\neggs","edited":"2023-11-14T22:15:23.456Z"},)"
            uR"({"title":"Trip","text":"tickets","edited":"2023-11-14T22:13:20.000250Z"}],)"
            uR"("history":[{"role":"user","text":"Hi"},{"role":"assistant","text":"Hello"}]})"_s);

  // Nothing to read and nothing before: empty lists, never missing keys.
  EXPECT_EQ(outcomeOf(client().answer(cloudModelOption(), request(u"Hi"_s))).left(7), u"answer:"_s);
  EXPECT_EQ(json::encode(sentBody()), uR"({"question":"Hi","notes":[],"history":[]})"_s);
}

TEST_F(CloudAiClientTest, ALoneSurrogateNeverReachesTheService) {
  AnswerRequest r = request(u"Why \xD83D?"_s);
  // The question ends in half a pair that starts one, the title in half a pair that finishes one,
  // and the note's text holds a whole pair that must come through unchanged.
  r.notes = {ContextNote{u"n1"_s, u"T\xDE00"_s, u"ok \U0001F600"_s, Instant::fromMillis(0)}};
  (void)outcomeOf(client().answer(cloudModelOption(), r));
  const QByteArray body = service().aiRequests().last().body;
  // A JSON writer may put a lone surrogate out as an escape in plain ASCII, which a look at the
  // raw bytes alone would miss.
  EXPECT_FALSE(body.contains("\\ud")) << body.constData();
  EXPECT_TRUE(body.contains("Why \xEF\xBF\xBD?")) << body.constData();
  EXPECT_TRUE(body.contains("ok \xF0\x9F\x98\x80")) << body.constData();
}

TEST_F(CloudAiClientTest, EveryStatusBecomesItsFailure) {
  struct Case {
    const char *name;
    int status;
    QByteArray body;
    QByteArray retryAfter;  // the header, when not empty
    QString expected;
  };
  // The two general messages tell where a call ended: this one comes from send() for a status it
  // refuses, the next from answer() after a 200 without a usable text.
  const QString cantNow = u"Tuvo AI Cloud can't answer right now."_s;
  const QString tryAgain = u"AiError retryable Tuvo AI couldn't answer. Try again."_s;
  // The 429 rows trace retryAfterSeconds(): header "0" is a number below 1, so the body's 30 is
  // never looked at; a date is no number, so the body's 7 counts; 1.5 is no whole number, so no
  // wait is known and the failure is not a busy one.
  const QList<Case> cases{
      {"401 unauthorized", 401, R"({"error":"unauthorized"})", {}, u"CloudSignedOutError"_s},
      {"401 other", 401, R"({"error":"expired"})", {}, u"AiError retryable "_s + cantNow},
      {"426", 426, R"({"error":"upgrade-required"})", {}, u"AiError final Update Tuvo Notes to use Tuvo AI Cloud."_s},
      {"429 header 30", 429, "{}", "30", u"AiBusyError 30s "_s + cantNow},
      {"429 header 0 beats body", 429, R"({"retryAfter":30})", "0", u"AiError retryable "_s + cantNow},
      {"429 body 12", 429, R"({"retryAfter":12})", {}, u"AiBusyError 12s "_s + cantNow},
      {"429 body 1.5", 429, R"({"retryAfter":1.5})", {}, u"AiError retryable "_s + cantNow},
      {"429 header date", 429, R"({"retryAfter":7})", "Wed, 21 Oct 2026 07:28:00 GMT", u"AiBusyError 7s "_s + cantNow},
      {"429 nothing", 429, "{}", {}, u"AiError retryable "_s + cantNow},
      {"502", 502, "{}", {}, u"AiError retryable Couldn't answer just now. Try again."_s},
      {"500", 500, "{}", {}, u"AiError retryable "_s + cantNow},
      {"200 junk", 200, "<html>oops", {}, tryAgain},
      {"200 no answer", 200, R"({"text":"hi"})", {}, tryAgain},
      {"200 number", 200, R"({"answer":5})", {}, tryAgain},
      {"200 blanks", 200, R"({"answer":" \n "})", {}, tryAgain},
  };
  for (const Case &c : cases) {
    standin::Failure failure;
    failure.path = u"ai/answer"_s;
    failure.status = c.status;
    failure.rawBody = c.body;
    // Rows with an empty value send no header at all, which is what lets the body's "retryAfter"
    // be read.
    if (!c.retryAfter.isEmpty()) failure.headers = {{"retry-after", c.retryAfter}};
    service().injectFailure(failure);
    EXPECT_EQ(outcomeOf(client().answer(cloudModelOption(), request())), c.expected) << c.name;
  }
}

TEST_F(CloudAiClientTest, WithoutASessionNothingIsSent) {
  // The sign-in in SetUp may have left entries, and the last check expects an empty log.
  service().clearRequestLog();
  token.reset();
  EXPECT_EQ(outcomeOf(client().answer(cloudModelOption(), request())), u"CloudSignedOutError"_s);
  // An empty token must count as none; otherwise a bare "Bearer " would go out.
  token = QString();
  EXPECT_EQ(outcomeOf(client().answer(cloudModelOption(), request())), u"CloudSignedOutError"_s);
  EXPECT_TRUE(service().aiRequests().isEmpty());
  // The full log is checked as well, so a request to some other path would show too.
  EXPECT_TRUE(service().requestLog().isEmpty());
}

// The limit covers the whole exchange: a body that stalls, trickles or never starts ends as
// offline when the limit is up, not when (or if) the body ends.
TEST_F(CloudAiClientTest, AStalledTricklingOrSilentReplyEndsOfflineAtTheLimit) {
  struct Case {
    const char *name;
    standin::Failure failure;
  };
  standin::Failure stalled;
  stalled.status = 0;
  stalled.pieces = 4;
  stalled.stallAfterPiece = 0;
  // Thirty pieces at 100 ms take 3 s against a limit of 700 ms. A timer started afresh by each
  // piece would never run out here, so this case fails unless the limit covers the exchange as a
  // whole.
  standin::Failure trickle;
  trickle.status = 0;
  trickle.pieces = 30;
  trickle.pieceDelayMs = 100;  // each piece well inside any watchdog, 3 s in all
  standin::Failure silence;
  silence.status = 0;
  silence.stall = true;
  const QList<Case> cases{{"stalled after a piece", stalled}, {"trickle", trickle}, {"silence", silence}};
  constexpr auto kLimit = 700ms;
  // Copied on purpose, since the path is filled in on the case's own failure.
  for (Case c : cases) {
    c.failure.path = u"ai/answer"_s;
    service().injectFailure(c.failure);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(outcomeOf(client(kLimit).answer(cloudModelOption(), request())), u"AiOfflineError"_s) << c.name;
    // The lower bound leaves 100 ms for a timer that fires early. The upper one stays well under
    // the trickle's 3 s, so waiting for the body to end would fail.
    EXPECT_GE(timer.elapsed(), 600) << c.name;
    EXPECT_LT(timer.elapsed(), 2000) << c.name;
  }
  // The same client answers the next question.
  EXPECT_EQ(outcomeOf(client(kLimit).answer(cloudModelOption(), request())), u"answer: The stand-in read 0 notes."_s);
}

TEST_F(CloudAiClientTest, AServiceThatCannotBeReachedIsOffline) {
  // Taken while the server still listens, so the request goes to an address that did answer a
  // moment ago.
  const QUrl base = server.baseUrl();
  server.close();
  CloudAiClientConfig config;
  config.baseAddress = base;
  config.sessionToken = [this] { return token; };
  config.httpClient = &nam;
  // With no time limit set, the default of 90 s applies: the offline result does not lean on a
  // short limit.
  EXPECT_EQ(outcomeOf(CloudAiClient(config).answer(cloudModelOption(), request())), u"AiOfflineError"_s);
}

}  // namespace
}  // namespace tuvo
