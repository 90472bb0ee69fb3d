// The failure card's words and buttons for every blocker, and what each button then does to
// a real assistant controller whose providers answer or fail as scripted.
#include "ai/answers/answer_failure_notice.h"

#include "ai/answers/testdata/assistant_harness.h"
#include "ai/chats/assistant_settings.h"
#include "kit/icon_glyph.h"
#include "testing/wait_for.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

QString styleName(NoticeButtonStyle style) {
  switch (style) {
    case NoticeButtonStyle::primary: return u"primary"_s;
    case NoticeButtonStyle::plain: return u"plain"_s;
    case NoticeButtonStyle::quiet: return u"quiet"_s;
  }
  // The switch names all three styles, so this return is reached just for a value outside the
  // enum. The empty name then shows up as "()" in the compared text.
  return {};
}

// "Go ahead (primary), Pick another (plain)"
QString buttonsOf(const AnswerFailureNotice &notice) {
  QStringList out;
  for (const NoticeButton &b : notice.buttons) out << b.label + u" ("_s + styleName(b.style) + u')';
  return out.join(u", "_s);
}

// Looks a preset up by the label on its button. A label that is not in the list gives an empty
// option, so a renamed preset shows up as a mismatch in the button text or the paragraph instead
// of stopping the run.
ModelOption preset(const QString &label) {
  for (const ModelOption &o : openRouterPresetOptions())
    if (o.label == label) return o;
  return {};
}

// Stands in both as the route in use and as an alternative. Its label is what the card puts after
// "Use ", giving "Use Codex".
const ModelOption kCodex{TuvoModelKind::codex, u"gpt-5.5-codex"_s, u"Codex"_s};

// One row of the table: blocker, effective and accountSettings go into answerFailureNotice, and
// the fields from icon on are what must come out. The buttons are written in the form of
// buttonsOf, so their order and style are checked along with their labels.
struct NoticeCase {
  const char *name;
  RouteBlocker blocker;
  ModelOption effective;
  bool accountSettings;
  const IconGlyph &icon;
  QString title;
  QStringList paragraphs;
  QString buttons;
};

