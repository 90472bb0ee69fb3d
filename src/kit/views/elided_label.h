#pragma once

#include <QLabel>
#include <QPushButton>

namespace tuvo {

// Views whose text ends in an ellipsis by design, when their room is short, carry this
// property set to true (layout checks read it).
inline constexpr char kElidesTextProperty[] = "elidesText";

// One line of plain text that ends in an ellipsis when its room is narrower than the text, so
// it may shrink without widening what holds it. The whole text stays its accessible name.
class ElidedLabel final : public QLabel {
  Q_OBJECT

public:
  explicit ElidedLabel(const QString &text, QWidget *parent = nullptr);

  [[nodiscard]] QSize minimumSizeHint() const override;
  // The text as it is drawn now.
  [[nodiscard]] QString shownText() const;

protected:
  void paintEvent(QPaintEvent *event) override;
};

// A button whose label ends in an ellipsis when its room is narrower than the label, so that a
// row short of space can shrink it. The whole label stays its accessible name.
class ElidedButton final : public QPushButton {
  Q_OBJECT

public:
  explicit ElidedButton(const QString &text = {}, QWidget *parent = nullptr);
  ElidedButton(const QIcon &icon, const QString &text, QWidget *parent = nullptr);

  [[nodiscard]] QSize minimumSizeHint() const override;
  // The label as it is drawn now.
  [[nodiscard]] QString shownText() const;

protected:
  void paintEvent(QPaintEvent *event) override;
};

}  // namespace tuvo
