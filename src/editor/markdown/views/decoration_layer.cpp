/*
 * Draws the shapes that accompany Markdown text: quote bars, code boxes, rules, tables, link
 * chips, checkboxes, code span pills and bullets. frameNow turns the configuration and the field's
 * current placement into a DecorationFrame of items with bounds, with collectInline adding the
 * inline ones after the blocks. paintEvent draws that frame and keeps it in m_painted, which
 * setConfig compares with a fresh frame so that only what changed is repainted. While the layer is
 * shown, a change of the scroll controller repaints it whole. Item geometry is in layer
 * coordinates, and the shape constants are sizes at zoom 1.
 */
#include "editor/markdown/views/decoration_layer.h"

#include "editor/markdown/styling/line_gaps.h"
#include "editor/markdown/table_layout_cache.h"
#include "editor/markdown/views/table_block_painter.h"
#include "kit/icon_glyph.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tuvo::markdown {
namespace {

// Caps rules as well as code boxes: at zoom 1 a text width of 500 gives 500, one of 900 gives 680.
constexpr double kMaxCodeWidth = 680;
constexpr double kQuoteBarWidth = 3;
constexpr double kQuoteBarRadius = 2;
constexpr double kLinkIconWidth = 0.875;
// A link chip reaches 28 px left of the link (room for its icon) and 12 px right of it.
constexpr double kChipLead = 28;
constexpr double kChipTrail = 12;
// Also half the chip's height, so a chip is 28 px high with fully round ends.
constexpr double kChipRadius = 14;
// Distance from the icon's left edge to the link's text, which puts the icon 28 - 20 = 8 px inside
// the chip.
constexpr double kChipIconLead = 20;
constexpr double kChipIconSize = 14;
// Added on the left of a pill only; its right end stays at the text box's edge.
constexpr double kCodeSpanLead = 6;
constexpr double kCodeSpanMaxHeight = 22;
constexpr double kCodeSpanRadius = 6;
constexpr double kCheckboxMaxSide = 16;
constexpr double kCheckMarkWidth = 1.8;
constexpr double kCheckRingWidth = 1.5;
constexpr double kBulletInset = 8;
// Antialiased edges and pens reach this far outside an item's shape.
constexpr double kItemMargin = 3;

// Inline items come in text order and do not overlap, so their ends rise with their starts:
// those ending above the screen are skipped unread.
template <typename List>
auto firstReaching(const List &items, qsizetype from) {
  // A binary search, so it holds only while ends never fall along the list. An item ending exactly
  // at `from` is kept.
  return std::partition_point(items.cbegin(), items.cend(),
                              [from](const typename List::value_type &x) { return x.end < from; });
}

}  // namespace

// Two separate layouts with equal rows, column widths and row heights count as the same, so a
// rebuilt but unchanged layout is no difference. Null matches only null.
bool paintsSameTable(const TableLayoutCache *a, const TableLayoutCache *b) {
  if (a == b) return true;
  if (!a || !b) return false;
  return a->rows == b->rows && a->columnWidths == b->columnWidths && a->rowHeights == b->rowHeights;
}

