// The OpenRouter route over real HTTP to its stand-in, with the key in a real keyring
// (a private gnome-keyring on a private bus) or in one that refuses to keep it.
#include "ai/routes/open_router_client.h"

#include "account/session/keyring_warning.h"
#include "account/session/secure_storage.h"
#include "account/session/secure_store.h"
#include "core/json/json.h"
#include "testing/account/log_capture.h"
#include "testing/account/memory_secure_storage.h"
#include "testing/account/private_keyring.h"
#include "testing/ai/ai_failure_of.h"
#include "testing/stand_in/open_router_stand_in.h"
#include "testing/voice/await_task.h"
#include "testing/wait_for.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

using standin::HttpRequest;
using standin::HttpResponse;
using standin::OpenRouterStandIn;
using testing::awaitTask;

const QString kGoodKey = u"sk-or-v1-good-key-7f3a"_s;

// Built on the first call and shared by later ones for the rest of the process.
PrivateKeyring &routeKeyring() {
  static PrivateKeyring keyring;
  return keyring;
}

struct OpenRouterRig {
  // Without a storage argument the keys go to the in-memory one. The members memory and warning
  // must be declared before secrets, because its initialiser uses them.
  explicit OpenRouterRig(SecureStorage *storage = nullptr) : secrets(storage ? *storage : memory, warning) {
    EXPECT_TRUE(standIn.listen());
    standIn.acceptKey(kGoodKey);
    config.base = QUrl(standIn.base());
    config.referer = u"https://tuvonotes.app/"_s;
    config.secrets = &secrets;
    config.httpClient = &http;
    // Short limits let the stalled and trickling replies end well inside the 5000 ms that the
    // tests allow.
    config.answerLimit = std::chrono::milliseconds(1500);
    config.checkLimit = std::chrono::milliseconds(1500);
  }
  // The client is made on first use, so a test can still adjust config before that.
  OpenRouterClient &client() {
    if (!made) made = std::make_unique<OpenRouterClient>(config);
    return *made;
  }
  static HttpResponse status(int code, QByteArray body = "{}") {
    HttpResponse r;
    r.status = code;
    r.body = std::move(body);
    return r;
  }

  OpenRouterStandIn standIn;
  MemorySecureStorage memory;
  KeyringWarning warning;
  SecureStore secrets;
  QNetworkAccessManager http;
  OpenRouterClientConfig config;
  // Declared last and so destroyed first, while the store and the network manager it points to
  // still exist.
  std::unique_ptr<OpenRouterClient> made;
};

AnswerRequest question() {
  AnswerRequest request;
  // The quotation marks in the question have to be escaped in the JSON body, which the exact body
  // comparison then covers.
  request.question = u"Which notes mention \"Lisbon\"?"_s;
  request.notes = {ContextNote{u"n1"_s, u"Trip"_s, u"Lisbon in May"_s, Instant::fromMillis(1'770'000'000'000)}};
  request.at = Instant::fromMillis(1'772'000'000'000);
  return request;
}

// Must match the preset in id and label, since the tests compare it with entries of models().
const ModelOption kStrong{TuvoModelKind::openRouter, u"openai/gpt-5.5"_s, u"Strong"_s};

