#pragma once

// One note an answer read: its current title and the edit time stored with the answer. A
// note that is gone reads "Note not available" and does nothing when tapped.
#include <QAbstractButton>

#include <functional>
#include <optional>

namespace tuvo {

class AnswerSourceChip final : public QAbstractButton {
  Q_OBJECT

public:
  AnswerSourceChip(std::optional<QString> title, QString date, QString key, std::function<void()> action,
                   QWidget *parent = nullptr);

  [[nodiscard]] QString shownTitle() const;
  [[nodiscard]] const QString &date() const { return m_date; }
  [[nodiscard]] bool available() const { return m_title.has_value(); }
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  std::optional<QString> m_title;
  QString m_date;
  std::function<void()> m_action;
};

}  // namespace tuvo
