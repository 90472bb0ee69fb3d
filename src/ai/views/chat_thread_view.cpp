/*
 * Builds the whole conversation once, in the constructor: messages become bubbles and answer views
 * in order, then at most one trailing item follows, either the failure card or the reading
 * indicator. No method here rebuilds the column, so it shows the chat and controller as they were
 * at construction. Two scroll bar connections share m_stickToEnd to keep the end in view.
 */
#include "ai/views/chat_thread_view.h"
#include "kit/theme/views/interface_lengths.h"

#include "ai/answers/answer_card_text.h"
#include "ai/assistant/assistant_controller.h"
#include "ai/views/answer_failure_card.h"
#include "ai/views/answer_view.h"
#include "ai/views/styled_label.h"
#include "ai/views/user_message_bubble.h"

#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

constexpr int kThreadItemGap = 18;

}  // namespace

ChatThreadView::ChatThreadView(ChatThreadInputs inputs, QWidget *parent)
    : QScrollArea(parent), m_inputs(std::move(inputs)) {
  QVBoxLayout *items = makeScrollColumn(*this, u"tuvo-ai-thread"_s);
  setScaledSpacing(*items, kThreadItemGap);
  m_column = widget();
  // A thread shorter than the area sits at the bottom of it.
  items->addStretch(1);

  AssistantController &controller = *m_inputs.controller;
  // The parameter has been moved from by now, so the chat is read from the member.
  const Chat &chat = m_inputs.chat;
  std::optional<qint64> periodNotes;
  if (chat.scope) {
    if (const std::optional<PeriodSummary> summary = controller.periodSummary(*chat.scope)) {
      periodNotes = summary->counts.notes;
    }
  }
  for (const ChatMessage &message : chat.messages) {
    if (message.role == TuvoRole::user) {
      items->addWidget(new UserMessageBubble(message.text, m_column));
      continue;
    }
    AnswerViewInputs answer{message,
                            controller.answerMaterial(chat, message),
                            answerRouteLabel(message),
                            chat.scope,
                            periodNotes,
                            m_inputs.noteTitle,
                            m_inputs.openNote,
                            m_inputs.now,
                            m_inputs.zone};
    items->addWidget(new AnswerView(std::move(answer), m_column));
  }
  // A blocker takes precedence over the busy state. Without one, the indicator needs a busy
  // controller and a last message from the user.
  if (const std::optional<RouteBlocker> &blocker = controller.blocker()) {
    m_card = new AnswerFailureCard(controller, *blocker, m_inputs.failureHost, m_column);
    items->addWidget(m_card);
  } else if (controller.busy() && !chat.messages.isEmpty() && chat.messages.last().role == TuvoRole::user) {
    items->addWidget(new ReadingNotesIndicator(m_column));
  }
  // It opens at its end and stays there while the person has not scrolled away from it.
  QScrollBar *bar = verticalScrollBar();
  // When content grows, the range changes before the value does, so the flag still tells where the
  // reader was: at 300 of 300, growth to 500 moves the bar to 500.
  connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
    if (m_stickToEnd) bar->setValue(maximum);
  });
  connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) { m_stickToEnd = value >= bar->maximum(); });
  scrollToEnd();
}

void ChatThreadView::scrollToEnd() { verticalScrollBar()->setValue(verticalScrollBar()->maximum()); }

}  // namespace tuvo
