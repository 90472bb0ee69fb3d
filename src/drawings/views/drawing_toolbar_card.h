#pragma once

#include <QWidget>

namespace tuvo {

// The floating card of the drawing toolbar rows and the style panel: raised surface, thin
// border, rounded corners and, in light themes, a soft shadow.
class DrawingToolbarCard final : public QWidget {
  Q_OBJECT

public:
  static constexpr int kRadius = 12;
  static constexpr int kShadow = 6;  // room kept around the card for its shadow

  explicit DrawingToolbarCard(QWidget *child, int width = 0, QWidget *parent = nullptr);
  [[nodiscard]] QWidget *child() const { return m_child; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QWidget *m_child;
};

}  // namespace tuvo