DecorationLayer::DecorationLayer(QWidget *parent) : QWidget(parent) {
  // The layer lies over the area of the text, so mouse events have to reach the widgets there as
  // if it were absent.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

std::optional<SpanBand> DecorationLayer::spanRect(const FieldLineLayout &lines, qsizetype start, qsizetype end,
                                                  double yOffset) {
  const double top = lines.lineTop(lines.lineOf(start));
  // `end` is exclusive, so the last line is that of end - 1; an empty span falls back to its
  // start. The bottom is the next line's top, which takes in all the rows of a wrapped line.
  const double bottom = lines.lineTop(lines.lineOf(std::max(start, end - 1)) + 1);
  if (!std::isfinite(top) || !std::isfinite(bottom) || !(top < bottom)) return std::nullopt;
  return SpanBand{top + yOffset, bottom + yOffset};
}

// The new configuration is stored first because frameNow reads m_config. The comparison is with
// the last painted frame, not the last configuration, so several calls between two paints each
// measure against what is on screen.
void DecorationLayer::setConfig(DecorationLayerConfig config) {
  m_config = std::move(config);
  // With no painted frame, or while hidden, there is nothing to compare with and the whole layer
  // is marked.
  if (!m_painted || !isVisible()) {
    QWidget::update();
    return;
  }
  const std::optional<DecorationFrame> now = frameNow();
  const std::optional<QRegion> changed = now ? changedDecorations(*m_painted, *now) : std::nullopt;
  // No value means that the frames cannot be compared; an empty region means that they match, and
  // then no paint is requested.
  if (!changed) {
    QWidget::update();
  } else if (!changed->isEmpty()) {
    QWidget::update(*changed);
  }
}

// Keeps the listening state across the swap: a hidden layer stays detached and picks up the new
// controller when it is next shown. Attaching has to follow the assignment, since attachListener
// connects to m_scroll.
void DecorationLayer::setScrollController(Observable *scroll) {
  if (scroll == m_scroll) return;
  const bool attached = isListening();
  if (attached) detachListener();
  m_scroll = scroll;
  if (attached) attachListener();
}

void DecorationLayer::attachListener() {
  // Dropping any earlier connection first keeps repeated calls from stacking up several updates
  // for one scroll change.
  detachListener();
  if (m_scroll) m_listener = connect(m_scroll, &Observable::changed, this, [this] { QWidget::update(); });
}

void DecorationLayer::detachListener() {
  if (m_listener) disconnect(m_listener);
  // Clearing the handle makes a second call do nothing.
  m_listener = {};
}

void DecorationLayer::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  attachListener();
}

void DecorationLayer::hideEvent(QHideEvent *event) {
  // Scrolling while hidden requests no updates; showEvent connects again.
  detachListener();
  QWidget::hideEvent(event);
}

