#pragma once

// The mascot's closing eyes: lids come down from the top, and a lash darkens near the end.
#include <QRectF>

class QPainter;

namespace tuvo {

class MascotBlinkPainter {
public:
  explicit MascotBlinkPainter(double closed) : m_closed(closed) {}
  // Over the mascot image drawn in `box`.
  void paint(QPainter &painter, const QRectF &box) const;
  [[nodiscard]] double closed() const { return m_closed; }

private:
  double m_closed;
};

}  // namespace tuvo
