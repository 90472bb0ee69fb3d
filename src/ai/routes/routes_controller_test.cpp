// The assistant controller with every outside route real: the fake command lines in a
// private home, OpenRouter's stand-in over HTTP, the device's summariser. One answer per
// route, each after its consent card and "Go ahead".
#include "account/session/keyring_warning.h"
#include "account/session/secure_store.h"
#include "ai/assistant/assistant_controller.h"
#include "ai/chats/chat_store.h"
#include "ai/routes/on_device_model_service.h"
#include "core/json/json.h"
#include "model/note_store.h"
#include "testing/account/log_capture.h"
#include "testing/account/memory_secure_storage.h"
#include "testing/ai/agent_rig.h"
#include "testing/model/note_store_fixture.h"
#include "testing/stand_in/open_router_stand_in.h"
#include "testing/voice/await_task.h"
#include "testing/voice/fake_llm_runtime.h"
#include "testing/wait_for.h"
#include "voice/transcription/on_device_summariser.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// The last four characters, 91ab, are expected back in the status line; the whole string is what
// the leak checks search for.
const QString kRouteKey = u"sk-or-v1-route-key-91ab"_s;

class RoutesControllerTest : public testing::NoteStoreFixture {
protected:
  void SetUp() override {
    NoteStoreFixture::SetUp();
    ASSERT_TRUE(openRouterStandIn.listen());
    openRouterStandIn.acceptKey(kRouteKey);
    openRouterStandIn.listModels({u"google/gemini-3.8-flash"_s, u"openai/gpt-5.5"_s});
    claudeRig.install(u"claude"_s);
    claudeRig.install(u"codex"_s);
    claudeRig.script(u"claude"_s, u"version"_s, "2.1.348 (Claude Code)\n");
    // Sign-in is told by the exit code here, not by text: the output is empty both for this 0 and
    // for the 1 that a later test uses for signed out.
    claudeRig.script(u"claude"_s, u"status"_s, "", 0);
    claudeRig.script(u"claude"_s, u"answer"_s, R"({"is_error":false,"result":"From Claude Code."})");
    claudeRig.script(u"codex"_s, u"version"_s, "codex-cli 0.160.1\n");
    claudeRig.script(u"codex"_s, u"features"_s, "sqlite stable true\n");
    claudeRig.script(u"codex"_s, u"status"_s, "Logged in", 0);
    claudeRig.script(u"codex"_s, u"models"_s,
                     R"({"models":[{"slug":"gpt-5.5","display_name":"G","visibility":"list"}]})");
    claudeRig.script(u"codex"_s, u"answer"_s, "From Codex.\n");
    // Opening for writing creates an empty file under the model's name, and the temporary QFile
    // closes it at the end of the statement. The model is thus present and ready, yet the device
    // still reports unsupported in the tests below.
    QFile(modelFolder.filePath(QString::fromLatin1(OnDeviceSummariser::kModelFile))).open(QIODevice::WriteOnly);
    OnDeviceSummariserOptions summary;
    summary.runtime = &runtime;
    summary.modelReady = [] { return true; };
    summary.modelFolder = modelFolder.path();
    summariser = std::make_unique<OnDeviceSummariser>(summary);
    device = std::make_unique<OnDeviceModelService>(*summariser, nullptr);

    chats = std::make_unique<ChatStore>(
        *file, [] { return true; }, clock);
    AssistantControllerOptions options;
    options.clock = &clock;
    options.secrets = &secrets;
    options.openRouterBase = QUrl(openRouterStandIn.base());
    options.openRouterAnswerLimit = std::chrono::milliseconds(3000);
    options.openRouterCheckLimit = std::chrono::milliseconds(3000);
    options.agents = claudeRig.options(std::chrono::milliseconds(1500));
    options.device = device.get();
    controller = std::make_unique<AssistantController>(*chats, *notes, std::move(options));
    // The first test looks for this note's second line in what the command line received, so
    // changing the text here means changing it there.
    notes->createNote(u"Dentist\nTuesday at nine"_s);
  }
  void run(QCoro::Task<void> task) { testing::awaitTask(std::move(task)); }
  // Models looked at once, the agents' looks (started unawaited) finished too.
  void lookedAtModels() {
    run(controller->refreshModelsOnce());
    // The wait asks only that both kinds have an entry, not that they are connected, so a test
    // that needs a connected account has to check the state itself.
    waitUntil([this] {
      const AgentStatusTable &agents = controller->agentStatuses();
      return agents.contains(TuvoAccountKind::codex) && agents.contains(TuvoAccountKind::claudeCode);
    });
  }
  // Needs a current chat with at least one message; last() may not be called on an empty list.
  QString lastAnswer() { return controller->currentChat()->messages.last().text; }

