#pragma once

#include <QMargins>
#include <QSize>
#include <QWidget>

namespace tuvo {

// A card with radius 20 and the theme's border on every side, holding one child with the
// given padding, in the panel text style, its overflow clipped to the rounded shape.
class RoundedPanel final : public QWidget {
  Q_OBJECT

public:
  static constexpr int kRadius = 20;

  RoundedPanel(QWidget *child, QMargins padding, QSize minimum = {}, QSize maximum = {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX},
               QWidget *parent = nullptr);
  [[nodiscard]] QWidget *child() const { return m_child; }

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  QWidget *m_child;
};

}  // namespace tuvo
