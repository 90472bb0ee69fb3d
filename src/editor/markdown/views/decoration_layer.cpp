#include "editor/markdown/views/decoration_layer.h"

#include "editor/markdown/styling/line_gaps.h"
#include "ui/kit/icon_glyph.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tuvo::markdown {
namespace {

constexpr double kMaxCodeWidth = 680;
constexpr double kQuoteBarWidth = 3;
constexpr double kQuoteBarRadius = 2;
constexpr double kLinkIconWidth = 0.875;

}  // namespace

DecorationLayer::DecorationLayer(QWidget *parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DecorationLayer::setConfig(DecorationLayerConfig config) {
  m_config = std::move(config);
  QWidget::update();
}

void DecorationLayer::setScrollController(Observable *scroll) {
  if (scroll == m_scroll) return;
  const bool attached = isListening();
  if (attached) detachListener();
  m_scroll = scroll;
  if (attached) attachListener();
}

void DecorationLayer::attachListener() {
  detachListener();
  if (m_scroll) m_listener = connect(m_scroll, &Observable::changed, this, [this] { QWidget::update(); });
}

void DecorationLayer::detachListener() {
  if (m_listener) disconnect(m_listener);
  m_listener = {};
}

void DecorationLayer::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  attachListener();
}

void DecorationLayer::hideEvent(QHideEvent *event) {
  detachListener();
  QWidget::hideEvent(event);
}

void DecorationLayer::paintEvent(QPaintEvent *) {
  ++m_paintCount;
  if (!m_config.parsed || !m_config.fieldLayout) return;
  const std::optional<FieldPlacement> field = m_config.fieldLayout();
  if (!field || !field->lines) return;
  const FieldLineLayout &lines = *field->lines;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const DecorationColours &c = m_config.colours;
  const double left = field->left;
  const double visibleTop = 0, visibleBottom = height();
  const auto boxOf = [&](qsizetype start, qsizetype end) {
    const double top = lines.lineTop(lines.lineOf(start)) + field->yOffset;
    const double bottom = lines.lineTop(lines.lineOf(std::max(start, end - 1)) + 1) + field->yOffset;
    return std::make_pair(top, bottom);
  };
  for (const BlockDecorationSpan &block : m_config.parsed->spans().blocks) {
    const auto [top, bottom] = boxOf(block.start, block.end);
    if (bottom < visibleTop || top > visibleBottom) continue;
    switch (block.kind) {
      case MarkdownBlockKind::Rule: {
        if (!rangeListCovers(m_config.mask.hidden, block.start, block.end)) break;
        const double y = std::round((top + bottom) / 2);
        painter.setPen(QPen(c.border.toQColor(), 1));
        painter.drawLine(QPointF(left, y), QPointF(left + field->textWidth, y));
        break;
      }
      case MarkdownBlockKind::Quote:
        if (block.quoteDepth != 1) break;
        painter.setPen(Qt::NoPen);
        painter.setBrush(c.decorationLine.toQColor());
        painter.drawRoundedRect(QRectF(left, top - 2, kQuoteBarWidth, bottom - top + 4), kQuoteBarRadius,
                                kQuoteBarRadius);
        break;
      case MarkdownBlockKind::Code: {
        const double right = left + std::min(field->textWidth, kMaxCodeWidth);
        paintCodeBlockBox(painter,
                          codeBlockBox(*m_config.parsed, m_config.mask.hidden, block, lines, field->yOffset, left,
                                       right, top, bottom),
                          c);
        break;
      }
    }
  }
}

void paintCodeBlockBox(QPainter &painter, const CodeBlockBox &box, const DecorationColours &colours) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colours.decorationFill.toQColor());
  painter.drawRoundedRect(box.rect, kCodeBoxRadius, kCodeBoxRadius);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(colours.divider.toQColor(), 1));
  painter.drawRoundedRect(box.rect.adjusted(0.5, 0.5, -0.5, -0.5), kCodeBoxRadius, kCodeBoxRadius);
  if (box.headerRuleY)
    painter.drawLine(QPointF(box.rect.left(), *box.headerRuleY), QPointF(box.rect.right(), *box.headerRuleY));
  painter.restore();
}

void paintLinkIcon(QPainter &painter, QPointF origin, const Colour &colour) {
  IconPointReader reader(iconPathTokens(iconLink().pathData), origin);
  QPainterPath path;
  QString command = QStringLiteral("M");
  while (!reader.atEnd()) {
    if (const QString next = reader.nextCommand(); !next.isEmpty()) command = next;
    if (reader.atEnd()) break;
    if (command == u"M") {
      path.moveTo(reader.nextPoint());
    } else if (command == u"L") {
      path.lineTo(reader.nextPoint());
    } else {
      const QPointF a = reader.nextPoint(), b = reader.nextPoint(), d = reader.nextPoint();
      path.cubicTo(a, b, d);
    }
  }
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(colour.toQColor(), kLinkIconWidth);
  pen.setCapStyle(Qt::RoundCap);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(path);
  painter.restore();
}

}  // namespace tuvo::markdown
