#pragma once

// A suggested question as a full-width row; a press asks it without taking the keyboard
// focus from the ask box.
#include <QAbstractButton>

#include <functional>

namespace tuvo {

class SuggestionButton final : public QAbstractButton {
  Q_OBJECT

public:
  SuggestionButton(const QString &text, std::function<void()> onTap, QWidget *parent = nullptr);

  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  std::function<void()> m_onTap;
};

}  // namespace tuvo
