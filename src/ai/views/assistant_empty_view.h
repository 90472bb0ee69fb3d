#pragma once

// What the conversation area shows with nothing to continue: the mascot's box, the invitation
// and the suggested questions the panel chose.
#include "ai/views/mascot_peek.h"

#include <QScrollArea>
#include <QStringList>

#include <functional>

namespace tuvo {

class AssistantEmptyView final : public QScrollArea {
  Q_OBJECT

public:
  AssistantEmptyView(QStringList suggestions, std::function<void(const QString &)> onSuggestion,
                     QWidget *parent = nullptr);

  // The 72 x 76 px box the mascot peeks from.
  [[nodiscard]] MascotPeek *mascotBox() const { return m_mascotBox; }
  // The open model picker, which the mascot steps out of the way of; null while it is closed.
  void setPickerAnchor(QWidget *anchor);

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  MascotPeek *m_mascotBox;
};

}  // namespace tuvo
