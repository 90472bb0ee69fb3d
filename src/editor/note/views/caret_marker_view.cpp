/*
 * Draws a ring whose radius and opacity follow one 600 ms animation from 0 to 1. The constructor
 * places, starts and shows the widget, so creating it is enough; each animation step asks for a
 * repaint, and the last value stays in force afterwards.
 */
#include "editor/note/views/caret_marker_view.h"

#include "kit/theme/interface_scale.h"

#include <QPainter>
#include <QVariantAnimation>

namespace tuvo {

CaretMarkerView::CaretMarkerView(QWidget &window, QPointF globalTop, QColor colour)
    : QWidget(&window),
      m_anchor(globalTop),
      m_colour(colour),
      m_zoom(interfaceScale().zoom),
      m_grow(new QVariantAnimation(this)) {
  setObjectName(QStringLiteral("caret-marker"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  const QPoint at = window.mapFromGlobal(globalTop.toPoint());
  // At the zoom it was made at: the key or click that changes the zoom also takes it away.
  const int size = interfaceScale().lengthPx(kSize);
  // Half the size is taken off both ways, which puts the middle of the square on the anchor.
  setGeometry(at.x() - size / 2, at.y() - size / 2, size, size);
  m_grow->setStartValue(0.0);
  m_grow->setEndValue(1.0);
  m_grow->setDuration(600);
  m_grow->setEasingCurve(QEasingCurve::OutCubic);
  connect(m_grow, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
  m_grow->start();
  raise();
  show();
}

void CaretMarkerView::paintEvent(QPaintEvent *) {
  const double t = m_grow->currentValue().toDouble();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor ring = m_colour;
  ring.setAlphaF(float(0.9 - 0.5 * t));
  const double z = m_zoom;
  painter.setPen(QPen(ring, 1.5 * z));
  painter.setBrush(Qt::NoBrush);
  // At zoom 1 the radius goes from 2 to 2 + (7 - 3) = 6. With half the 1.5 pen that is 6.75,
  // inside the widget's 7.
  const double r = (2 + (kSize / 2.0 - 3) * t) * z;
  painter.drawEllipse(QPointF(width() / 2.0, height() / 2.0), r, r);
}

}  // namespace tuvo
