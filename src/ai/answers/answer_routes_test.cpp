/*
 * Checks which model answers a question and what stands in its way. A test changes RouteState (who
 * is signed in, what each account lists) and AssistantSettings (consents, switches, saved
 * default), then calls routes() for a decision drawn from both. The state is built over the
 * settings, so a later change through either one shows in the next call. The last two tests cover
 * the texts, labels and icons shown for accounts and models.
 */
#include "ai/answers/answer_routes.h"

#include "ai/chats/assistant_settings.h"
#include "ai/chats/chat.h"
#include "ai/recaps/recap_period.h"
#include "kit/icon_glyph.h"
#include "model/note_store.h"

#include "testing/model/record_store_fixture.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

const ModelOption kCodexMini{TuvoModelKind::codex, u"gpt-5-codex-mini"_s, u"Codex mini"_s};
const ModelOption kCodexMax{TuvoModelKind::codex, u"gpt-5-codex"_s, u"Codex"_s};
// Picked by position: a new order in claudeCodeOptions() or openRouterPresetOptions() changes
// which option these names mean, and the expectations on labels and alternatives with it.
const ModelOption kSonnet = claudeCodeOptions()[0];
const ModelOption kOpus = claudeCodeOptions()[1];
const ModelOption kStrong = openRouterPresetOptions()[1];
const ModelOption kDevice{TuvoModelKind::device, u"system"_s, u"On this device"_s};

class AnswerRoutesTest : public testing::RecordStoreFixture {
public:
  // Declared before state, which is built over it, so that state is destroyed first.
  std::unique_ptr<AssistantSettings> settings;
  std::unique_ptr<RouteState> state;

  void SetUp() override {
    RecordStoreFixture::SetUp();
    // The load is waited out so that the settings are built over a loaded file.
    testing::waitFor(file->load());
    settings = std::make_unique<AssistantSettings>(*file);
    state = std::make_unique<RouteState>(*settings);
  }
  // Gives a table row a fresh start inside one test. The empty object wipes saved consents,
  // switches and the default model; the new RouteState drops the sign-in and the listed models.
  // The settings object itself stays, so it has to pick up the value put under its key.
  void reset() {
    file->putNow(AssistantSettings::kKey.toString(), json::Object());
    state = std::make_unique<RouteState>(*settings);
  }
  [[nodiscard]] AnswerRoutes routes() const { return AnswerRoutes(*state); }
  // Replaces the whole entry for the account and marks it connected, as if a look at it had just
  // succeeded.
  void found(TuvoAccountKind kind, QList<ModelOption> models) {
    state->agents[kind] = AgentEntry{std::move(models), TuvoAccountStatus::connected};
  }
};

TEST_F(AnswerRoutesTest, OptionsAreTheSameByKindAndIdAndReadBackOnlyWhenWhole) {
  // The label plays no part: another label under the same kind and id is the same option, while
  // the same id under another kind is a different one.
  EXPECT_TRUE((ModelOption{TuvoModelKind::openRouter, u"openai/gpt-5.5"_s, u"Other"_s}.sameAs(kStrong)));
  EXPECT_FALSE((ModelOption{TuvoModelKind::codex, u"openai/gpt-5.5"_s, u"Strong"_s}.sameAs(kStrong)));
  // The id and label are there, so the unknown kind alone has to make the saved default read as
  // none.
  file->putNow(u"tuvoAi.v1"_s, json::parse(uR"({"defaultModel":{"kind":"gemini","id":"x","label":"y"}})"_s));
  EXPECT_FALSE(settings->defaultModel());
  // Nobody signed in and no account lists models: the cloud, which then asks for a sign-in.
  EXPECT_EQ(routes().defaultOption(), cloudModelOption());
  EXPECT_EQ(routes().checkRoute(routes().defaultOption()), RouteBlocker(NeedsSignIn{}));
}