// Works out what should be on screen now without changing the layer. Returns nothing when the
// parse, the layout callback, the placement or its lines are absent. `placement`, if given,
// receives the placement the frame was built from, so that paintEvent draws with the same one.
std::optional<DecorationFrame> DecorationLayer::frameNow(std::optional<FieldPlacement> *placement) const {
  if (!m_config.parsed || !m_config.fieldLayout) return std::nullopt;
  const std::optional<FieldPlacement> field = m_config.fieldLayout();
  if (!field || !field->lines) return std::nullopt;
  if (placement) *placement = field;
  const FieldLineLayout &lines = *field->lines;
  DecorationFrame frame;
  frame.size = size();
  frame.colours = m_config.colours;
  frame.listIndent = m_config.listIndent;
  frame.zoom = m_config.zoom;
  const double left = field->left;
  // Without a band the whole height of the layer is visible.
  const double visibleTop = field->band ? field->band->first : 0;
  const double visibleBottom = field->band ? field->band->second : height();
  frame.band = {visibleTop, visibleBottom};
  // An empty band still yields a frame, one without items, so it can be kept and compared like any
  // other.
  if (!(visibleTop < visibleBottom)) return frame;
  const auto onScreen = [&](qsizetype start, qsizetype end) {
    // Both ends are inclusive: a span that only touches the first or last visible offset counts as
    // on screen.
    return end >= field->firstVisible && start <= field->lastVisible;
  };
  const double k = m_config.zoom;
  const double margin = kItemMargin * k;
  const auto add = [&](DecorationItem item, QRectF bounds) {
    // The bounds decide both what is repainted and what paintEvent skips, so they must contain
    // every pixel the item draws. Too tight a box would leave traces of old edges behind.
    item.bounds = bounds.adjusted(-margin, -margin, margin, margin);
    frame.items.append(std::move(item));
  };
  // Blocks nest, so those above the screen are read; they come by their starts, so those
  // below it are not.
  for (const BlockDecorationSpan &block : m_config.parsed->spans().blocks) {
    if (block.start > field->lastVisible) break;
    if (!onScreen(block.start, block.end)) continue;
    // Nested quotes show the one bar of the outermost.
    if (block.kind == MarkdownBlockKind::Quote && block.quoteDepth > 1) continue;
    const std::optional<SpanBand> band = spanRect(lines, block.start, block.end, field->yOffset);
    if (!band || band->bottom < visibleTop || band->top > visibleBottom) continue;
    const double top = band->top, bottom = band->bottom;
    DecorationItem item;
    switch (block.kind) {
      case MarkdownBlockKind::Rule: {
        // A rule is drawn only when its source characters are all hidden; otherwise this leaves
        // the switch without adding an item.
        if (!rangeListCovers(m_config.mask.hidden, block.start, block.end)) break;
        // The half pixel centres the 1 px pen on a pixel row: a band of 20..40 gives y = 30.5,
        // which fills 30..31 sharply.
        const double y = std::round((top + bottom) / 2) + 0.5;
        const QPointF from(left, y), to(left + std::min(field->textWidth, kMaxCodeWidth * k), y);
        item.kind = DecorationItem::Kind::Rule;
        // The two end points travel as empty rectangles; paintItem reads the top left of the first
        // and the last.
        item.boxes = {QRectF(from, QSizeF()), QRectF(to, QSizeF())};
        add(std::move(item), QRectF(from, to));
        break;
      }
      case MarkdownBlockKind::Quote: {
        item.kind = DecorationItem::Kind::Quote;
        // The bar reaches 2 px past the lines at both ends: at zoom 1 a band of 20..40 gives a bar
        // from 18 to 42.
        const QRectF bar(left, top - 2 * k, kQuoteBarWidth * k, bottom - top + 4 * k);
        item.boxes = {bar};
        add(std::move(item), bar);
        break;
      }
      case MarkdownBlockKind::Code: {
        const double right = left + std::min(field->textWidth, kMaxCodeWidth * k);
        const CodeBlockBox box = codeBlockBox(*m_config.parsed, m_config.mask.hidden, block, lines, field->yOffset,
                                              left, right, top, bottom);
        item.kind = DecorationItem::Kind::Code;
        item.boxes = {box.rect};
        // Kept beside the rectangle so that paintItem can put the CodeBlockBox together again
        // without computing it anew.
        item.ruleY = box.headerRuleY;
        add(std::move(item), box.rect);
        break;
      }
    }
  }
  if (m_config.tableLayout) {
    // Tables are in text order and apart: the search skips those above the screen.
    const auto &tables = m_config.parsed->spans().tables;
    const auto firstShown = std::partition_point(tables.cbegin(), tables.cend(),
                                                 [&](const TableSpan &t) { return t.end < field->firstVisible; });
    for (auto it = firstShown; it != tables.cend() && it->start <= field->lastVisible; ++it) {
      const TableSpan &table = *it;
      std::shared_ptr<const TableLayoutCache> layout = m_config.tableLayout(table);
      // A table whose layout is not available gets no item.
      if (!layout) continue;
      DecorationItem item;
      item.kind = DecorationItem::Kind::Table;
      item.table = std::move(layout);
      // The span is stored relative to the table's start, which goes into `origin`; paintItem has
      // to shift it back before painting.
      item.span = table.shiftedBy(-table.start);
      // The painter reads the table's lines: the bands of its rows stand for them.
      QRectF bounds;
      for (const TableRowSpan &row : table.rows) {
        // The header's band runs on through the delimiter line, so a change in that line's height
        // shows in the item too.
        const qsizetype end = row.isHeader ? std::max(row.end, table.delimiterEnd) : row.end;
        if (const auto rowBand = tableRowBand(lines, field->yOffset, row.start, end)) {
          const QRectF box(QPointF(left, rowBand->first), QPointF(double(width()), rowBand->second));
          item.boxes.append(box);
          // Bounds span the full layer width from x = 0, while the row's box starts at the field's
          // left edge.
          bounds = bounds.united(QRectF(0, box.top(), width(), box.height()));
        }
      }
      item.origin = table.start;
      add(std::move(item), bounds);
    }
  }
  // Inline items come after the blocks, and items are painted in list order, so pills and chips
  // lie over code boxes and quote bars.
  if (field->textBoxes) collectInline(*field, frame.items);
  return frame;
}

