/*
 * Lays out one child with padding, within the given minimum and maximum size. The font and text
 * colour are taken from the theme once, at construction, while the card and border colours are
 * read again at each paint.
 */
#include "kit/views/rounded_panel.h"

#include "kit/theme_styles.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>

namespace tuvo {

RoundedPanel::RoundedPanel(QWidget *child, QMargins padding, QSize minimum, QSize maximum, QWidget *parent)
    : QWidget(parent), m_child(child) {
  setMinimumSize(minimum);
  setMaximumSize(maximum);
  const ToolkitTheme toolkit = toToolkitTheme(currentUiThemePtr());
  const TextStyle style = panelTextStyle(toolkit);
  QFont f = font();
  if (style.family) f.setFamily(*style.family);
  if (style.fontSize) f.setPixelSize(qRound(*style.fontSize));
  setFont(f);
  QPalette pal = palette();
  if (style.colour) pal.setColor(QPalette::WindowText, style.colour->toQColor());
  setPalette(pal);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(padding);
  // A null child is allowed and leaves an empty panel.
  if (child) {
    child->setParent(this);
    layout->addWidget(child);
  }
}

void RoundedPanel::paintEvent(QPaintEvent *) {
  const UiTheme &t = currentUiTheme(this);
  const BorderSide side = t.borderSide();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // A pen draws half its width on either side of the path, so a 1 px border moves in by 0.5 to
  // stay whole inside the widget.
  const double inset = side.width / 2;
  p.setPen(QPen(side.colour.toQColor(), side.width));
  p.setBrush(t.card.toQColor());
  p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), kRadius, kRadius);
}

void RoundedPanel::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  // Children never paint past the rounded corners.
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), kRadius, kRadius);
  // The mask is made of whole pixels and depends on the size, so it is cut again at every resize.
  setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

}  // namespace tuvo