TEST(AnswerFailureNotice, EveryBlockerHasItsWordsAndButtons) {
  // The words for a question about notes. The recording row spells out its own text, since there a
  // transcript is sent instead of matching notes.
  const QString sending = u"Tuvo AI sends your question and only the notes that match it through Tuvo cloud, where an "
                          u"AI service answers it. Tuvo keeps nothing, and it is never used to train AI."_s;
  // Starts with a space because it is joined straight onto the sentence that names the account.
  // The three account consent rows share it, so they differ only in that sentence and the icon.
  const QString tail = u" Hidden notes never do. Turn this off in Settings \u203a Voice & AI."_s;
  // The Unavailable rows pin how the buttons depend on the alternatives. Three alternatives give
  // only the first two as "Use" buttons, with "Pick another" for the rest. One alternative drops
  // "Pick another" if the question can be retried and keeps it if not. With no alternative, "Pick
  // another" stands alone. In the signed-out rows two alternatives are passed, Codex and Fast, and
  // only Codex gets a button.
  const NoticeCase cases[] = {
      {"UnavailableWithThreeAlternatives",
       RouteUnavailable{u"This device can't run an on-device model."_s,
                        {cloudModelOption(), preset(u"Fast"_s), preset(u"Strong"_s)}, true},
       cloudModelOption(), true, iconWarning(), u"Couldn\u2019t answer"_s,
       {u"This device can't run an on-device model."_s},
       u"Use Tuvo AI Cloud (plain), Use Fast (plain), Pick another (plain), Try again (plain)"_s},
      {"UnavailableFromAHiddenRecording", RouteUnavailable{u"Tuvo AI doesn't read hidden notes."_s, {}, false},
       cloudModelOption(), true, iconWarning(), u"Couldn\u2019t answer"_s, {u"Tuvo AI doesn't read hidden notes."_s},
       u"Pick another (plain)"_s},
      {"UnavailableWithOneRetryableAlternative", RouteUnavailable{u"Busy."_s, {cloudModelOption()}, true},
       cloudModelOption(), true, iconWarning(), u"Couldn\u2019t answer"_s, {u"Busy."_s},
       u"Use Tuvo AI Cloud (plain), Try again (plain)"_s},
      {"UnavailableWithOneAlternativeNotRetryable", RouteUnavailable{u"No."_s, {cloudModelOption()}, false},
       cloudModelOption(), true, iconWarning(), u"Couldn\u2019t answer"_s, {u"No."_s},
       u"Use Tuvo AI Cloud (plain), Pick another (plain)"_s},
      {"SignedOut", NeedsSignIn{{kCodex, preset(u"Fast"_s)}}, cloudModelOption(), true, iconCloud(),
       u"Sign in to use Tuvo AI Cloud"_s,
       {u"You\u2019re signed out on this computer. Sign in again, or use your own AI account."_s},
       u"Sign in (primary), Use your own account (quiet), Use Codex (quiet)"_s},
      {"SignedOutWithoutAccountSettings", NeedsSignIn{{kCodex, preset(u"Fast"_s)}}, cloudModelOption(), false,
       iconCloud(), u"Sign in to use Tuvo AI Cloud"_s,
       {u"You\u2019re signed out on this computer. Sign in again, or use your own AI account."_s},
       u"Use your own account (quiet), Use Codex (quiet)"_s},
      {"KeyRejected", ProviderNotConnected{TuvoAccountKind::openRouter, {cloudModelOption()}}, preset(u"Fast"_s), true,
       iconWarning(), u"This key was rejected"_s, {u"Check the key in Settings."_s},
       u"Open Settings (plain), Use Tuvo AI Cloud (plain), Pick another (plain)"_s},
      {"ClaudeCodeSignedOut", ProviderNotConnected{TuvoAccountKind::claudeCode, {}}, claudeCodeOptions().first(), true,
       iconWarning(), u"Claude Code is signed out"_s, {u"Sign in inside Claude Code, then check again."_s},
       u"Check again (plain), Pick another (plain)"_s},
      {"CodexSignedOut", ProviderNotConnected{TuvoAccountKind::codex, {}}, kCodex, true, iconWarning(),
       u"Codex is signed out"_s, {u"Sign in inside Codex, then check again."_s},
       u"Check again (plain), Pick another (plain)"_s},
      {"CodexTooNewIsNotCalledSignedOut",
       ProviderNotConnected{TuvoAccountKind::codex, {}, u"codex-cli 0.169.1"_s}, kCodex, true, iconWarning(),
       u"Codex can\u2019t answer here yet"_s,
       {u"This Codex version (codex-cli 0.169.1) is newer than Tuvo Notes supports (0.160)."_s},
       u"Check again (plain), Pick another (plain)"_s},
      {"OfflineNamesTheRoute", RouteOffline{}, preset(u"Careful"_s), true, iconWifiOff(), u"You\u2019re offline"_s,
       {u"Careful needs a connection."_s}, u"Try again (plain)"_s},
      {"OpenRouterConsent", NeedsAccountConsent{TuvoAccountKind::openRouter}, preset(u"Fast"_s), true, iconKey(),
       u"Leaves this computer"_s,
       {u"Your question and the notes it reads leave this computer through your key."_s + tail},
       u"Go ahead (primary), Pick another (plain)"_s},
      {"ClaudeCodeConsent", NeedsAccountConsent{TuvoAccountKind::claudeCode}, claudeCodeOptions().first(), true,
       iconTerminal(), u"Leaves this computer"_s,
       {u"Your question and the notes it reads leave this computer through Claude Code."_s + tail},
       u"Go ahead (primary), Pick another (plain)"_s},
      {"CodexConsent", NeedsAccountConsent{TuvoAccountKind::codex}, kCodex, true, iconTerminal(),
       u"Leaves this computer"_s,
       {u"Your question and the notes it reads leave this computer through Codex, under your ChatGPT plan."_s + tail},
       u"Go ahead (primary), Pick another (plain)"_s},
      {"CloudConsent", NeedsCloudConsent{false}, cloudModelOption(), true, iconCloud(), u"Before the first answer"_s,
       {sending, u"Hidden notes are never used, locked or unlocked."_s}, u"Go ahead (primary)"_s},
      {"CloudConsentForARecording", NeedsCloudConsent{true}, cloudModelOption(), true, iconCloud(),
       u"Before the first answer"_s,
       {u"Tuvo AI sends your question and this transcript through Tuvo cloud, where an AI service answers it. Tuvo "
        u"keeps nothing, and it is never used to train AI."_s},
       u"Go ahead (primary)"_s},
  };
  for (const NoticeCase &c : cases) {
    // Every row runs through the same checks below, so the trace is what tells which row a failed
    // check belongs to.
    SCOPED_TRACE(c.name);
    const AnswerFailureNotice notice = answerFailureNotice(c.blocker, c.effective, c.accountSettings);
    // An ASSERT because the next line reads through the pointer. A null icon ends the whole test
    // here, and the rows after it are not run.
    ASSERT_NE(notice.icon, nullptr);
    EXPECT_EQ(notice.icon->codePoint, c.icon.codePoint);
    EXPECT_EQ(notice.title, c.title);
    EXPECT_EQ(notice.paragraphs, c.paragraphs);
    EXPECT_EQ(buttonsOf(notice), c.buttons);
  }
  // The loop compares each card with the same icon functions the card may use, so a changed glyph
  // could pass there unnoticed. These lines pin the code points themselves.
  EXPECT_EQ(iconWarning().codePoint, 0xE067);
  EXPECT_EQ(iconCloud().codePoint, 0xE0D3);
  EXPECT_EQ(iconTerminal().codePoint, 0xE0E0);
  EXPECT_EQ(iconKey().codePoint, 0xE0E1);
  EXPECT_EQ(iconWifiOff().codePoint, 0xE0E2);
}