void DecorationLayer::paintEvent(QPaintEvent *event) {
  ++m_paintCount;
  std::optional<FieldPlacement> field;
  std::optional<DecorationFrame> frame = frameNow(&field);
  if (!frame) {
    // Forgetting the frame makes the next setConfig mark the whole layer instead of comparing with
    // something no longer shown.
    m_painted.reset();
    return;
  }
  const auto [visibleTop, visibleBottom] = frame->band;
  if (field && field->lines && visibleTop < visibleBottom) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Shapes may reach past the band, such as a quote bar's extra 2 px, so the clip holds them
    // inside it.
    painter.setClipRect(QRectF(0, visibleTop, width(), visibleBottom - visibleTop));
    const QRect region = event->region().boundingRect();
    for (const DecorationItem &item : frame->items) {
      // What the painted region cannot show is left out.
      if (!item.bounds.intersects(region)) continue;
      paintItem(painter, item, *field);
    }
  }
  // What this paint left out but differs from the last frame (a change that came without a
  // new configuration) is painted next.
  if (m_painted && !event->region().contains(rect())) {
    const std::optional<QRegion> changed = changedDecorations(*m_painted, *frame);
    // When the frames cannot be compared, everything outside the region just painted counts as
    // missed. The follow-up paint compares with the frame stored below, so the chain ends once
    // nothing changes in between.
    const QRegion missed = (changed ? *changed : QRegion(rect())) - event->region();
    if (!missed.isEmpty()) QWidget::update(missed);
  }
  // Has to come last: the comparison above needs the earlier frame, and `frame` is moved from
  // here.
  m_painted = std::move(frame);
}

// Draws one item from frameNow. Each kind relies on the boxes stored for it there, and reading the
// first one requires a non-empty list. Tables are the exception: they are laid out from their span
// and the field's lines.
void DecorationLayer::paintItem(QPainter &painter, const DecorationItem &item, const FieldPlacement &field) {
  const DecorationColours &c = m_config.colours;
  const double k = m_config.zoom;
  switch (item.kind) {
    case DecorationItem::Kind::Rule:
      painter.setPen(QPen(c.border.toQColor(), 1));
      painter.drawLine(item.boxes.first().topLeft(), item.boxes.last().topLeft());
      break;
    case DecorationItem::Kind::Quote:
      painter.setPen(Qt::NoPen);
      painter.setBrush(c.decorationLine.toQColor());
      painter.drawRoundedRect(item.boxes.first(), kQuoteBarRadius * k, kQuoteBarRadius * k);
      break;
    case DecorationItem::Kind::Code:
      paintCodeBlockBox(painter, CodeBlockBox{item.boxes.first(), item.ruleY}, c);
      break;
    case DecorationItem::Kind::Table:
      paintTableBlock(painter, *item.table, item.span.shiftedBy(item.origin), *field.lines, field.yOffset, field.left,
                      c);
      break;
    case DecorationItem::Kind::LinkChip:
      painter.setPen(Qt::NoPen);
      painter.setBrush(c.chipFill.toQColor());
      for (const QRectF &chip : item.boxes) painter.drawRoundedRect(chip, kChipRadius * k, kChipRadius * k);
      // `value` is 1 when collectInline found room for the icon. At zoom 1, a link whose text
      // starts at x = 100 has its chip at 72 and its icon from 80 to 94.
      if (item.value) {
        const QRectF &first = item.boxes.first();
        paintLinkIcon(painter,
                      QPointF(first.left() + (kChipLead - kChipIconLead) * k, first.center().y() - kChipIconSize * k / 2),
                      c.textSubtle, k);
      }
      break;
    case DecorationItem::Kind::Checkbox:
      paintCheckbox(painter, item.boxes.first(), item.value != 0, c, m_config.zoom);
      break;
    case DecorationItem::Kind::CodeSpan:
      painter.setPen(Qt::NoPen);
      painter.setBrush(c.decorationFillAlt.toQColor());
      for (const QRectF &box : item.boxes) {
        if (box.width() <= 0) continue;
        // Leaves 3 px free above and below in a row, up to the maximum height: a row of 20 gives a
        // pill of 14, a row of 40 one of 22.
        const double h = std::min(box.height() - 6 * k, kCodeSpanMaxHeight * k);
        painter.drawRoundedRect(
            QRectF(box.left() - kCodeSpanLead * k, box.center().y() - h / 2, box.width() + kCodeSpanLead * k, h),
            kCodeSpanRadius * k, kCodeSpanRadius * k);
      }
      break;
    case DecorationItem::Kind::Bullet:
      paintBullet(painter, item.boxes.first().topLeft(), item.value, c.textSecondary, m_config.zoom);
      break;
  }
}

