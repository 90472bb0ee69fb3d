/*
 * Paints formulas over a text field, at the places its layout left free for them. Both place() and
 * paintEvent() ask itemsInView() for the formulas of the visible lines: place() compares the list
 * with the previous one to decide on a repaint, while painting works it out afresh. The render
 * cache supplies each formula as SVG, which imageOf() turns into pixels and keeps by handle. A
 * formula whose view is not typeset is drawn as its source text instead.
 */
#include "editor/note/views/formula_layer.h"

#include "editor/field/line_index.h"
#include "editor/field/views/editor_text_field.h"
#include "editor/note/formula_render_cache.h"
#include "editor/note/views/layer_stacking.h"

#include <QPainter>
#include <QSvgRenderer>

namespace tuvo {

FormulaLayer::FormulaLayer(EditorTextField &field, std::shared_ptr<FormulaRenderCache> cache, LinePieces pieces)
    : QWidget(field.viewport()), m_field(field), m_cache(std::move(cache)), m_pieces(std::move(pieces)) {
  setObjectName(QStringLiteral("note-formulas"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
}

void FormulaLayer::place() {
  const QRect area = m_field.viewport()->rect();
  const bool moved = area != geometry();
  setGeometry(area);
  raiseOverSiblings(this);
  // Placed on every key: only a change of what it draws repaints it (and the text beneath).
  QList<Item> items = itemsInView();
  if (!moved && items == m_placed) return;
  m_placed = std::move(items);
  update();
}

QList<FormulaLayer::Item> FormulaLayer::itemsInView() const {
  QList<Item> items;
  if (!m_pieces) return items;
  const auto [first, last] = m_field.visibleLines();
  const LineIndex &index = m_field.lineIndex();
  if (first < 0 || last < first) return items;
  const double scroll = m_field.scrollOffset();
  for (qsizetype line = first; line <= last && line < index.lineCount(); ++line) {
    const qsizetype start = index.lineStart(line);
    const qsizetype end = index.lineEnd(line);
    for (const markdown::StyledPiece &piece : m_pieces(start, end)) {
      if (piece.kind != markdown::StyledPiece::Kind::formula || piece.view == 0) continue;
      const std::optional<QRectF> caret = m_field.caretRectFor({piece.start});
      if (!caret) continue;
      const QSizeF size(piece.size.width, piece.size.height);
      double left = caret->left();
      // Centred on the caret's row: a caret at top 100 and 20 high has its middle at 110, so a
      // formula 40 high starts at 90.
      double top = caret->center().y() - size.height() / 2;
      if (piece.size.alignment == markdown::PlaceholderAlignment::baseline) {
        // The row's baseline sits about four fifths down the caret.
        top = caret->top() + caret->height() * 0.8 - piece.size.baselineOffset;
      }
      const std::shared_ptr<const FormulaView> view = m_cache->view(piece.view);
      if (!view) continue;
      // The caret is measured in the scrolled text and this widget covers only the viewport, so
      // the scroll offset comes off the top.
      Item item{piece.view, view->typeset(), QRectF(QPointF(left, top - scroll), size), {}};
      if (item.typeset) {
        // A display formula is centred in its box; the view keeps its own width.
        QSizeF drawn = size;
        if (piece.size.alignment != markdown::PlaceholderAlignment::baseline && piece.boxWidth > 0 &&
            view->drawn.width > 0 && view->key.fontSize > 0) {
          // Scaled by height, then centred: a view drawn 40 by 20 in a box 30 high and 200 wide
          // gets k = 1.5, is 60 wide and moves right by 70.
          const double k = size.height() / std::max(1.0, view->drawn.height);
          drawn = QSizeF(view->drawn.width * k, size.height());
          left += (piece.boxWidth - drawn.width()) / 2;
        }
        item.drawn = QRectF(QPointF(left, top - scroll), drawn);
      }
      items.append(item);
    }
  }
  return items;
}

QImage FormulaLayer::imageOf(quintptr handle, QSizeF size, qreal ratio) {
  // A kept image serves only its exact pixel size, so a zoom or another pixel ratio renders it
  // again and replaces it.
  if (const auto it = m_images.constFind(handle); it != m_images.cend() && it->size() == (size * ratio).toSize())
    return *it;
  const std::shared_ptr<const FormulaView> view = m_cache->view(handle);
  if (!view || !view->typeset() || size.isEmpty()) return {};
  QByteArray svg = view->svg;
  // The hex name carries no alpha; the painter's opacity below adds it.
  svg.replace("currentColor", view->key.colour.toQColor().name(QColor::HexRgb).toUtf8());
  QSvgRenderer renderer(svg);
  QImage image((size * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(view->key.colour.a);
    renderer.render(&p, QRectF(QPointF(), size));
  }
  // Keeps memory bounded by dropping all images at once; those still in view are rendered again
  // when next painted.
  if (m_images.size() > 512) m_images.clear();
  m_images.insert(handle, image);
  return image;
}

void FormulaLayer::paintEvent(QPaintEvent *) {
  // Reset before the early return, so that a view without formulas reports zero.
  m_drawnTypeset = 0;
  m_drawnSource = 0;
  const QList<Item> items = itemsInView();
  if (items.isEmpty()) return;
  QPainter painter(this);
  for (const Item &item : items) {
    const std::shared_ptr<const FormulaView> view = m_cache->view(item.view);
    if (!view) continue;
    if (item.typeset) {
      painter.drawImage(item.drawn.topLeft(), imageOf(item.view, item.drawn.size(), devicePixelRatioF()));
      ++m_drawnTypeset;
    } else {
      QFont font = m_field.font();
      // A box 24 high gives an 18 pixel font; the lower bound is there because Qt wants a pixel
      // size above zero.
      font.setPixelSize(std::max(1, int(std::round(item.box.height() * 0.75))));
      painter.setFont(font);
      painter.setPen(view->key.colour.toQColor());
      painter.drawText(item.box, Qt::AlignLeft | Qt::AlignVCenter, view->key.source);
      ++m_drawnSource;
    }
  }
}

}  // namespace tuvo
