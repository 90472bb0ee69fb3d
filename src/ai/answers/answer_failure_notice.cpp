/*
 * Turns the reason an answer could not be given into a notice, and later carries out the button
 * the person presses. Building the notice has no side effects: each button holds a NoticeAction
 * value with all that is needed to act on it. runNoticeAction takes that value and either asks the
 * controller to answer again or calls back into the host, which owns the picker and the settings
 * pages.
 */
#include "ai/answers/answer_failure_notice.h"

#include "ai/assistant/assistant_controller.h"
#include "kit/icon_glyph.h"

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

NoticeButton goAheadButton() { return {u"Go ahead"_s, NoticeButtonStyle::primary, {NoticeAction::goAhead}}; }
// Same action as "Go ahead"; only the label and the style differ.
NoticeButton tryAgainButton() { return {u"Try again"_s, NoticeButtonStyle::plain, {NoticeAction::goAhead}}; }
NoticeButton pickAnotherButton() { return {u"Pick another"_s, NoticeButtonStyle::plain, {NoticeAction::pickAnother}}; }

// The option travels inside the action, so the retry uses the very model named on the label.
NoticeButton alternativeButton(const ModelOption &option, NoticeButtonStyle style = NoticeButtonStyle::plain) {
  return {u"Use "_s + modelLabel(option), style, {NoticeAction::useOption, option}};
}

// The first two alternatives, then "Pick another" when asked for or when more are left.
QList<NoticeButton> alternativeButtons(const QList<ModelOption> &alternatives, bool alwaysPickAnother) {
  // Three alternatives give two buttons and "Pick another"; two give just their own buttons unless
  // alwaysPickAnother is set; none may give an empty list.
  QList<NoticeButton> out;
  // The type is spelled out because the literal 2 is an int and size() is a qsizetype, which
  // std::min would not accept together.
  for (qsizetype i = 0; i < std::min<qsizetype>(2, alternatives.size()); ++i) out.append(alternativeButton(alternatives[i]));
  if (alwaysPickAnother || alternatives.size() > 2) out.append(pickAnotherButton());
  return out;
}

QString accountConsentText(TuvoAccountKind kind) {
  switch (kind) {
    case TuvoAccountKind::openRouter:
      return u"Your question and the notes it reads leave this computer through your key. Hidden notes never do. "
             u"Turn this off in Settings \u203a Voice & AI."_s;
    case TuvoAccountKind::claudeCode:
      return u"Your question and the notes it reads leave this computer through Claude Code. Hidden notes never do. "
             u"Turn this off in Settings \u203a Voice & AI."_s;
    case TuvoAccountKind::codex:
      return u"Your question and the notes it reads leave this computer through Codex, under your ChatGPT plan. "
             u"Hidden notes never do. Turn this off in Settings \u203a Voice & AI."_s;
  }
  // Reached only for a kind without a case above; the notice then shows an empty paragraph.
  return {};
}

}  // namespace