TEST(OpenRouter, AGoodKeyIsKeptInTheKeyringAndDecidesThePresets) {
  // Starts the private keyring before any storage object is made, and ends the test here if it is
  // not running.
  ASSERT_TRUE(routeKeyring().running());
  KeychainSecureStorage keyring;
  OpenRouterRig rig(&keyring);
  // One preset and one id that is no preset: only the first may remain in models().
  rig.standIn.listModels({u"openai/gpt-5.5"_s, u"meta/llama"_s});
  LogCapture log;
  // The blanks and the line feed around the key are trimmed, as the authorization header below
  // shows.
  EXPECT_EQ(awaitTask(rig.client().checkAndSaveKey(u"  "_s + kGoodKey + u"\n"_s)), KeyCheck::kept);

  const HttpRequest &check = rig.standIn.requests().at(0);
  EXPECT_EQ(check.method, "GET");
  EXPECT_EQ(check.path, u"api/v1/key"_s);
  EXPECT_EQ(check.header("authorization"), "Bearer " + kGoodKey.toUtf8());
  // The model list is asked for second, after the key was accepted and stored, and without the
  // key.
  const HttpRequest &models = rig.standIn.requests().at(1);
  EXPECT_EQ(models.path, u"api/v1/models"_s);
  EXPECT_FALSE(models.headers.contains("authorization"));
  EXPECT_EQ(rig.client().models(), QList<ModelOption>{kStrong});
  // The status shows only the last four characters of the key, "7f3a".
  EXPECT_EQ(rig.client().status(),
            (ProviderStatus{TuvoAccountKind::openRouter, TuvoAccountStatus::connected, {kStrong}, u"7f3a"_s, true}));

  // Another run of the application finds it in the keyring, with every preset again.
  KeyringWarning otherState;
  KeychainSecureStorage otherKeyring;
  // A second store over its own storage object shows that the key really reached the keyring and
  // was not just remembered by the first store.
  SecureStore other(otherKeyring, otherState);
  EXPECT_EQ(resultOf(other.read(u"veverized.openRouterKey"_s)), kGoodKey);
  OpenRouterClientConfig next = rig.config;
  next.secrets = &other;
  OpenRouterClient restarted(next);
  awaitTask(restarted.loadKey());
  EXPECT_TRUE(restarted.hasKey());
  // loadKey does not ask for the model list, so the new client still has the presets it was
  // constructed with.
  EXPECT_EQ(restarted.models(), openRouterPresetOptions());
  EXPECT_EQ(awaitTask(restarted.answer(kStrong, question())), u"An answer from your key."_s);

  awaitTask(restarted.removeKey());
  EXPECT_EQ(resultOf(other.read(u"veverized.openRouterKey"_s)), std::nullopt);
  // The capture began before the key was first used, so this covers checking, storing, loading,
  // answering and removing.
  EXPECT_FALSE(log.joined().contains(kGoodKey));
}

TEST(OpenRouter, KeyChecksThatAreRefusedOrUnansweredChangeOnlyWhatTheyShould) {
  const struct {
    const char *name;
    bool keyStored;
    std::optional<HttpResponse> reply;  // none: the stand-in's own verdict on "sk-or-bad"
    KeyCheck result;
    // With no key held, 401 and 403 give an error state, while 400 refuses the candidate but
    // leaves the account merely not connected. A stored key stays connected when another is
    // refused.
    TuvoAccountStatus after;
  } cases[] = {
      {"refused first key", false, std::nullopt, KeyCheck::refused, TuvoAccountStatus::error},
      {"403 first key", false, OpenRouterRig::status(403), KeyCheck::refused, TuvoAccountStatus::error},
      {"400 first key", false, OpenRouterRig::status(400), KeyCheck::refused, TuvoAccountStatus::notConnected},
      {"refused beside a stored key", true, std::nullopt, KeyCheck::refused, TuvoAccountStatus::connected},
      {"server failing", false, OpenRouterRig::status(503), KeyCheck::unreachable, TuvoAccountStatus::notConnected},
      {"stalled", false,
       [] {
         // Built by a lambda called on the spot, because the table needs a finished value in the
         // middle of its initialiser.
         HttpResponse r;
         r.stall = true;
         return r;
       }(),
       KeyCheck::unreachable, TuvoAccountStatus::notConnected},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    OpenRouterRig rig;
    if (c.keyStored) {
      // Put straight into storage and then loaded, so the stored key causes no request of its own.
      rig.memory.entries.insert(u"veverized.openRouterKey"_s, kGoodKey);
      awaitTask(rig.client().loadKey());
    }
    if (c.reply) rig.standIn.script(u"key"_s, *c.reply);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(awaitTask(rig.client().checkAndSaveKey(u"sk-or-bad"_s)), c.result);
    // The stalled row should end at the 1500 ms check limit; the margin leaves room for a slow
    // machine.
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(rig.client().status().state, c.after);
    // A missing entry reads as a default QString, so the rows without a stored key expect that
    // nothing was written.
    EXPECT_EQ(rig.memory.entries.value(u"veverized.openRouterKey"_s), c.keyStored ? kGoodKey : QString());
    // Only an accepted key leads to refreshModels, so none of these rows may ask for the list.
    EXPECT_EQ(rig.standIn.requestCount(u"models"_s), 0);
  }
  // Blanks, and text that cannot go into a header line, are never sent.
  OpenRouterRig rig;
  // In turn: empty after trimming, a space inside, a character above 0x7e, and 2000 characters
  // against a limit of 1024.
  for (const QString &blank : {u"   \n"_s, u"sk or v1"_s, u"sk-\u00e9"_s, QString(2000, u'k')})
    EXPECT_EQ(awaitTask(rig.client().checkAndSaveKey(blank)), KeyCheck::refused);
  EXPECT_TRUE(rig.standIn.requests().isEmpty());
}

