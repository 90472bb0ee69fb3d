// The controller with its real cloud client against the stand-in service over HTTP: what an
// answer keeps of what was read, and what each way the service fails leaves the chat with.
#include "ai/assistant/assistant_controller.h"

#include "ai/chats/chat_store.h"
#include "core/json/json.h"
#include "model/note_store.h"
#include "testing/model/note_store_fixture.h"
#include "testing/stand_in/scripted_client.h"
#include "testing/stand_in/stand_in_server.h"
#include "testing/voice/await_task.h"
#include "testing/wait_for.h"

#include <QElapsedTimer>
#include <QRegularExpression>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo {
namespace {

// The account as the controller sees it: no token means signed out. The token is replaced before
// the notice, so listeners read the new one.
class Session final : public Observable {
public:
  void set(std::optional<QString> t) {
    token = std::move(t);
    notifyChanged();
  }
  std::optional<QString> token;
};

class AssistantCloudTest : public testing::NoteStoreFixture {
protected:
  void SetUp() override {
    NoteStoreFixture::SetUp();
    // Has to come before baseUrl() is used; a failure here ends SetUp and skips the test body.
    ASSERT_TRUE(server.listen());
    standin::testing::ScriptedClient scripted(server.baseUrl(), u"dev-1"_s);
    scripted.signIn(server.service(), u"ann@example.org"_s);
    // Kept apart from the session, so a test can drop the session's token and later sign in again
    // with a valid one.
    realToken = scripted.token;
    session.token = realToken;
    chats = std::make_unique<ChatStore>(*file, [] { return true; }, clock);
    // Given up front, so that missing consent is never the blocker in these tests.
    chats->settings().giveCloudConsent();
    AssistantControllerOptions options;
    options.account.changes = &session;
    options.account.signedIn = [this] { return session.token.has_value(); };
    options.account.sessionToken = [this] { return session.token; };
    options.serviceHost = server.baseUrl();
    // Short enough for the stalled replies to run into it quickly.
    options.cloudTimeLimit = 700ms;
    controller = std::make_unique<AssistantController>(*chats, *notes, std::move(options));
    // The sign-in above left requests of its own; clearing them lets the tests count from zero.
    server.service().clearRequestLog();
  }
  void ask(const QString &question, std::optional<QString> focus = std::nullopt) {
    testing::awaitTask(controller->ask(question, std::nullopt, std::move(focus)));
  }
  // Folds the controller's blocker into one comparable string. The "(try again)" ending marks a
  // retryable one, so the expected texts check that flag too.
  [[nodiscard]] QString blockerText() const {
    if (!controller->blocker()) return u"none"_s;
    const RouteBlocker &b = *controller->blocker();
    if (const auto *u = std::get_if<RouteUnavailable>(&b))
      return u->message + (u->retryable ? u" (try again)"_s : QString());
    if (std::holds_alternative<RouteOffline>(b)) return u"offline"_s;
    if (std::holds_alternative<NeedsSignIn>(b)) return u"sign in"_s;
    return u"other"_s;
  }
  // Every "ai/answer" request that arrived, the refused and the broken ones too.
  [[nodiscard]] qsizetype answerRequests() {
    qsizetype n = 0;
    for (const standin::LoggedRequest &r : server.service().requestLog()) n += r.path == u"ai/answer";
    return n;
  }
  // Aimed at the answer path. One injected failure is spent by one request, so a following
  // question gets through.
  standin::Failure failure(int status, QByteArray body = "{}") {
    standin::Failure f;
    f.path = u"ai/answer"_s;
    f.status = status;
    f.rawBody = std::move(body);
    return f;
  }