  standin::OpenRouterStandIn openRouterStandIn;
  testing::AgentRig claudeRig;
  QTemporaryDir modelFolder;
  testing::FakeLlmRuntime runtime;
  std::unique_ptr<OnDeviceSummariser> summariser;
  std::unique_ptr<OnDeviceModelService> device;
  MemorySecureStorage keyring;
  KeyringWarning keyringState;
  // Takes the two members above by name, so they have to be declared, and thereby constructed,
  // before it.
  SecureStore secrets{keyring, keyringState};
  std::unique_ptr<ChatStore> chats;
  std::unique_ptr<AssistantController> controller;
};

TEST_F(RoutesControllerTest, EachOutsideRouteAnswersAfterItsConsentCard) {
  // Starts before the key is saved, so the search at the end covers the saving as well as the
  // answers.
  LogCapture log;
  lookedAtModels();
  EXPECT_EQ(device->readiness(), SummarizerReadiness::unsupported);
  // The statuses are read by position throughout these tests: index 1 is Claude Code and index 2
  // is the OpenRouter key.
  EXPECT_EQ(controller->statuses()[0].state, TuvoAccountStatus::connected);
  EXPECT_EQ(controller->statuses()[1].state, TuvoAccountStatus::connected);
  EXPECT_TRUE(accepted(testing::awaitTask(controller->saveOpenRouterKey(kRouteKey))));
  EXPECT_EQ(providerStatusText(controller->statuses()[2]), u"Key ending 91ab, kept on this computer"_s);

  // Each row pairs the option to choose with the account its consent card must name and the text
  // its scripted route gives back.
  const struct {
    ModelOption option;
    TuvoAccountKind account;
    QString answer;
  } routes[] = {
      {{TuvoModelKind::claudeCode, u"sonnet"_s, u"Claude Code"_s}, TuvoAccountKind::claudeCode, u"From Claude Code."_s},
      {{TuvoModelKind::codex, u"gpt-5.5"_s, u"Codex"_s}, TuvoAccountKind::codex, u"From Codex."_s},
      {openRouterPresetOptions()[1], TuvoAccountKind::openRouter, u"An answer from your key."_s},
  };
  for (const auto &route : routes) {
    SCOPED_TRACE(route.answer.toStdString());
    // A fresh chat for each route keeps the last message and the blocker from being left over from
    // the route before.
    controller->startNewChat();
    controller->chooseOption(route.option);
    run(controller->ask(u"When is the dentist?"_s));
    // The first ask stops at the card, and goAhead() then answers the held question without a
    // second ask. Consent belongs to one account: having agreed for Claude Code, the person is
    // still asked for Codex and for the key.
    EXPECT_EQ(controller->blocker(), std::optional<RouteBlocker>(NeedsAccountConsent{route.account}));
    run(controller->goAhead());
    EXPECT_EQ(controller->blocker(), std::nullopt);
    EXPECT_EQ(lastAnswer(), route.answer);
    EXPECT_EQ(controller->currentChat()->messages.last().model, route.option);
  }
  // The command lines read the notes from stdin, never from argv.
  const testing::AgentRun claudeAnswer = claudeRig.runs().at(claudeRig.runs().size() - 3);
  // The run read above is third from the end, which is Claude Code's answer only while exactly two
  // runs follow it. Another command line call in the later routes would shift that index.
  EXPECT_TRUE(claudeAnswer.stdinBytes.contains("Tuesday at nine"));

  // The device route is refused before its provider is asked.
  controller->startNewChat();
  controller->chooseOption({TuvoModelKind::device, u"gemma-4-e2b-it-litertlm"_s, u"On this device"_s});
  run(controller->ask(u"When is the dentist?"_s));
  const auto *refused = std::get_if<RouteUnavailable>(&*controller->blocker());
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(refused->message, u"This device can't run an on-device model."_s);
  EXPECT_TRUE(runtime.prompts.isEmpty());

  // The key is in the keyring only: not in the settings file, the chats' sync records or the log.
  EXPECT_EQ(keyring.entries.value(u"veverized.openRouterKey"_s), kRouteKey);
  // The store has to be written out first, or the file read below could lack the latest changes
  // and the check would prove nothing.
  waitFor(file->flush());
  QFile settings(dir.filePath(u"tuvo-notes.json"_s));
  ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
  EXPECT_FALSE(settings.readAll().contains(kRouteKey.toUtf8()));
  for (const sync::PendingChatRecord &record : chats->pendingChanges()) {
    // A record may come without a payload, and then there is nothing to encode or search.
    if (record.payload) {
      EXPECT_FALSE(json::encode(*record.payload).contains(kRouteKey));
    }
  }
  EXPECT_FALSE(log.joined().contains(kRouteKey));
}

