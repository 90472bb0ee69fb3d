#pragma once

// The card that stands where the answer to the last question would be while the assistant's
// blocker is set: why the question was not answered, and the buttons that resolve it.
#include "ai/answers/answer_failure_notice.h"

#include <QList>
#include <QWidget>

class QAbstractButton;

namespace tuvo {

class AssistantController;

class AnswerFailureCard final : public QWidget {
  Q_OBJECT

public:
  AnswerFailureCard(AssistantController &controller, const RouteBlocker &blocker, AnswerFailureHost host,
                    QWidget *parent = nullptr);

  [[nodiscard]] const AnswerFailureNotice &notice() const { return m_notice; }
  [[nodiscard]] QList<QAbstractButton *> buttons() const { return m_buttons; }
  [[nodiscard]] QAbstractButton *button(const QString &label) const;

private:
  AssistantController &m_controller;
  AnswerFailureHost m_host;
  AnswerFailureNotice m_notice;
  QList<QAbstractButton *> m_buttons;
};

}  // namespace tuvo