// Each button pressed on the card the controller's own blocker gives.
class NoticeButtons : public testing::AssistantHarness {
protected:
  // The harness is set up first, then each host callback is given a counter to raise. Nothing
  // opens in these tests: a button that belongs to the host panel is proved by its count. The
  // callbacks capture the fixture, which outlives them.
  void SetUp() override {
    AssistantHarness::SetUp();
    host.pickAnother = [this] { ++picked; };
    host.openAssistantSettings = [this] { ++assistantSettings; };
    host.openAccountSettings = [this] { ++accountSettings; };
  }
  // Builds the card from the controller's present state on each call, so it has to be called again
  // after a press. The controller must hold a blocker, since the optional is read without a check.
  // Account settings are passed as available, so "Sign in" is offered when signed out.
  AnswerFailureNotice notice() {
    return answerFailureNotice(*controller->blocker(), controller->effectiveOption(), true);
  }
  // Presses a button the way a user would, by the label on the present card, and so also proves
  // that the card offers it. The card is kept in a local because running the action may change the
  // controller's blocker while the loop still refers to the button. A label that is missing fails
  // the test and lists the buttons that were there.
  void press(const QString &label) {
    const AnswerFailureNotice shown = notice();
    for (const NoticeButton &b : shown.buttons) {
      if (b.label != label) continue;
      run(runNoticeAction(*controller, b.action, host));
      return;
    }
    ADD_FAILURE() << "no button " << label.toStdString() << " among " << buttonsOf(shown).toStdString();
  }

  // Handed to runNoticeAction by value on each press. The copied callbacks still point at this
  // fixture, so the counts add up across presses.
  AnswerFailureHost host;
  int picked = 0;
  int assistantSettings = 0;
  int accountSettings = 0;
};