TEST_F(AnswerRoutesTest, ACodexModelRunsUntilCodexListsOthersThenTheFirstListedOneTakesOver) {
  state->currentChatModel = kCodexMax;
  EXPECT_TRUE(routes().canRun(kCodexMax)) << "not looked at yet";
  EXPECT_EQ(routes().effectiveOption(), kCodexMax);
  // Once connected, the list decides: kCodexMax is not in it, so the chat's own model gives way to
  // the first listed one.
  found(TuvoAccountKind::codex, {kCodexMini});
  EXPECT_FALSE(routes().canRun(kCodexMax));
  EXPECT_EQ(routes().effectiveOption(), kCodexMini);
  // Only the status changes. The entry still lists kCodexMini, so it is the failed look, not an
  // empty list, that lets kCodexMax stand again.
  state->agents[TuvoAccountKind::codex].status = TuvoAccountStatus::error;
  EXPECT_EQ(routes().effectiveOption(), kCodexMax) << "a failed look still lets the question go";
}

TEST_F(AnswerRoutesTest, RouteChecks) {
  // One row: arrange runs on a freshly reset fixture, then option and recordingChat go to
  // checkRoute. A want of nullopt means that the route is open.
  struct Case {
    const char *name;
    ModelOption option;
    bool recordingChat;
    std::function<void(AnswerRoutesTest &)> arrange;
    std::optional<RouteBlocker> want;
  };
  const auto signedIn = [](AnswerRoutesTest &t) { t.state->signedIn = true; };
  const QList<Case> cases{
      {"device, nobody signed in", kDevice, false, [](AnswerRoutesTest &) {},
       RouteUnavailable{u"This device can't run an on-device model."_s, {}, true}},
      {"device, signed in: the cloud offered", kDevice, false, signedIn,
       RouteUnavailable{u"This device can't run an on-device model."_s, {cloudModelOption()}, true}},
      {"cloud, signed out", cloudModelOption(), false, [](AnswerRoutesTest &) {}, NeedsSignIn{}},
      {"cloud, no consent", cloudModelOption(), false, signedIn, NeedsCloudConsent{false}},
      {"cloud, recording consent is not enough outside a recording", cloudModelOption(), false,
       [](AnswerRoutesTest &t) {
         // Same arrangement as the next row, which differs only in recordingChat: the narrower
         // consent opens a recording chat and nothing else.
         t.state->signedIn = true;
         t.settings->giveRecordingCloudConsent();
       },
       NeedsCloudConsent{false}},
      {"cloud, recording consent opens a recording chat", cloudModelOption(), true,
       [](AnswerRoutesTest &t) {
         t.state->signedIn = true;
         t.settings->giveRecordingCloudConsent();
       },
       std::nullopt},
      {"cloud, recording chat without consent", cloudModelOption(), true, signedIn, NeedsCloudConsent{true}},
      {"cloud, consent", cloudModelOption(), false,
       [](AnswerRoutesTest &t) {
         t.state->signedIn = true;
         t.settings->giveCloudConsent();
       },
       std::nullopt},
      {"openRouter without a key, consent given", kStrong, false,
       [](AnswerRoutesTest &t) { t.settings->giveAccountConsent(TuvoAccountKind::openRouter); }, std::nullopt},
      {"openRouter, no consent", kStrong, false, [](AnswerRoutesTest &) {},
       NeedsAccountConsent{TuvoAccountKind::openRouter}},
      {"claude code turned off", kOpus, false,
       [](AnswerRoutesTest &t) {
         // Consent is given, so the switch alone stops the route. The alternatives come down to
         // kCodexMini: Claude Code's own options go with the switch, and the cloud is not offered
         // because nobody is signed in.
         t.found(TuvoAccountKind::claudeCode, claudeCodeOptions());
         t.found(TuvoAccountKind::codex, {kCodexMini});
         t.settings->giveAccountConsent(TuvoAccountKind::claudeCode);
         t.settings->setAccountEnabled(TuvoAccountKind::claudeCode, false);
       },
       ProviderNotConnected{TuvoAccountKind::claudeCode, {kCodexMini}}},
      {"codex lists other models", kCodexMax, false,
       [](AnswerRoutesTest &t) {
         // No consent for codex is given, yet the blocker is the connection: that check comes
         // before consent. The alternatives run cloud, codex, Claude Code.
         t.state->signedIn = true;
         t.found(TuvoAccountKind::codex, {kCodexMini});
         t.found(TuvoAccountKind::claudeCode, claudeCodeOptions());
       },
       ProviderNotConnected{TuvoAccountKind::codex, {cloudModelOption(), kCodexMini, kSonnet, kOpus}}},
  };
  for (const Case &c : cases) {
    // Without this a consent would leak into later rows: the recording consent given in one row
    // would open the "recording chat without consent" row that follows it.
    reset();
    c.arrange(*this);
    EXPECT_EQ(routes().checkRoute(c.option, c.recordingChat), c.want) << c.name;
  }
}