TEST(OpenRouter, AKeyTheKeyringWillNotKeepStillAnswersThisRun) {
  OpenRouterRig rig;
  // Makes the store's write report failure while the service itself accepts the key.
  rig.memory.failWritesOf.insert(u"veverized.openRouterKey"_s);
  rig.standIn.listModels({u"google/gemini-3.8-flash"_s, u"anthropic/claude-sonnet-5.5"_s});
  EXPECT_EQ(awaitTask(rig.client().checkAndSaveKey(kGoodKey)), KeyCheck::notKept);
  EXPECT_TRUE(rig.memory.entries.isEmpty());
  EXPECT_EQ(rig.client().status().state, TuvoAccountStatus::connected);
  EXPECT_EQ(rig.client().models().size(), 2);
  // The key answers from memory alone. The strong preset is not among the two listed here, and
  // answer does not compare its option with that list.
  EXPECT_EQ(awaitTask(rig.client().answer(kStrong, question())), u"An answer from your key."_s);
}

TEST(OpenRouter, TheAnswerRequestIsExactlyTheChatCompletionsShape) {
  OpenRouterRig rig;
  rig.memory.entries.insert(u"veverized.openRouterKey"_s, kGoodKey);
  awaitTask(rig.client().loadKey());
  // The surrounding blanks are there to be trimmed by the client, not by the service.
  rig.standIn.setAnswer(u"\n  Two notes mention it.  "_s);
  const AnswerRequest request = question();
  EXPECT_EQ(awaitTask(rig.client().answer(kStrong, request)), u"Two notes mention it."_s);

  // Loading the key sends nothing, so the question is the only request.
  ASSERT_EQ(rig.standIn.requests().size(), 1);
  const HttpRequest &sent = rig.standIn.requests().first();
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.path, u"api/v1/chat/completions"_s);
  EXPECT_EQ(sent.header("authorization"), "Bearer " + kGoodKey.toUtf8());
  EXPECT_EQ(sent.header("content-type"), "application/json");
  EXPECT_EQ(sent.header("http-referer"), "https://tuvonotes.app/");
  EXPECT_EQ(sent.header("x-title"), "Tuvo Notes");
  // The expected body is joined as raw bytes, so the order of the members and the absence of
  // spaces count as well. Only the two long texts go through the JSON encoder.
  const QByteArray expected = "{\"model\":\"openai/gpt-5.5\",\"messages\":[{\"role\":\"system\",\"content\":" +
                              json::encodeUtf8(assistantSystemPrompt(request.at)) +
                              "},{\"role\":\"user\",\"content\":" + json::encodeUtf8(buildAnswerEnvelope(request)) +
                              "}]}";
  EXPECT_EQ(sent.body, expected);
}

