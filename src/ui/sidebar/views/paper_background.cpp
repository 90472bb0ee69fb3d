/*
 * Paints the paper behind a note's text and a small rounded button with an optional icon.
 * paintPaper draws from its arguments alone; PaperBackground keeps the last values it was given,
 * asks for a repaint when one changes and hands them over in paintEvent. CompactFilledButton
 * tracks hovering itself and picks its fill at paint time. Both widgets look their colours up in
 * the theme on each paint and keep none.
 */
#include "ui/sidebar/views/paper_background.h"

#include "kit/views/glyph_icon.h"
#include "ui/sidebar/paper_layout.h"
#include "kit/theme/font_library.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QPainter>
#include <QPainterPath>

namespace tuvo {

QColor paperSpeckColour(const UiTheme &theme) {
  // Alpha 0 is what paintPaper tests for to skip the specks altogether.
  if (theme.isDark()) return Qt::transparent;
  return theme.text.withAlpha(0.16).toQColor();
}

void paintPaper(QPainter &painter, QSizeF size, PaperStyle style, double lineHeight, double topOffset,
                std::optional<double> scroll, const UiTheme &theme) {
  // Leaves before save(), so save and restore stay paired.
  if (size.width() <= 0 || size.height() <= 0) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  if (style == PaperStyle::notepad) {
    const QColor speck = paperSpeckColour(theme);
    if (speck.alpha() > 0) {
      painter.setPen(QPen(speck, 0.55, Qt::SolidLine, Qt::RoundCap));
      painter.drawLines(notepadSpecks(size.width(), size.height()));
    }
  } else if (style == PaperStyle::ruled) {
    const QColor rule = theme.paperLine.toQColor();
    if (rule.alpha() > 0) {
      painter.setPen(QPen(rule, 0.7, Qt::SolidLine, Qt::SquareCap));
      for (double y : ruledLineYs(size.height(), lineHeight, topOffset, scroll)) {
        painter.drawLine(QPointF(0, y), QPointF(size.width(), y));
      }
    }
  }
  painter.restore();
}

PaperBackground::PaperBackground(QWidget *parent) : QWidget(parent) {}

void PaperBackground::setPaper(PaperStyle style, double lineHeight, double topOffset) {
  // The doubles are stored as given, so an exact comparison is enough to spot a repeated call and
  // spare the repaint.
  if (style == m_style && lineHeight == m_lineHeight && topOffset == m_topOffset) return;
  m_style = style;
  m_lineHeight = lineHeight;
  m_topOffset = topOffset;
  update();
}

void PaperBackground::setScroll(std::optional<double> scroll) {
  if (scroll == m_scroll) return;
  m_scroll = scroll;
  // The position is kept for every style, so a later switch to ruled paper starts from the right
  // place, but only ruled lines depend on it.
  if (m_style == PaperStyle::ruled) update();
}

void PaperBackground::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  paintPaper(painter, size(), m_style, m_lineHeight, m_topOffset, m_scroll, currentUiTheme(this));
}

CompactFilledButton::CompactFilledButton(QString label, std::function<void()> onPress, const IconGlyph *icon,
                                         bool quiet, QWidget *parent)
    : QAbstractButton(parent), m_label(std::move(label)), m_icon(icon), m_quiet(quiet) {
  setAccessibleName(m_label);
  // The action is tested before it is moved into the connection below; afterwards the parameter
  // may be empty.
  setEnabled(bool(onPress));
  setCursor(Qt::PointingHandCursor);
  if (onPress) connect(this, &QAbstractButton::clicked, this, [onPress = std::move(onPress)] { onPress(); });
}

QSize CompactFilledButton::sizeHint() const {
  const QFontMetrics m(font());
  // Icon and gap together make the 22 px by which paintEvent shifts the label. A 40 px label takes
  // 12 + 22 + 40 + 12 = 86 px with an icon and 64 without.
  const int icon = m_icon ? 16 + 6 : 0;
  return {std::max(30, 12 + icon + m.horizontalAdvance(m_label) + 12), std::max(30, m.height() + 12)};
}

void CompactFilledButton::enterEvent(QEnterEvent *event) {
  m_hovered = true;
  update();
  QAbstractButton::enterEvent(event);
}

void CompactFilledButton::leaveEvent(QEvent *event) {
  m_hovered = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void CompactFilledButton::paintEvent(QPaintEvent *) {
  const UiTheme &theme = currentUiTheme(this);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  Colour fill = m_quiet ? theme.text.withAlpha(0.06) : theme.buttonFill;
  // Disabled is tested first, so hovering over a dead button shows nothing. A press applies the
  // hover step twice and so stands out from plain hovering.
  if (!isEnabled()) fill = theme.fillSunken;
  else if (isDown()) fill = theme.hoverFill(theme.hoverFill(fill));
  else if (m_hovered) fill = theme.hoverFill(fill);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), 8, 8);
  painter.fillPath(shape, fill.toQColor());
  const QColor text = (isEnabled() ? theme.buttonText : theme.textMuted).toQColor();
  double left = 12;
  if (m_icon) {
    paintGlyph(painter, *m_icon, QRectF(left, height() / 2.0 - 8, 16, 16), text);
    left += 22;
  }
  painter.setPen(text);
  // Without Qt::TextShowMnemonic in the flags, drawText leaves "&" in the label as it is.
  painter.drawText(QRectF(left, 0, width() - left - 12, height()), Qt::AlignVCenter | Qt::TextSingleLine, m_label);
}

}  // namespace tuvo