  // Members are destroyed in reverse, so the controller goes before the chats, session and server
  // it was built over.
  standin::StandInServer server;
  QString realToken;
  Session session;
  std::unique_ptr<ChatStore> chats;
  std::unique_ptr<AssistantController> controller;
};

TEST_F(AssistantCloudTest, AnAnswerKeepsTheNotesItReadOnceEachWithTheMatchingCountAndModel) {
  const Note flight = notes->createNote(u"Lisbon trip\nThe flight to Lisbon leaves at 9.\n"_s);
  notes->createNote(u"Lisbon hotel\nThe hotel in Lisbon is near the river.\n"_s);
  notes->createNote(u"Groceries\nmilk, eggs\n"_s);
  // The flight note is both the focus and a match for the question's words, so it could turn up
  // twice; the checks below want it first and only once.
  ask(u"When does the Lisbon flight leave?"_s, flight->id);
  ASSERT_TRUE(controller->currentChat());
  const Chat chat = *controller->currentChat();
  ASSERT_EQ(chat.messages.size(), 2) << blockerText().toStdString();
  const ChatMessage &answer = chat.messages[1];
  EXPECT_EQ(answer.model, cloudModelOption());
  // Both Lisbon notes match; the groceries don't have to.
  EXPECT_GE(answer.matching, 2);
  QStringList read;
  for (const AnswerSource &source : answer.read) read.append(source.noteId);
  ASSERT_FALSE(read.isEmpty());
  EXPECT_EQ(read.first(), flight->id) << "the note asked about first";
  EXPECT_EQ(QSet<QString>(read.begin(), read.end()).size(), read.size());

  ASSERT_EQ(server.service().aiRequests().size(), 1);
  const standin::LoggedRequest &sent = server.service().aiRequests().last();
  EXPECT_EQ(sent.header("authorization"), "Bearer " + realToken.toUtf8());
  EXPECT_EQ(sent.header("x-veverized-protocol"), "7");
  const json::Array sentNotes = json::parseUtf8(sent.body).toObject().value(u"notes").toArray();
  // What the answer records as read has to agree in number with what was sent.
  EXPECT_EQ(sentNotes.size(), answer.read.size());
  // UTC with milliseconds and a closing Z, such as 2026-03-10T12:00:00.000Z.
  static const QRegularExpression iso(u"^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$"_s);
  for (const json::Value &note : sentNotes)
    EXPECT_TRUE(iso.match(note.toObject().value(u"edited").toString()).hasMatch());
  EXPECT_EQ(answer.text, u"The stand-in read %1 notes."_s.arg(sentNotes.size()));
}

TEST_F(AssistantCloudTest, EveryRefusalKeepsTheQuestionAndBecomesItsBlocker) {
  struct Case {
    const char *name;
    standin::Failure failure;
    QString expected;
  };
  // Carries its wait in a header, while the next 429 has it in the body; both have to give the
  // same text.
  standin::Failure busy = failure(429);
  busy.headers = {{"retry-after", "30"}};
  // Only the 401 and the 426 leave out the retry. A 200 with an unreadable body counts as a
  // failure like the others.
  const QList<Case> cases{
      {"401 unauthorized", failure(401, R"({"error":"unauthorized"})"), u"sign in"_s},
      {"429 with a wait", busy, u"Tuvo AI Cloud can't answer right now. (try again)"_s},
      {"429 body wait", failure(429, R"({"retryAfter":12})"), u"Tuvo AI Cloud can't answer right now. (try again)"_s},
      {"426", failure(426), u"Update Tuvo Notes to use Tuvo AI Cloud."_s},
      {"502", failure(502), u"Couldn't answer just now. Try again. (try again)"_s},
      {"junk 200", failure(200, "not json"), u"Tuvo AI couldn't answer. Try again. (try again)"_s},
  };
  for (const Case &c : cases) {
    // A new chat for each row, so the single message found below is this row's question and
    // nothing left over.
    controller->startNewChat();
    server.service().injectFailure(c.failure);
    ask(u"Where are my keys?"_s);
    EXPECT_EQ(blockerText(), c.expected) << c.name;
    ASSERT_TRUE(controller->currentChat()) << c.name;
    EXPECT_EQ(controller->currentChat()->messages.size(), 1) << c.name;
    EXPECT_EQ(controller->currentChat()->messages[0].text, u"Where are my keys?"_s) << c.name;
  }
}

TEST_F(AssistantCloudTest, ASignedOutQuestionIsHeldAndAnsweredOnceTheSessionComesBack) {
  server.service().injectFailure(failure(401, R"({"error":"unauthorized"})"));
  ask(u"What did I plan for Friday?"_s);
  EXPECT_EQ(blockerText(), u"sign in"_s);
  EXPECT_EQ(answerRequests(), 1);

  // Without a session nothing leaves: the route asks for a sign-in first.
  session.set(std::nullopt);
  // Leaves the refused question behind in its own chat, so the one held now is the question about
  // Saturday.
  controller->startNewChat();
  ask(u"And Saturday?"_s);
  EXPECT_EQ(blockerText(), u"sign in"_s);
  EXPECT_EQ(answerRequests(), 1);

  // Signing in again answers the held question.
  session.set(realToken);
  // Nothing here asks again, so the second message can only come from the controller reacting to
  // the session's notice. Both conditions count: the answer is in and the work is over.
  waitUntil([this] { return !controller->busy() && controller->currentChat()->messages.size() == 2; });
  EXPECT_EQ(blockerText(), u"none"_s);
  EXPECT_EQ(controller->currentChat()->messages[0].text, u"And Saturday?"_s);
  // The refused request and the held question make two; the question left in the first chat is not
  // sent again.
  EXPECT_EQ(answerRequests(), 2);
}

// The cloud's limit covers the whole exchange: a reply that stalls, trickles or never comes
// gives the assistant back at the limit, offline, with the question kept.
TEST_F(AssistantCloudTest, AStalledTricklingOrSilentReplyEndsBusyAtTheLimit) {
  standin::Failure stalled = failure(0);
  stalled.pieces = 4;
  stalled.stallAfterPiece = 0;
  standin::Failure trickle = failure(0);
  // Thirty pieces at 100 ms take about 3 s, past the 700 ms limit, yet no gap comes near it. A
  // limit that started over with each piece would never fire here.
  trickle.pieces = 30;
  trickle.pieceDelayMs = 100;
  standin::Failure silence = failure(0);
  silence.stall = true;
  for (const auto &[name, f] : {std::pair{"stalled", stalled}, {"trickle", trickle}, {"silence", silence}}) {
    controller->startNewChat();
    server.service().injectFailure(f);
    QElapsedTimer timer;
    timer.start();
    // The task is kept instead of awaited at once, so that busy() can be seen while the reply is
    // outstanding.
    auto task = controller->ask(u"Is it raining?"_s);
    EXPECT_TRUE(controller->busy()) << name;
    testing::awaitTask(std::move(task));
    EXPECT_FALSE(controller->busy()) << name;
    // Well above the 700 ms limit to allow for slow machines, but below the 3 s that the trickle
    // needs to finish.
    EXPECT_LT(timer.elapsed(), 2000) << name;
    EXPECT_EQ(blockerText(), u"offline"_s) << name;
    EXPECT_EQ(controller->currentChat()->messages.size(), 1) << name;
  }
}

}  // namespace
}  // namespace tuvo