TEST(OpenRouter, EveryWayAnAnswerCanFailHasItsOwnFailure) {
  HttpResponse stall;
  stall.stall = true;
  // Leading blanks are valid JSON, so a body read to its end would give the "Couldn't answer"
  // error. Getting the offline failure instead proves that the deadline cut it off: 40 pieces at
  // 100 ms take about 4000 ms against a limit of 1500.
  HttpResponse trickle = OpenRouterRig::status(200, QByteArray(4000, ' ') + "{\"choices\":[]}");
  trickle.pieces = 40;
  trickle.pieceDelayMs = 100;  // past the limit, though every piece moves
  const struct {
    const char *name;
    HttpResponse reply;
    AiFailure failure;
    // Whether the failure counts against the key itself. Only 401 and 403 do; missing credit, a
    // busy service or an unusable reply leave it connected.
    bool rejected;
  } cases[] = {
      {"401", OpenRouterRig::status(401), AgentFailure{TuvoAccountKind::openRouter}, true},
      {"403", OpenRouterRig::status(403), AgentFailure{TuvoAccountKind::openRouter}, true},
      {"402", OpenRouterRig::status(402), AiError{u"Your key is out of credits."_s, true}, false},
      {"429", OpenRouterRig::status(429), AiError{u"Busy just now. Try again in a moment."_s, true}, false},
      {"500", OpenRouterRig::status(500), AiError{u"Couldn't answer. Try again."_s, true}, false},
      {"302", OpenRouterRig::status(302), AiError{u"Couldn't answer. Try again."_s, true}, false},
      {"no choices", OpenRouterRig::status(200, R"({"choices": []})"), AiError{u"Couldn't answer. Try again."_s, true},
       false},
      {"blank content", OpenRouterRig::status(200, R"({"choices":[{"message":{"content":" \n"}}]})"),
       AiError{u"Couldn't answer. Try again."_s, true}, false},
      {"not json", OpenRouterRig::status(200, "<html>"), AiError{u"Couldn't answer. Try again."_s, true}, false},
      {"stall", stall, AiOfflineError{}, false},
      {"trickle", trickle, AiOfflineError{}, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    OpenRouterRig rig;
    rig.memory.entries.insert(u"veverized.openRouterKey"_s, kGoodKey);
    awaitTask(rig.client().loadKey());
    // Only the answer path is scripted, and the key is loaded without a check, so the row's reply
    // meets the question and nothing else.
    rig.standIn.script(u"chat/completions"_s, c.reply);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(testing::aiFailureOf(rig.client().answer(kStrong, question())), c.failure);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(rig.client().keyRejected(), c.rejected);
    // The key is still held after a rejection, so the state is an error and not notConnected.
    EXPECT_EQ(rig.client().status().state, c.rejected ? TuvoAccountStatus::error : TuvoAccountStatus::connected);
  }
}

TEST(OpenRouter, WithoutAKeyTheAnswerAsksForOneAndSendsNothing) {
  OpenRouterRig rig;
  const AiFailure failure = testing::aiFailureOf(rig.client().answer(kStrong, question()));
  // The false marks it as not worth retrying: asking again cannot help until a key is added.
  EXPECT_EQ(failure, AiFailure(AiError{u"No OpenRouter key yet. Add one in Settings."_s, false}));
  EXPECT_FALSE(rig.client().keyRejected());
  EXPECT_TRUE(rig.standIn.requests().isEmpty());
}

TEST(OpenRouter, TheModelListKeepsOnlyListedPresetsAndSurvivesBadReplies) {
  const struct {
    const char *name;
    HttpResponse reply;
    // A well-formed list without any preset empties the models, whereas a reply that cannot be
    // used leaves the earlier list, here all the presets.
    QList<ModelOption> models;
  } cases[] = {
      {"only one", OpenRouterRig::status(200, R"({"data":[{"id":"openai/gpt-5.5"},{"id":"z"}]})"), {kStrong}},
      {"none of them", OpenRouterRig::status(200, R"({"data":[{"id":"z"}]})"), {}},
      {"not objects", OpenRouterRig::status(200, R"({"data":[1]})"), openRouterPresetOptions()},
      {"no data", OpenRouterRig::status(200, R"({"models":[]})"), openRouterPresetOptions()},
      {"failing", OpenRouterRig::status(500), openRouterPresetOptions()},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    OpenRouterRig rig;
    rig.standIn.script(u"models"_s, c.reply);
    // The key is kept in every row, even when the model list fails with 500, because the list has
    // no say in the verdict.
    EXPECT_EQ(awaitTask(rig.client().checkAndSaveKey(kGoodKey)), KeyCheck::kept);
    EXPECT_EQ(rig.client().models(), c.models);
    awaitTask(rig.client().removeKey());
    // Removing the key brings every preset back, also after the row that had emptied the list.
    EXPECT_EQ(rig.client().models(), openRouterPresetOptions());
    EXPECT_EQ(rig.client().status().state, TuvoAccountStatus::notConnected);
    EXPECT_TRUE(rig.memory.entries.isEmpty());
  }
}

}  // namespace
}  // namespace tuvo
