/*
 * Wraps a child widget in a painted card and keeps a transparent margin of kShadow around it. The
 * layout places the child inside the card, while paintEvent draws shadow, fill and border in that
 * order, each over the last.
 */
#include "drawings/views/drawing_toolbar_card.h"

#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/theme/views/interface_lengths.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tuvo {

DrawingToolbarCard::DrawingToolbarCard(QWidget *child, int width, QWidget *parent) : QWidget(parent), m_child(child) {
  auto *layout = new QVBoxLayout(this);
  setScaledMargins(*layout, kShadow + 4, kShadow + 4, kShadow + 4, kShadow + 4);
  layout->addWidget(child);
  // The given width is that of the visible card: 100 makes the widget 112 wide. Zero or less
  // leaves the width to the layout.
  if (width > 0) setFixedWidth(width + 2 * kShadow);
  setAttribute(Qt::WA_TranslucentBackground);
}

void DrawingToolbarCard::paintEvent(QPaintEvent *) {
  const UiTheme &ui = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF card = QRectF(rect()).adjusted(kShadow, kShadow, -kShadow, -kShadow);
  if (!ui.isDark()) {
    // A soft shadow: a few widening rims fading out, a little below the card.
    for (int i = kShadow; i >= 1; --i) {
      // The rims overlap, so their faint alpha adds up towards the card and thins out away from
      // it.
      QColor shade(0, 0, 0, 5);
      p.setPen(Qt::NoPen);
      p.setBrush(shade);
      p.drawRoundedRect(card.adjusted(-i, -i + 2, i, i + 2), kRadius + i, kRadius + i);
    }
  }
  QPainterPath path;
  // The half-pixel inset puts the 1 pixel border on whole pixels, which keeps its straight edges
  // sharp.
  path.addRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
  p.fillPath(path, ui.isDark() ? ui.raisedFill().toQColor() : ui.surface.toQColor());
  p.setPen(QPen(ui.borderSide().colour.toQColor(), 1));
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
}

}  // namespace tuvo
