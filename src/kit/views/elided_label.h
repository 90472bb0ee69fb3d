#pragma once

#include <QLabel>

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

}  // namespace tuvo