// Appends items for links, then checkboxes, then ornaments, so a code span's pill is painted over
// a link chip. Each list is entered at the first item reaching the screen and left at the first
// that starts past it. Needs field.textBoxes to be set.
void DecorationLayer::collectInline(const FieldPlacement &field, QList<DecorationItem> &items) const {
  const QPointF origin(field.left, field.yOffset);
  const double indent = m_config.listIndent;
  const auto boxesOf = [&](qsizetype start, qsizetype end) {
    QList<QRectF> boxes = field.textBoxes(start, end);
    // Text boxes are relative to the text; the shift by the field's left edge and vertical offset
    // turns them into layer coordinates.
    for (QRectF &box : boxes) box.translate(origin);
    return boxes;
  };
  const double k = m_config.zoom;
  const double margin = kItemMargin * k;
  const auto add = [&](DecorationItem item, QRectF bounds) {
    item.bounds = bounds.adjusted(-margin, -margin, margin, margin);
    items.append(std::move(item));
  };

  const QList<TextRange> &links = m_config.linkRanges;
  for (auto it = firstReaching(links, field.firstVisible); it != links.cend() && it->start <= field.lastVisible; ++it) {
    const TextRange &link = *it;
    DecorationItem item;
    item.kind = DecorationItem::Kind::LinkChip;
    const QList<QRectF> boxes = boxesOf(link.start, link.end);
    if (boxes.isEmpty()) continue;
    QRectF bounds;
    for (qsizetype i = 0; i < boxes.size(); ++i) {
      const QRectF &box = boxes[i];
      const double cy = box.center().y();
      // Room for the icon is kept only before the link's start; a line the link wrapped onto
      // starts at the text column, and no chip reaches left of it.
      const double left = std::max(origin.x(), box.left() - (i == 0 ? kChipLead : kChipTrail) * k);
      const QRectF chip(QPointF(left, cy - kChipRadius * k), QPointF(box.right() + kChipTrail * k, cy + kChipRadius * k));
      // The half pixel allows for rounding. With the text column at 40 and zoom 1, a link at x =
      // 100 has its full 28 px and gets the icon; one at x = 50 is cut off at 40, has only 10 and
      // gets none.
      if (i == 0 && box.left() - left >= kChipLead * k - 0.5) item.value = 1;  // the icon fits
      item.boxes.append(chip);
      bounds = bounds.united(chip);
    }
    add(std::move(item), bounds);
  }

  const QList<InlineGlyphSpan> &checkboxes = m_config.checkboxes;
  for (auto it = firstReaching(checkboxes, field.firstVisible);
       it != checkboxes.cend() && it->start <= field.lastVisible; ++it) {
    const InlineGlyphSpan &box = *it;
    // Takes in one character past the span, so the right edge below is where that character ends.
    const QList<QRectF> boxes = boxesOf(box.start, box.end + 1);
    if (boxes.isEmpty()) continue;
    const double right = boxes.last().right();
    DecorationItem item;
    item.kind = DecorationItem::Kind::Checkbox;
    // The box is one list indent wide, measured back from that right edge: with an indent of 27
    // and an edge at 67 it covers 40..67. The indent is used as given, without zoom.
    item.boxes = {QRectF(QPointF(right - indent, boxes.first().top()), QPointF(right, boxes.first().bottom()))};
    item.value = box.checked ? 1 : 0;
    const QRectF shape = item.boxes.first();
    add(std::move(item), shape);
  }

  const auto &ornaments = m_config.parsed->spans().ornaments;
  for (auto it = firstReaching(ornaments, field.firstVisible); it != ornaments.cend() && it->start <= field.lastVisible;
       ++it) {
    const InlineGlyphSpan &glyph = *it;
    const QList<QRectF> boxes = boxesOf(glyph.start, glyph.end);
    if (boxes.isEmpty()) continue;
    DecorationItem item;
    switch (glyph.kind) {
      case MarkdownOrnamentKind::CodeSpan: {
        item.kind = DecorationItem::Kind::CodeSpan;
        item.boxes = boxes;
        QRectF bounds;
        // The stored boxes stay as wide as the text, and paintItem adds the lead on the left; the
        // bounds have to include it here.
        for (const QRectF &box : boxes) bounds = bounds.united(box.adjusted(-kCodeSpanLead * k, 0, 0, 0));
        add(std::move(item), bounds);
        break;
      }
      case MarkdownOrnamentKind::Checkbox:
        item.kind = DecorationItem::Kind::Checkbox;
        item.boxes = {boxes.first()};
        item.value = glyph.checked ? 1 : 0;
        add(std::move(item), boxes.first());
        break;
      case MarkdownOrnamentKind::Bullet: {
        // The centre lies 8 px, scaled by zoom, into the indent that ends at the marker's right
        // edge: an edge at 67 and an indent of 27 give x = 48.
        const QPointF centre(boxes.last().right() - indent + kBulletInset * k, boxes.first().center().y() + 0.5);
        item.kind = DecorationItem::Kind::Bullet;
        item.boxes = {QRectF(centre, QSizeF())};
        item.value = glyph.depth;
        // Half a side of 4 px covers the largest bullet, whose radius is 3.
        add(std::move(item), QRectF(centre - QPointF(4, 4) * k, centre + QPointF(4, 4) * k));
        break;
      }
    }
  }
}

