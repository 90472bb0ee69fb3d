#pragma once

// What the card in place of an unanswered question says and offers, by the blocker that held
// the question back, and what each of its buttons does to the assistant.
#include "ai/answers/answer_routes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tuvo {

class AssistantController;
struct IconGlyph;

enum class NoticeButtonStyle { primary, plain, quiet };

struct NoticeAction {
  enum Kind { goAhead, pickAnother, useOption, openAssistantSettings, openAccountSettings, checkAgain };
  Kind kind = goAhead;
  std::optional<ModelOption> option = {};     // useOption
  std::optional<TuvoAccountKind> agent = {};  // checkAgain
  friend bool operator==(const NoticeAction &, const NoticeAction &) = default;
};

struct NoticeButton {
  QString label;
  NoticeButtonStyle style = NoticeButtonStyle::plain;
  NoticeAction action;
  friend bool operator==(const NoticeButton &, const NoticeButton &) = default;
};

struct AnswerFailureNotice {
  const IconGlyph *icon = nullptr;
  QString title;
  QStringList paragraphs;
  QList<NoticeButton> buttons;
};

// effectiveOption names the route an offline question waits for; without an account
// settings action there is no "Sign in".
[[nodiscard]] AnswerFailureNotice answerFailureNotice(const RouteBlocker &blocker, const ModelOption &effectiveOption,
                                                      bool canOpenAccountSettings);

// The host panel's part of the buttons; an empty action leaves its button out or does nothing.
struct AnswerFailureHost {
  std::function<void()> pickAnother;
  std::function<void()> openAssistantSettings;
  std::function<void()> openAccountSettings;
};

QCoro::Task<void> runNoticeAction(AssistantController &controller, NoticeAction action, AnswerFailureHost host);

}  // namespace tuvo
