/*
 * Draws an icon button and runs its configured handler on click. The config decides size, labels
 * and whether the button starts enabled; painting reads the current theme afresh and layers fill,
 * focus outline and glyph in that order.
 */
#include "ui/kit/views/app_icon_button.h"

#include <QPainter>

#include "ui/kit/views/glyph_icon.h"
#include "ui/theme/ui_theme.h"
#include "ui/theme/views/toolkit_style.h"

namespace tuvo {

AppIconButton::AppIconButton(AppIconButtonConfig config, QWidget *parent)
    : QAbstractButton(parent), m_config(std::move(config)) {
  setToolTip(m_config.tooltip);
  setAccessibleName(m_config.semanticLabel.value_or(m_config.tooltip));
  setEnabled(bool(m_config.onPressed));
  setAttribute(Qt::WA_Hover);
  setFocusPolicy(Qt::TabFocus);
  setFixedSize(sizeHint());
  connect(this, &QAbstractButton::clicked, this, [this] {
    // Still checked here, because setEnabled(true) from outside could enable a button without a
    // handler.
    if (m_config.onPressed) m_config.onPressed();
  });
}

QSize AppIconButton::sizeHint() const {
  const int h = m_config.style.height;
  // A width of 0 or less makes the button square.
  return {m_config.style.width > 0 ? m_config.style.width : h, h};
}

void AppIconButton::setSelected(bool selected) {
  m_config.selected = selected;
  update();
}

void AppIconButton::paintEvent(QPaintEvent *) {
  const UiTheme &ui = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  std::optional<Colour> fill;
  // Selected wins over hover and press, and shows even on a disabled button.
  if (m_config.selected)
    fill = ui.fillHover;
  else if (isEnabled() && (underMouse() || isDown()))
    fill = ui.hoverFill(ui.fill);
  if (fill) {
    p.setPen(Qt::NoPen);
    p.setBrush(fill->toQColor());
    p.drawRoundedRect(QRectF(rect()), m_config.style.radius, m_config.style.radius);
  }
  if (hasFocus()) {
    p.setPen(QPen(ui.focusOutline.toQColor(), 1));
    p.setBrush(Qt::NoBrush);
    // Half a pixel inwards centres the 1-wide pen within the edge pixels.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_config.style.radius, m_config.style.radius);
  }
  QColor colour = m_config.colour.value_or(ui.textSecondary.toQColor());
  if (!isEnabled()) colour = ui.textMuted.toQColor();
  const int s = m_config.style.iconSize;
  paintGlyph(p, m_config.icon, QRectF((width() - s) / 2.0, (height() - s) / 2.0, s, s), colour);
}

}  // namespace tuvo