// The region to repaint between two frames. No value means that something affecting the whole
// layer changed, such as its size, colours or zoom, and all of it must be repainted.
std::optional<QRegion> changedDecorations(const DecorationFrame &before, const DecorationFrame &now) {
  if (before.band != now.band || before.size != now.size || before.colours != now.colours ||
      before.listIndent != now.listIndent || before.zoom != now.zoom) {
    return std::nullopt;
  }
  // Items are compared as sets: what only one frame has is repainted there.
  QRegion changed;
  const auto missingFrom = [&](const QList<DecorationItem> &from, const QList<DecorationItem> &in) {
    for (const DecorationItem &item : from) {
      // Both directions are needed: an item only in the old frame must be erased, one only in the
      // new frame drawn. Rounding the bounds outward keeps partly covered pixels in the region.
      if (!in.contains(item)) changed += item.bounds.toAlignedRect();
    }
  };
  missingFrom(before.items, now.items);
  missingFrom(now.items, before.items);
  return changed;
}

double checkboxSide(const QRectF &rect, double zoom) {
  // A row of 20 gives a side of 12 and a row of 30 the maximum of 16 at zoom 1. A row of 8 or less
  // gives zero or a negative side, which paintCheckbox does not draw.
  return std::min(rect.height() - 8 * zoom, kCheckboxMaxSide * zoom);
}

void paintCheckbox(QPainter &painter, const QRectF &rect, bool checked, const DecorationColours &colours,
                   double zoom) {
  const double a = checkboxSide(rect, zoom);
  if (a <= 0) return;
  // Aligned to the left of the rectangle and centred in its height; the rectangle's width plays no
  // part.
  const QRectF box(rect.left(), rect.center().y() - a / 2 + 0.5, a, a);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  if (checked) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(colours.accentFill.toQColor());
    painter.drawEllipse(box);
    QPen pen(colours.toolkit.toQColor(), kCheckMarkWidth * zoom);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QPointF o = box.topLeft();
    // The tick's points are fractions of the side, so it keeps its form at any size.
    const QPointF mark[] = {o + QPointF(0.24 * a, 0.52 * a), o + QPointF(0.43 * a, 0.70 * a),
                            o + QPointF(0.77 * a, 0.31 * a)};
    painter.drawPolyline(mark, 3);
  } else {
    painter.setPen(QPen(colours.controlOutline.toQColor(), kCheckRingWidth * zoom));
    painter.setBrush(Qt::NoBrush);
    // Half the pen's width inward keeps the ring's outer edge on the box, making it as large as
    // the filled disc.
    const double inset = kCheckRingWidth * zoom / 2;
    painter.drawEllipse(box.adjusted(inset, inset, -inset, -inset));
  }
  painter.restore();
}

