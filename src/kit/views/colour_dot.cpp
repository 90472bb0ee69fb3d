/*
 * Paints a bordered round swatch, either through a free function on any painter or as a widget
 * that ignores the mouse.
 */
#include "kit/views/colour_dot.h"

#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QPainter>

namespace tuvo {

void paintColourDot(QPainter &painter, QPointF centre, double size, const std::optional<QColor> &colour) {
  const UiTheme &ui = currentUiTheme();
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(ui.text.withAlpha(0.18).toQColor(), 0.75));
  painter.setBrush(colour.value_or(ui.textMuted.toQColor()));
  // The 0.75 pen straddles the outline, so half of it is taken off: size 12 gives a radius of
  // 5.625 and an outer edge at 6.
  const double r = size / 2 - 0.375;
  painter.drawEllipse(centre, r, r);
  painter.restore();
}

ColourDot::ColourDot(std::optional<QColor> colour, int size, QWidget *parent) : QWidget(parent), m_colour(colour) {
  setFixedSize(size, size);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ColourDot::paintEvent(QPaintEvent *) {
  QPainter p(this);
  paintColourDot(p, QRectF(rect()).center(), width(), m_colour);
}

}  // namespace tuvo
