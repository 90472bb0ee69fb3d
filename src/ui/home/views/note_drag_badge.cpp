/*
 * Paints a small card with a note glyph and up to two lines of text, and turns it into a pixmap
 * for a drag. render() sizes the widget from sizeHint() and paints it through paintEvent(), so the
 * badge need not be shown first. Both measure with textFont() and the same paddings; changing one
 * without the other would clip or misplace the text.
 */
#include "ui/home/views/note_drag_badge.h"

#include "kit/icon_glyph.h"
#include "kit/views/glyph_icon.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QPainter>
#include <QTextLayout>

namespace tuvo {

NoteDragBadge::NoteDragBadge(QString label, int count, NoteDragBadgeStyle style, QWidget *parent)
    : QWidget(parent), m_label(std::move(label)), m_count(count), m_style(style) {
  setAttribute(Qt::WA_TranslucentBackground);
  resize(sizeHint());
}

QString NoteDragBadge::badgeText(const QString &label, int count) {
  return count < 2 ? label : QStringLiteral("%1 notes").arg(count);
}

QFont NoteDragBadge::textFont() const {
  QFont f = font();
  f.setPixelSize(m_style.textSize);
  return f;
}

QSize NoteDragBadge::sizeHint() const {
  const QFontMetrics fm(textFont());
  // With the default style everything but the text takes 14 + 6 + 2 * 8 = 36 pixels. Text up to
  // 184 pixels wide stays on one line; at 185 the width is capped at 220 and the height grows to
  // two lines.
  const int inner = m_style.glyphSize + m_style.gap + fm.horizontalAdvance(text());
  const int w = std::min(m_style.maxWidth, inner + 2 * m_style.padding);
  const int lines = inner + 2 * m_style.padding > m_style.maxWidth ? 2 : 1;
  const int h = lines * fm.lineSpacing() + 2 * m_style.padding;
  const int extra = isStacked() ? m_style.stackOffset : 0;
  return {w + extra, h + extra};
}

QRect NoteDragBadge::textRect(const QRect &card) const {
  return card.adjusted(m_style.padding + m_style.glyphSize + m_style.gap, m_style.padding, -m_style.padding,
                       -m_style.padding);
}

QPixmap NoteDragBadge::render() {
  resize(sizeHint());
  // Allocated in device pixels: at a ratio of 2, a 100 by 30 badge gets 200 by 60, and the ratio
  // set next keeps painting in logical units.
  QPixmap pixmap(size() * devicePixelRatioF());
  pixmap.setDevicePixelRatio(devicePixelRatioF());
  pixmap.fill(Qt::transparent);
  // Leaving out DrawWindowBackground keeps the pixmap transparent around the rounded corners.
  QWidget::render(&pixmap, {}, {}, QWidget::DrawChildren);
  return pixmap;
}

void NoteDragBadge::paintEvent(QPaintEvent *) {
  const UiTheme &ui = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const int extra = isStacked() ? m_style.stackOffset : 0;
  const QRect card = rect().adjusted(0, 0, -extra, -extra);
  const QPen border(ui.borderSide().colour.toQColor(), 1);
  // The rear card is painted first so that the front one covers all but its offset edge.
  if (isStacked()) {
    p.setPen(border);
    p.setBrush(ui.raisedFill().toQColor());
    p.drawRoundedRect(QRectF(card.translated(extra, extra)).adjusted(0.5, 0.5, -0.5, -0.5), m_style.radius,
                      m_style.radius);
  }
  p.setPen(border);
  p.setBrush(ui.card.toQColor());
  p.drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), m_style.radius, m_style.radius);
  const int g = m_style.glyphSize;
  paintGlyph(p, iconNote(), QRectF(card.left() + m_style.padding, card.top() + m_style.padding, g, g),
             ui.textSecondary.toQColor());

  // At most two lines; the second ends with an ellipsis when the text goes on.
  const QFont f = textFont();
  const QFontMetrics fm(f);
  const QRect box = textRect(card);
  p.setFont(f);
  p.setPen(ui.text.toQColor());
  QTextLayout layout(text(), f);
  layout.beginLayout();
  int y = box.top();
  for (int line = 0; line < 2; ++line) {
    QTextLine l = layout.createLine();
    if (!l.isValid()) break;
    l.setLineWidth(box.width());
    // The second line takes all the remaining text, not just what fits, so that elidedText() can
    // see there is more and add the ellipsis.
    const QString part = text().mid(l.textStart(), line == 1 ? -1 : l.textLength());
    const QString shown = line == 1 ? fm.elidedText(part.trimmed(), Qt::ElideRight, box.width()) : part.trimmed();
    p.drawText(QRect(box.left(), y, box.width(), fm.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    y += fm.lineSpacing();
  }
  layout.endLayout();
}

}  // namespace tuvo