TEST_F(RoutesControllerTest, TheFirstLookAtTheStatusesLooksAtEveryRouteOnce) {
  // Reading the statuses is itself what sets the looks going, as nothing before the wait asks for
  // one. The call doesn't wait for them and answers with the state so far.
  EXPECT_EQ(controller->statuses()[1].state, TuvoAccountStatus::notConnected);  // not looked at yet
  EXPECT_EQ(device->readiness(), std::nullopt);
  waitUntil([this] {
    const QList<ProviderStatus> now = controller->statuses();
    return now[0].state == TuvoAccountStatus::connected && now[1].state == TuvoAccountStatus::connected;
  });
  EXPECT_EQ(device->readiness(), SummarizerReadiness::unsupported);
  // Counted once the looks are done, then compared after two further requests for a look.
  const qsizetype runs = claudeRig.runs().size();
  (void)controller->statuses();
  run(controller->refreshModelsOnce());
  // Gives a look started without being awaited the chance to run and be counted; comparing
  // straight away could miss it.
  settleEvents();
  EXPECT_EQ(claudeRig.runs().size(), runs) << "once a run";
}

TEST_F(RoutesControllerTest, FailedRoutesBecomeTheirCards) {
  lookedAtModels();
  // Consent is given up front so that each question gets past the consent card and meets the
  // route's own failure.
  chats->settings().giveAccountConsent(TuvoAccountKind::openRouter);
  chats->settings().giveAccountConsent(TuvoAccountKind::claudeCode);

  // No key at all: the card sends the person to add one, it does not call a key rejected.
  controller->chooseOption(openRouterPresetOptions()[0]);
  run(controller->ask(u"When is the dentist?"_s));
  const auto *noKey = std::get_if<RouteUnavailable>(&*controller->blocker());
  ASSERT_NE(noKey, nullptr);
  EXPECT_EQ(noKey->message, u"No OpenRouter key yet. Add one in Settings."_s);
  EXPECT_TRUE(openRouterStandIn.requests().isEmpty());

  // A hung command line: its whole tree goes and the card says it took too long.
  claudeRig.script(u"claude"_s, u"answer"_s, "", 0, u"hang"_s);
  controller->startNewChat();
  controller->chooseOption({TuvoModelKind::claudeCode, u"opus"_s, {}});
  run(controller->ask(u"When is the dentist?"_s));
  const auto *slow = std::get_if<RouteUnavailable>(&*controller->blocker());
  ASSERT_NE(slow, nullptr);
  EXPECT_EQ(slow->message, u"Claude Code took too long to answer."_s);
  EXPECT_TRUE(slow->retryable);

  // Signed out: the account turns to error and the card is the one for connecting it.
  claudeRig.script(u"claude"_s, u"answer"_s, R"({"is_error":true,"result":"Not logged in"})", 1);
  // Both scripts change together: the answer fails, and the status look agrees with an exit code
  // of 1. The blocker then holds a different alternative from the timeout above,
  // ProviderNotConnected and not RouteUnavailable.
  claudeRig.script(u"claude"_s, u"status"_s, "", 1);
  run(controller->retryWithOption({TuvoModelKind::claudeCode, u"opus"_s, {}}));
  EXPECT_TRUE(std::holds_alternative<ProviderNotConnected>(*controller->blocker()));
  EXPECT_EQ(providerStatusText(controller->statuses()[1]), u"Signed out. Sign in there, then check again"_s);
  // Signed in again there: "Go ahead" looks again and answers.
  claudeRig.script(u"claude"_s, u"status"_s, "", 0);
  claudeRig.script(u"claude"_s, u"answer"_s, R"({"result":"Back again."})");
  // Both scripts have to be back in order before this call, since it needs a good status as well
  // as an answer. The question held since the failed retry is the one answered.
  run(controller->goAhead());
  EXPECT_EQ(lastAnswer(), u"Back again."_s);

  controller->setToolEnabled(TuvoAccountKind::codex, false);
  EXPECT_EQ(stored(u"tuvoAi.v1").contains(u"\"toolsOff\":[\"codex\"]"_s), true) << stored(u"tuvoAi.v1").toStdString();
  controller->setToolEnabled(TuvoAccountKind::codex, true);
  // The name in quotes may appear nowhere in the stored value, so switching the tool on again must
  // take it out of toolsOff.
  EXPECT_FALSE(stored(u"tuvoAi.v1").contains(u"\"codex\""_s));
}

}  // namespace
}  // namespace tuvo
