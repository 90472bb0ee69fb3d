#include "editor/markdown/views/decoration_layer.h"

#include "editor/markdown/styling/line_gaps.h"
#include "editor/markdown/table_layout_cache.h"
#include "editor/markdown/views/table_block_painter.h"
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
// A link chip reaches 28 px left of the link (room for its icon) and 12 px right of it.
constexpr double kChipLead = 28;
constexpr double kChipTrail = 12;
constexpr double kChipRadius = 14;
constexpr double kChipIconLead = 20;
constexpr double kChipIconSize = 14;
constexpr double kCodeSpanLead = 6;
constexpr double kCodeSpanMaxHeight = 22;
constexpr double kCodeSpanRadius = 6;
constexpr double kCheckboxMaxSide = 16;
constexpr double kCheckMarkWidth = 1.8;
constexpr double kCheckRingWidth = 1.5;
constexpr double kBulletInset = 8;

}  // namespace

DecorationLayer::DecorationLayer(QWidget *parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

std::optional<SpanBand> DecorationLayer::spanRect(const FieldLineLayout &lines, qsizetype start, qsizetype end,
                                                  double yOffset) {
  const double top = lines.lineTop(lines.lineOf(start));
  const double bottom = lines.lineTop(lines.lineOf(std::max(start, end - 1)) + 1);
  if (!std::isfinite(top) || !std::isfinite(bottom) || !(top < bottom)) return std::nullopt;
  return SpanBand{top + yOffset, bottom + yOffset};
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
  const double visibleTop = field->band ? field->band->first : 0;
  const double visibleBottom = field->band ? field->band->second : height();
  if (!(visibleTop < visibleBottom)) return;
  painter.setClipRect(QRectF(0, visibleTop, width(), visibleBottom - visibleTop));
  const auto onScreen = [&](qsizetype start, qsizetype end) {
    return end >= field->firstVisible && start <= field->lastVisible;
  };
  for (const BlockDecorationSpan &block : m_config.parsed->spans().blocks) {
    if (!onScreen(block.start, block.end)) continue;
    // Nested quotes show the one bar of the outermost.
    if (block.kind == MarkdownBlockKind::Quote && block.quoteDepth > 1) continue;
    const std::optional<SpanBand> band = spanRect(lines, block.start, block.end, field->yOffset);
    if (!band || band->bottom < visibleTop || band->top > visibleBottom) continue;
    const double top = band->top, bottom = band->bottom;
    switch (block.kind) {
      case MarkdownBlockKind::Rule: {
        if (!rangeListCovers(m_config.mask.hidden, block.start, block.end)) break;
        const double y = std::round((top + bottom) / 2) + 0.5;
        painter.setPen(QPen(c.border.toQColor(), 1));
        painter.drawLine(QPointF(left, y), QPointF(left + std::min(field->textWidth, kMaxCodeWidth), y));
        break;
      }
      case MarkdownBlockKind::Quote:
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
  if (m_config.tableLayout) {
    for (const TableSpan &table : m_config.parsed->spans().tables) {
      if (!onScreen(table.start, table.end)) continue;
      if (const std::shared_ptr<const TableLayoutCache> layout = m_config.tableLayout(table))
        paintTableBlock(painter, *layout, table, lines, field->yOffset, left, c);
    }
  }
  if (field->textBoxes) paintInline(painter, *field);
}

void DecorationLayer::paintInline(QPainter &painter, const FieldPlacement &field) {
  const DecorationColours &c = m_config.colours;
  const QPointF origin(field.left, field.yOffset);
  const double indent = m_config.listIndent;
  const auto onScreen = [&](qsizetype start, qsizetype end) {
    return end >= field.firstVisible && start <= field.lastVisible;
  };
  const auto boxesOf = [&](qsizetype start, qsizetype end) {
    QList<QRectF> boxes = field.textBoxes(start, end);
    for (QRectF &box : boxes) box.translate(origin);
    return boxes;
  };

  painter.setPen(Qt::NoPen);
  for (const TextRange &link : m_config.linkRanges) {
    if (!onScreen(link.start, link.end)) continue;
    for (const QRectF &box : boxesOf(link.start, link.end)) {
      const double cy = box.center().y();
      painter.setPen(Qt::NoPen);
      painter.setBrush(c.chipFill.toQColor());
      painter.drawRoundedRect(QRectF(QPointF(box.left() - kChipLead, cy - kChipRadius),
                                     QPointF(box.right() + kChipTrail, cy + kChipRadius)),
                              kChipRadius, kChipRadius);
      paintLinkIcon(painter, QPointF(box.left() - kChipIconLead, cy - kChipIconSize / 2), c.textSubtle);
    }
  }

  for (const InlineGlyphSpan &box : m_config.checkboxes) {
    if (!onScreen(box.start, box.end)) continue;
    const QList<QRectF> boxes = boxesOf(box.start, box.end + 1);
    if (boxes.isEmpty()) continue;
    const double right = boxes.last().right();
    paintCheckbox(painter, QRectF(QPointF(right - indent, boxes.first().top()), QPointF(right, boxes.first().bottom())),
                  box.checked, c);
  }

  for (const InlineGlyphSpan &glyph : m_config.parsed->spans().ornaments) {
    if (!onScreen(glyph.start, glyph.end)) continue;
    const QList<QRectF> boxes = boxesOf(glyph.start, glyph.end);
    if (boxes.isEmpty()) continue;
    switch (glyph.kind) {
      case MarkdownOrnamentKind::CodeSpan:
        painter.setPen(Qt::NoPen);
        painter.setBrush(c.decorationFillAlt.toQColor());
        for (const QRectF &box : boxes) {
          if (box.width() <= 0) continue;
          const double h = std::min(box.height() - 6, kCodeSpanMaxHeight);
          painter.drawRoundedRect(QRectF(box.left() - kCodeSpanLead, box.center().y() - h / 2,
                                         box.width() + kCodeSpanLead, h),
                                  kCodeSpanRadius, kCodeSpanRadius);
        }
        break;
      case MarkdownOrnamentKind::Checkbox:
        paintCheckbox(painter, boxes.first(), glyph.checked, c);
        break;
      case MarkdownOrnamentKind::Bullet:
        paintBullet(painter, QPointF(boxes.last().right() - indent + kBulletInset, boxes.first().center().y() + 0.5),
                    glyph.depth, c.textSecondary);
        break;
    }
  }
}

void paintCheckbox(QPainter &painter, const QRectF &rect, bool checked, const DecorationColours &colours) {
  const double a = std::min(rect.height() - 8, kCheckboxMaxSide);
  if (a <= 0) return;
  const QRectF box(rect.left(), rect.center().y() - a / 2 + 0.5, a, a);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  if (checked) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(colours.accentFill.toQColor());
    painter.drawEllipse(box);
    QPen pen(colours.toolkit.toQColor(), kCheckMarkWidth);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QPointF o = box.topLeft();
    const QPointF mark[] = {o + QPointF(0.24 * a, 0.52 * a), o + QPointF(0.43 * a, 0.70 * a),
                            o + QPointF(0.77 * a, 0.31 * a)};
    painter.drawPolyline(mark, 3);
  } else {
    painter.setPen(QPen(colours.controlOutline.toQColor(), kCheckRingWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(box.adjusted(0.75, 0.75, -0.75, -0.75));
  }
  painter.restore();
}

void paintBullet(QPainter &painter, QPointF centre, int level, const Colour &colour) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor qc = colour.toQColor();
  switch (((level % 3) + 3) % 3) {
    case 0:
      painter.setPen(Qt::NoPen);
      painter.setBrush(qc);
      painter.drawEllipse(centre, 3.0, 3.0);
      break;
    case 1:
      painter.setPen(QPen(qc, 1));
      painter.setBrush(Qt::NoBrush);
      painter.drawEllipse(centre, 2.5, 2.5);
      break;
    default:
      painter.setPen(Qt::NoPen);
      painter.setBrush(qc);
      painter.drawRect(QRectF(centre.x() - 2.5, centre.y() - 2.5, 5, 5));
      break;
  }
  painter.restore();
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
  // Read once: every chip on screen draws it on every frame.
  static const QPainterPath kShape = [] {
    IconPointReader reader(iconPathTokens(iconLink().pathData), QPointF(0, 0));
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
    return path;
  }();
  const QPainterPath path = kShape.translated(origin);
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