void paintBullet(QPainter &painter, QPointF centre, int level, const Colour &colour, double zoom) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor qc = colour.toQColor();
  // Shapes repeat every three levels: disc, ring, square, then disc again. The second remainder
  // keeps negative levels in range, as C++ gives -1 % 3 = -1, which becomes 2.
  switch (((level % 3) + 3) % 3) {
    case 0:
      painter.setPen(Qt::NoPen);
      painter.setBrush(qc);
      painter.drawEllipse(centre, 3.0 * zoom, 3.0 * zoom);
      break;
    case 1:
      painter.setPen(QPen(qc, zoom));
      painter.setBrush(Qt::NoBrush);
      // The pen adds half a pixel outside this radius, so the ring's outer size matches the disc's
      // radius of 3.
      painter.drawEllipse(centre, 2.5 * zoom, 2.5 * zoom);
      break;
    default:
      painter.setPen(Qt::NoPen);
      painter.setBrush(qc);
      painter.drawRect(QRectF(centre.x() - 2.5 * zoom, centre.y() - 2.5 * zoom, 5 * zoom, 5 * zoom));
      break;
  }
  painter.restore();
}

// The fill goes first so that the outline and header rule lie on top. Unlike the other shapes
// here, the corner radius and line width do not follow the zoom.
void paintCodeBlockBox(QPainter &painter, const CodeBlockBox &box, const DecorationColours &colours) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colours.decorationFill.toQColor());
  painter.drawRoundedRect(box.rect, kCodeBoxRadius, kCodeBoxRadius);
  paintRoundedOutline(painter, box.rect, kCodeBoxRadius, colours.divider.toQColor());
  // The 1 px rule with its square caps as a rectangle: filling it costs a fraction of a stroke.
  if (box.headerRuleY)
    painter.fillRect(QRectF(box.rect.left() - 0.5, *box.headerRuleY - 0.5, box.rect.width() + 1, 1),
                     colours.divider.toQColor());
  painter.restore();
}

void paintLinkIcon(QPainter &painter, QPointF origin, const Colour &colour, double zoom) {
  // Read once: every chip on screen draws it on every frame.
  static const QPainterPath kShape = [] {
    IconPointReader reader(iconPathTokens(iconLink().pathData), QPointF(0, 0));
    QPainterPath path;
    // A command stays in force until another is read, so further points without a letter of their
    // own repeat it.
    QString command = QStringLiteral("M");
    while (!reader.atEnd()) {
      if (const QString next = reader.nextCommand(); !next.isEmpty()) command = next;
      // A last command without points would otherwise read past the end.
      if (reader.atEnd()) break;
      if (command == u"M") {
        path.moveTo(reader.nextPoint());
      } else if (command == u"L") {
        path.lineTo(reader.nextPoint());
      } else {
        // Anything but M and L is read as a cubic curve. The points go into variables first
        // because C++ does not fix the order in which call arguments are evaluated.
        const QPointF a = reader.nextPoint(), b = reader.nextPoint(), d = reader.nextPoint();
        path.cubicTo(a, b, d);
      }
    }
    return path;
  }();
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(origin);
  // Scaling after the translation leaves `origin` in layer coordinates, while the path and its pen
  // width both grow with the zoom.
  painter.scale(zoom, zoom);
  const QPainterPath &path = kShape;
  QPen pen(colour.toQColor(), kLinkIconWidth);
  pen.setCapStyle(Qt::RoundCap);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(path);
  painter.restore();
}

}  // namespace tuvo::markdown