TEST_F(NoticeButtons, GoAheadStoresTheCloudConsentAndAnswers) {
  run(controller->ask(u"What did I plan?"_s));
  ASSERT_TRUE(controller->blocker());
  // The false marks a question about notes and not about a recording; the two have separate words
  // and separate consents.
  EXPECT_EQ(*controller->blocker(), RouteBlocker(NeedsCloudConsent{false}));
  // Nothing may reach the cloud before consent is given, so the provider must not have seen the
  // question yet.
  EXPECT_TRUE(cloud->asked.isEmpty());
  press(u"Go ahead"_s);
  EXPECT_TRUE(settings().hasCloudConsent());
  // Consent for notes must not pass for consent to send a recording's transcript.
  EXPECT_FALSE(settings().hasRecordingCloudConsent());
  EXPECT_FALSE(controller->blocker());
  // The question was asked once, before the consent. The button itself sends the held question on,
  // so the test does not ask again.
  EXPECT_EQ(cloud->asked.size(), 1);
  EXPECT_EQ(answers(), 1);
}

TEST_F(NoticeButtons, GoAheadAddsTheAccountConsentAndPickAnotherOnlyOpensThePicker) {
  controller->chooseOption(openRouterPresetOptions().first());
  run(controller->ask(u"What did I plan?"_s));
  ASSERT_EQ(*controller->blocker(), RouteBlocker(NeedsAccountConsent{TuvoAccountKind::openRouter}));
  // The picker is the host's part, so the controller must be left as it was: the blocker stays,
  // the provider is not asked, and "Go ahead" can still be pressed on the same card afterwards.
  press(u"Pick another"_s);
  EXPECT_EQ(picked, 1);
  EXPECT_TRUE(controller->blocker());
  EXPECT_TRUE(openRouter->asked.isEmpty());
  press(u"Go ahead"_s);
  EXPECT_TRUE(settings().hasAccountConsent(TuvoAccountKind::openRouter));
  EXPECT_EQ(openRouter->asked.size(), 1);
  EXPECT_EQ(answers(), 1);
}

TEST_F(NoticeButtons, AnAlternativeSwitchesTheChatAndTryAgainKeepsTheRoute) {
  // Given beforehand so that the later switch to the cloud answers at once and does not stop at
  // the consent card.
  settings().giveCloudConsent();
  controller->chooseOption({TuvoModelKind::device, u"gemma-4-e2b-it-litertlm"_s, u"On this device"_s});
  run(controller->ask(u"What did I plan?"_s));
  ASSERT_TRUE(std::holds_alternative<RouteUnavailable>(*controller->blocker()));
  // One alternative on a retryable blocker, so there is no "Pick another", as in the table above.
  EXPECT_EQ(buttonsOf(notice()), u"Use Tuvo AI Cloud (plain), Try again (plain)"_s);
  press(u"Try again"_s);
  EXPECT_TRUE(std::holds_alternative<RouteUnavailable>(*controller->blocker())) << "the same route cannot answer";
  // Trying again must not fall back to the cloud by itself. Only the button that names the cloud
  // may change where the question goes.
  EXPECT_TRUE(cloud->asked.isEmpty());
  press(u"Use Tuvo AI Cloud"_s);
  EXPECT_FALSE(controller->blocker());
  // The switch is stored in the chat, so it holds for later questions too and not just for the one
  // being retried.
  EXPECT_EQ(controller->currentChat()->model, cloudModelOption());
  EXPECT_EQ(cloud->asked.size(), 1);
  // The held question goes to the new route word for word.
  EXPECT_EQ(cloud->questions.last(), u"What did I plan?"_s);
  EXPECT_EQ(answers(), 1);
}