TEST_F(AnswerRoutesTest, AlternativesStartWithTheCloudAndNeverOfferTheOptionItself) {
  state->signedIn = true;
  found(TuvoAccountKind::claudeCode, claudeCodeOptions());
  // A key that is not rejected, plus the presets as its list, makes the openRouter options
  // available as alternatives.
  state->openRouter = openRouterStatus(u"sk-or-1234567"_s, false, openRouterPresetOptions());
  // Only kSonnet itself is left out; its sibling kOpus stays. The three presets keep their own
  // order, with kStrong in the middle.
  EXPECT_EQ(routes().alternativesFor(kSonnet),
            (QList<ModelOption>{cloudModelOption(), kOpus, openRouterPresetOptions()[0], kStrong,
                                openRouterPresetOptions()[2]}));
  EXPECT_FALSE(routes().alternativesFor(cloudModelOption()).contains(cloudModelOption()));
  settings->setAccountEnabled(TuvoAccountKind::claudeCode, false);
  EXPECT_FALSE(routes().alternativesFor(kStrong).contains(kSonnet)) << "turned off: gone from the alternatives";
  // Recaps ask for no consent: only what stops the route itself counts.
  EXPECT_EQ(routes().modelAvailability(cloudModelOption()), std::nullopt);
  // The wanted list comes from alternativesFor itself, so this checks the kind of blocker and that
  // it carries that same list.
  EXPECT_EQ(routes().modelAvailability(kSonnet), RouteBlocker(ProviderNotConnected{
                                                     TuvoAccountKind::claudeCode, routes().alternativesFor(kSonnet)}));
}

// Walks up the order of choice one step at a time: the cloud when nothing is listed, then the
// first listed option, then the cloud once signed in, then the saved default. Each step keeps the
// state of the one before.
TEST_F(AnswerRoutesTest, TheDefaultAndTheFallback) {
  EXPECT_EQ(routes().fallbackOption(), cloudModelOption()) << "nothing listed anywhere";
  found(TuvoAccountKind::claudeCode, claudeCodeOptions());
  EXPECT_EQ(routes().fallbackOption(), kSonnet);
  EXPECT_EQ(routes().defaultOption(), kSonnet);
  state->signedIn = true;
  EXPECT_EQ(routes().defaultOption(), cloudModelOption());
  settings->setDefaultModel(kOpus);
  EXPECT_EQ(routes().defaultOption(), kOpus);
  settings->setAccountEnabled(TuvoAccountKind::claudeCode, false);
  EXPECT_EQ(routes().defaultOption(), kOpus) << "nothing replaces a Claude Code option: the check says why";
  // The saved default is still kOpus, so kStrong can only come from chosenOption.
  state->chosenOption = kStrong;
  EXPECT_EQ(routes().effectiveOption(), kStrong) << "no current chat: the option picked for the next one";
}

