#pragma once

// One answer of the thread: its text, the card of the notes it read, and a row with the copy
// action and the route it took.
#include "ai/chats/chat.h"
#include "core/time/instant.h"

#include <QTimeZone>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;

namespace tuvo {

class AnswerText;

struct AnswerViewInputs {
  ChatMessage message;
  QString linkSourceText;
  std::optional<QString> routeLabel;
  std::optional<RecapPeriod> scope;
  std::optional<qint64> periodNotes;
  std::function<std::optional<QString>(const QString &noteId)> noteTitle;
  std::function<void(const QString &noteId)> openNote;
  Instant now;
  QTimeZone zone = QTimeZone::systemTimeZone();
};

class AnswerView final : public QWidget {
  Q_OBJECT

public:
  explicit AnswerView(AnswerViewInputs inputs, QWidget *parent = nullptr);

  [[nodiscard]] AnswerText *text() const { return m_text; }
  [[nodiscard]] QAbstractButton *copyAction() const { return m_copy; }
  // Puts the answer's text, marks included, on the clipboard and says "Copied".
  void copy();

private:
  AnswerViewInputs m_inputs;
  AnswerText *m_text;
  QAbstractButton *m_copy;
};

}  // namespace tuvo
