#pragma once

// What the conversation area shows with nothing to continue: the mascot's box, the invitation
// and the suggested questions the panel chose.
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
  [[nodiscard]] QWidget *mascotBox() const { return m_mascotBox; }

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  QWidget *m_mascotBox;
};

}  // namespace tuvo