TEST_F(AnswerRoutesTest, StatusesAndTheirTexts) {
  found(TuvoAccountKind::codex, {kCodexMini});
  settings->setAccountEnabled(TuvoAccountKind::codex, false);
  const QList<ProviderStatus> s = routes().statuses();
  // Fatal, because the lines below index into the list.
  ASSERT_EQ(s.size(), 3);
  // Turning an account off leaves its state as connected; only the last field tells that it is
  // off.
  EXPECT_EQ(s[0], (ProviderStatus{TuvoAccountKind::codex, TuvoAccountStatus::connected, {}, std::nullopt, false}));
  EXPECT_EQ(s[1].state, TuvoAccountStatus::notConnected);
  EXPECT_EQ(s[2].kind, TuvoAccountKind::openRouter);

  struct Case {
    ProviderStatus status;
    QString want;
  };
  // The key text shows the last four characters, so "sk-or-v1-9f3e" gives 9f3e and the
  // four-character "abcd" appears whole. A rejected key gets a text without its ending.
  const QList<Case> cases{
      {openRouterStatus(u"abcd"_s, false, {}), u"Key ending abcd, kept on this computer"_s},
      {openRouterStatus(u"sk-or-v1-9f3e"_s, false, {}), u"Key ending 9f3e, kept on this computer"_s},
      {openRouterStatus(u"sk"_s, true, {}), u"This key was rejected"_s},
      {openRouterStatus(std::nullopt, false, {}), u"Get a key, then add it here, for answers from a plan you pay for"_s},
      {{TuvoAccountKind::codex, TuvoAccountStatus::connected, {}, std::nullopt, true}, u"Found on this computer"_s},
      {{TuvoAccountKind::claudeCode, TuvoAccountStatus::error, {}, std::nullopt, true},
       u"Signed out. Sign in there, then check again"_s},
      {{TuvoAccountKind::claudeCode, TuvoAccountStatus::connecting, {}, std::nullopt, true},
       u"Not found on this computer. Install it, sign in, then check again"_s},
  };
  for (const Case &c : cases) EXPECT_EQ(providerStatusText(c.status), c.want) << c.want.toStdString();
}

TEST_F(AnswerRoutesTest, LabelsIconsAndUnreadableMessages) {
  // Labels follow the kind and id, not the label carried by the option: the unlisted "haiku"
  // labelled "x" still reads as plain Claude Code.
  EXPECT_EQ(modelLabel(kOpus), u"Claude Code, deeper"_s);
  EXPECT_EQ(modelLabel({TuvoModelKind::claudeCode, u"haiku"_s, u"x"_s}), u"Claude Code"_s);
  EXPECT_EQ(modelLabel({TuvoModelKind::openRouter, u"meta/llama"_s, u"x"_s}), u"Your key"_s);
  EXPECT_EQ(modelLabel(openRouterPresetOptions()[2]), u"Careful"_s);
  EXPECT_EQ(modelLabel(kDevice), u"On this device"_s);
  EXPECT_EQ(modelKindIcon(TuvoModelKind::device).codePoint, 0xE0C8);
  EXPECT_EQ(modelKindIcon(TuvoModelKind::cloud).codePoint, 0xE0D3);
  EXPECT_EQ(modelKindIcon(TuvoModelKind::claudeCode).codePoint, 0xE0E0);
  EXPECT_EQ(modelKindIcon(TuvoModelKind::openRouter).codePoint, 0xE0E1);
  EXPECT_EQ(aiFailureTypeName(AiBusyError{u"busy"_s, true, std::chrono::seconds(30)}), u"AiBusyError"_s);

  NoteStore notes(*file, clock);
  testing::waitFor(notes.load());
  const Note hidden = notes.createNote(u"secret"_s, false, true);
  const Note gone = notes.createNote(u"old"_s);
  // The local copy was made before this, so the message below has to come from the store's present
  // state, looked up by id.
  notes.trashNotes({gone->id});
  EXPECT_EQ(recordingUnreadableMessage({hidden->id, u"h"_s}, notes), u"Tuvo AI doesn't read hidden notes."_s);
  EXPECT_EQ(recordingUnreadableMessage({gone->id, u"h"_s}, notes), u"Tuvo AI doesn't read notes in Recently deleted."_s);
  // An id that the store doesn't hold gets the transcript message instead of one about hidden or
  // deleted notes.
  EXPECT_EQ(recordingUnreadableMessage({u"nope"_s, u"h"_s}, notes), u"This recording has no transcript to read."_s);
  EXPECT_EQ(periodUnreadableMessage({RecapKind::month, QDate(2026, 1, 1)}),
            u"Tuvo AI can\u2019t read January here. Remove it to ask about all your notes."_s);
}

}  // namespace
}  // namespace tuvo
