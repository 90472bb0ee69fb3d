#pragma once

// The small ring that grows at the caret after a while without editing, then stays faint.

#include <QWidget>

class QVariantAnimation;

namespace tuvo {

class CaretMarkerView final : public QWidget {
  Q_OBJECT

public:
  static constexpr int kSize = 14;  // before the window's zoom
  // Over `window`, centred on the caret's top at `globalTop`.
  CaretMarkerView(QWidget &window, QPointF globalTop, QColor colour);
  [[nodiscard]] QPointF anchor() const { return m_anchor; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  QPointF m_anchor;
  QColor m_colour;
  double m_zoom;
  QVariantAnimation *m_grow;
};

}  // namespace tuvo