TEST_F(NoticeButtons, TryAgainAnswersAfterAFailureOrWhenBackOnline) {
  settings().giveCloudConsent();
  // The script is used up in order: the first ask meets a retryable error, the first "Try again"
  // finds the route offline, and the second has no failure left and is answered. A failed attempt
  // counts as asked too, hence the 3 below.
  cloud->failures = {AiFailure(AiError{u"Tuvo AI couldn't answer. Try again."_s, true}), AiFailure(AiOfflineError{})};
  run(controller->ask(u"What did I plan?"_s));
  ASSERT_TRUE(std::holds_alternative<RouteUnavailable>(*controller->blocker()));
  EXPECT_EQ(notice().paragraphs, QStringList{u"Tuvo AI couldn't answer. Try again."_s});
  press(u"Try again"_s);
  ASSERT_EQ(*controller->blocker(), RouteBlocker(RouteOffline{}));
  // An offline card names the effective option by its label, here the cloud's.
  EXPECT_EQ(notice().paragraphs, QStringList{u"Tuvo AI Cloud needs a connection."_s});
  press(u"Try again"_s);
  EXPECT_FALSE(controller->blocker());
  EXPECT_EQ(cloud->asked.size(), 3);
  EXPECT_EQ(answers(), 1);
}

TEST_F(NoticeButtons, SignInAndOwnAccountOnlyOpenSettingsThenSigningInAnswers) {
  settings().giveCloudConsent();
  account.set(false);
  run(controller->ask(u"What did I plan?"_s));
  ASSERT_TRUE(std::holds_alternative<NeedsSignIn>(*controller->blocker()));
  // The two buttons lead to different places: "Sign in" to the account settings, "Use your own
  // account" to the assistant settings. Each count must be exactly 1, which would also show a
  // button that opened both.
  press(u"Sign in"_s);
  press(u"Use your own account"_s);
  EXPECT_EQ(accountSettings, 1);
  EXPECT_EQ(assistantSettings, 1);
  EXPECT_TRUE(controller->blocker());
  EXPECT_TRUE(cloud->asked.isEmpty());
  account.set(true);
  // No button is pressed here. The change of account makes the controller answer the held question
  // on its own, outside run, so the test has to wait for it.
  waitUntil([&] { return answers() == 1; });
  EXPECT_FALSE(controller->blocker());
}

TEST_F(NoticeButtons, OpenSettingsForARejectedKeyAndCheckAgainKeepsTheCardWhileSignedOut) {
  const ModelOption fast = openRouterPresetOptions().first();
  settings().giveCloudConsent();
  // Without this consent the question would stop at the consent card and never reach the provider
  // that rejects the key.
  settings().giveAccountConsent(TuvoAccountKind::openRouter);
  openRouter->failures = {AiFailure(AgentFailure{TuvoAccountKind::openRouter})};
  controller->chooseOption(fast);
  run(controller->ask(u"What did I plan?"_s));
  ASSERT_TRUE(std::holds_alternative<ProviderNotConnected>(*controller->blocker()));
  EXPECT_EQ(buttonsOf(notice()), u"Open Settings (plain), Use Tuvo AI Cloud (plain), Pick another (plain)"_s);
  press(u"Open Settings"_s);
  EXPECT_EQ(assistantSettings, 1);
  // Still the one request from before: opening the settings does not send the question again.
  EXPECT_EQ(openRouter->asked.size(), 1);

  // An agent that is not connected stays on its card after "Check again".
  const NoticeAction checkAgain{NoticeAction::checkAgain, std::nullopt, TuvoAccountKind::claudeCode};
  controller->startNewChat();
  controller->chooseOption(claudeCodeOptions().first());
  // As above, consent comes first so that the missing connection is what holds the question back.
  settings().giveAccountConsent(TuvoAccountKind::claudeCode);
  run(controller->ask(u"And now?"_s));
  ASSERT_TRUE(controller->blocker());
  ASSERT_TRUE(std::holds_alternative<ProviderNotConnected>(*controller->blocker()));
  // The action is built by hand and not taken from the card, so this checks what it does apart
  // from the button's label.
  run(runNoticeAction(*controller, checkAgain, host));
  EXPECT_TRUE(controller->blocker());
  // Counts both questions of this test: neither the rejected key nor the agent that is not
  // connected produced an answer.
  EXPECT_EQ(answers(), 0);
}

}  // namespace
}  // namespace tuvo
