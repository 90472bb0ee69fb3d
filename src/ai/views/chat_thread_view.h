#pragma once

// The conversation of a chat: each question as a bubble, each answer with the notes it read,
// then the failure card while a question is held back, or "Reading your notes…" while an
// answer is on its way. It opens at its end: the newest item stands at the bottom edge.
#include "ai/answers/answer_failure_notice.h"
#include "ai/chats/chat.h"
#include "core/time/instant.h"

#include <QScrollArea>
#include <QTimeZone>

#include <functional>
#include <optional>

namespace tuvo {

class AnswerFailureCard;
class AssistantController;

// What the thread and its answers hand on to their pieces.
struct ChatThreadInputs {
  AssistantController *controller = nullptr;
  Chat chat;
  // A live note's title; none for a missing, hidden or deleted note.
  std::function<std::optional<QString>(const QString &noteId)> noteTitle;
  std::function<void(const QString &noteId)> openNote;
  AnswerFailureHost failureHost;
  Instant now;
  QTimeZone zone = QTimeZone::systemTimeZone();
};

class ChatThreadView final : public QScrollArea {
  Q_OBJECT

public:
  explicit ChatThreadView(ChatThreadInputs inputs, QWidget *parent = nullptr);

  // Null unless a blocker is set.
  [[nodiscard]] AnswerFailureCard *failureCard() const { return m_card; }
  [[nodiscard]] QWidget *column() const { return m_column; }
  // Scrolls to the newest item.
  void scrollToEnd();

private:
  ChatThreadInputs m_inputs;
  QWidget *m_column;
  AnswerFailureCard *m_card = nullptr;
  bool m_stickToEnd = true;
};

}  // namespace tuvo
