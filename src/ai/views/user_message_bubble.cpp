/*
 * Draws a question as a right-aligned bubble around its wrapped text, and sets up the muted label
 * shown while waiting. textBox measures the text for a given widget width, and both the height and
 * the bubble's rectangle come from it. Drawing must use the same font and flags as measuring, or
 * the text could wrap differently and leave its bubble. The fonts are fixed at construction, while
 * the bubble's colours are read at each paint.
 */
#include "ai/views/user_message_bubble.h"

#include "kit/theme/font_library.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

constexpr int kBubbleFreeLeft = 40;
constexpr int kBubblePadH = 12;
constexpr int kBubblePadV = 8;
constexpr double kBubbleCorner = 14;
constexpr double kBubbleTailCorner = 4;
constexpr int kBubbleFlags = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;

}  // namespace

UserMessageBubble::UserMessageBubble(const QString &text, QWidget *parent)
    : QWidget(parent),
      m_text(text),
      m_font(FontLibrary::fontFor(makeGeistTextStyle(currentUiTheme(parent).text, 13.5, 20, 400))) {
  setObjectName(u"tuvo-ai-question"_s);
  setAccessibleName(text);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

QRect UserMessageBubble::textBox(int width) const {
  // At a width of 300 the text may take 300 - 40 - 24 = 236. A widget too narrow for the margins
  // is measured with 1 instead of a negative width.
  const int room = std::max(1, width - kBubbleFreeLeft - 2 * kBubblePadH);
  // The height of 1 << 20 is just a generous bound for text that wraps over many lines. The result
  // is as wide as the widest line, not as the room, which lets the bubble hug a short text.
  return QFontMetrics(m_font).boundingRect(QRect(0, 0, room, 1 << 20), kBubbleFlags, m_text);
}

int UserMessageBubble::heightForWidth(int width) const { return textBox(width).height() + 2 * kBubblePadV; }

QSize UserMessageBubble::sizeHint() const { return {300, heightForWidth(300)}; }

QRect UserMessageBubble::bubbleRect() const {
  const QRect text = textBox(width());
  const int w = text.width() + 2 * kBubblePadH;
  // A text 100 wide makes a bubble of 124, which starts at x = 176 in a widget 300 wide.
  return {width() - w, 0, w, text.height() + 2 * kBubblePadV};
}

void UserMessageBubble::paintEvent(QPaintEvent *) {
  const UiTheme &theme = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // As a QRectF its right edge is left + width, without the offset of one that QRect::right() has,
  // so the path reaches the true edges.
  const QRectF box = bubbleRect();
  QPainterPath path;
  // Rounded everywhere but the lower right, the corner that points at the edge it stands on.
  path.moveTo(box.left() + kBubbleCorner, box.top());
  // arcTo takes the square around the corner's full circle, hence twice the radius. Angles start
  // at three o'clock and grow anticlockwise, so -90 sweeps clockwise. The straight sides need no
  // calls of their own, as arcTo first draws a line to where the arc begins.
  path.arcTo(QRectF(box.right() - 2 * kBubbleCorner, box.top(), 2 * kBubbleCorner, 2 * kBubbleCorner), 90, -90);
  path.arcTo(QRectF(box.right() - 2 * kBubbleTailCorner, box.bottom() - 2 * kBubbleTailCorner, 2 * kBubbleTailCorner, 2 * kBubbleTailCorner),
             0, -90);
  path.arcTo(QRectF(box.left(), box.bottom() - 2 * kBubbleCorner, 2 * kBubbleCorner, 2 * kBubbleCorner), 270, -90);
  path.arcTo(QRectF(box.left(), box.top(), 2 * kBubbleCorner, 2 * kBubbleCorner), 180, -90);
  path.closeSubpath();
  p.fillPath(path, theme.fill.toQColor());
  p.setFont(m_font);
  p.setPen(theme.text.toQColor());
  p.drawText(box.adjusted(kBubblePadH, kBubblePadV, -kBubblePadH, -kBubblePadV), kBubbleFlags, m_text);
}

ReadingNotesIndicator::ReadingNotesIndicator(QWidget *parent) : QLabel(u"Reading your notes\u2026"_s, parent) {
  setObjectName(u"tuvo-ai-thinking"_s);
  const UiTheme &theme = currentUiTheme(parent);
  setFont(FontLibrary::fontFor(makeGeistTextStyle(theme.textMuted, 12.5, 18)));
  // A font carries no colour, so the muted tone has to go in through the palette.
  QPalette palette = this->palette();
  palette.setColor(QPalette::WindowText, theme.textMuted.toQColor());
  setPalette(palette);
}

}  // namespace tuvo