// The blocker holds one alternative at a time, so one branch at most fills the notice.
// effectiveOption is used only for the offline text, and canOpenAccountSettings only for the
// sign-in button.
AnswerFailureNotice answerFailureNotice(const RouteBlocker &blocker, const ModelOption &effectiveOption,
                                        bool canOpenAccountSettings) {
  AnswerFailureNotice notice;
  if (const auto *unavailable = std::get_if<RouteUnavailable>(&blocker)) {
    notice.icon = &iconWarning();
    notice.title = u"Couldn\u2019t answer"_s;
    notice.paragraphs = {unavailable->message};
    // When trying again is pointless, "Pick another" is always offered, so the notice has a way on
    // even with no alternatives. When it may help, "Try again" comes last instead.
    notice.buttons = alternativeButtons(unavailable->alternatives, !unavailable->retryable);
    if (unavailable->retryable) notice.buttons.append(tryAgainButton());
  } else if (const auto *signIn = std::get_if<NeedsSignIn>(&blocker)) {
    notice.icon = &iconCloud();
    notice.title = u"Sign in to use Tuvo AI Cloud"_s;
    notice.paragraphs = {u"You\u2019re signed out on this computer. Sign in again, or use your own AI account."_s};
    // Without a page to open, the button would do nothing when pressed, so it is left out.
    if (canOpenAccountSettings) {
      notice.buttons.append({u"Sign in"_s, NoticeButtonStyle::primary, {NoticeAction::openAccountSettings}});
    }
    notice.buttons.append(
        {u"Use your own account"_s, NoticeButtonStyle::quiet, {NoticeAction::openAssistantSettings}});
    // first() needs a list that is not empty. One alternative is enough here, kept quiet so that
    // signing in stands out.
    if (!signIn->alternatives.isEmpty()) {
      notice.buttons.append(alternativeButton(signIn->alternatives.first(), NoticeButtonStyle::quiet));
    }
  } else if (const auto *provider = std::get_if<ProviderNotConnected>(&blocker)) {
    notice.icon = &iconWarning();
    // This kind works through a key, so it is sent to Settings; the others sign in within their
    // own program and are checked again.
    if (provider->kind == TuvoAccountKind::openRouter) {
      notice.title = u"This key was rejected"_s;
      notice.paragraphs = {u"Check the key in Settings."_s};
      notice.buttons.append({u"Open Settings"_s, NoticeButtonStyle::plain, {NoticeAction::openAssistantSettings}});
    } else {
      const QString name = tuvoAccountLabel(provider->kind);
      // Looked at before the signed-out text, because signing in would not help with a version
      // that cannot be used.
      if (provider->unsupportedVersion) {
        notice.title = name + u" can\u2019t answer here yet"_s;
        notice.paragraphs = {unsupportedCodexText(*provider->unsupportedVersion) + u'.'};
      } else {
        notice.title = name + u" is signed out"_s;
        notice.paragraphs = {u"Sign in inside "_s + name + u", then check again."_s};
      }
      // The nullopt fills the option's place so that the kind lands in the field after it.
      notice.buttons.append(
          {u"Check again"_s, NoticeButtonStyle::plain, {NoticeAction::checkAgain, std::nullopt, provider->kind}});
    }
    notice.buttons += alternativeButtons(provider->alternatives, true);
  } else if (std::holds_alternative<RouteOffline>(blocker)) {
    notice.icon = &iconWifiOff();
    notice.title = u"You\u2019re offline"_s;
    notice.paragraphs = {modelLabel(effectiveOption) + u" needs a connection."_s};
    notice.buttons = {tryAgainButton()};
  } else if (const auto *account = std::get_if<NeedsAccountConsent>(&blocker)) {
    notice.icon = account->kind == TuvoAccountKind::openRouter ? &iconKey() : &iconTerminal();
    notice.title = u"Leaves this computer"_s;
    notice.paragraphs = {accountConsentText(account->kind)};
    notice.buttons = {goAheadButton(), pickAnotherButton()};
  } else if (const auto *cloud = std::get_if<NeedsCloudConsent>(&blocker)) {
    notice.icon = &iconCloud();
    notice.title = u"Before the first answer"_s;
    // A question about a recording sends its transcript rather than matching notes, so the
    // sentence on hidden notes is left out.
    if (cloud->forRecording) {
      notice.paragraphs = {u"Tuvo AI sends your question and this transcript through Tuvo cloud, where an AI service "
                           u"answers it. Tuvo keeps nothing, and it is never used to train AI."_s};
    } else {
      notice.paragraphs = {u"Tuvo AI sends your question and only the notes that match it through Tuvo cloud, where "
                           u"an AI service answers it. Tuvo keeps nothing, and it is never used to train AI."_s,
                           u"Hidden notes are never used, locked or unlocked."_s};
    }
    notice.buttons = {goAheadButton()};
  }
  return notice;
}

// The action and the host are taken by value, so they live in the coroutine's frame across each
// co_await. The controller is only referenced and must outlive the task.
QCoro::Task<void> runNoticeAction(AssistantController &controller, NoticeAction action, AnswerFailureHost host) {
  switch (action.kind) {
    case NoticeAction::goAhead: co_await controller.goAhead(); break;
    case NoticeAction::useOption:
      // An action without an option does nothing, as does a host callback that was not set.
      if (action.option) co_await controller.retryWithOption(*action.option);
      break;
    case NoticeAction::checkAgain:
      // Going ahead on an agent that is not connected looks at it again first and answers only
      // when it is connected now; a look of our own before it would run the agent twice.
      co_await controller.goAhead();
      break;
    case NoticeAction::pickAnother:
      if (host.pickAnother) host.pickAnother();
      break;
    case NoticeAction::openAssistantSettings:
      if (host.openAssistantSettings) host.openAssistantSettings();
      break;
    case NoticeAction::openAccountSettings:
      if (host.openAccountSettings) host.openAccountSettings();
      break;
  }
}

}  // namespace tuvo
