#include "editor/note/views/formula_layer.h"

#include "editor/field/line_index.h"
#include "editor/field/views/editor_text_field.h"
#include "editor/note/formula_render_cache.h"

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
  setGeometry(m_field.viewport()->rect());
  raise();
  update();
}

QImage FormulaLayer::imageOf(quintptr handle, QSizeF size, qreal ratio) {
  if (const auto it = m_images.constFind(handle); it != m_images.cend() && it->size() == (size * ratio).toSize())
    return *it;
  const std::shared_ptr<const FormulaView> view = m_cache->view(handle);
  if (!view || !view->typeset() || size.isEmpty()) return {};
  QByteArray svg = view->svg;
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
  if (m_images.size() > 512) m_images.clear();
  m_images.insert(handle, image);
  return image;
}

void FormulaLayer::paintEvent(QPaintEvent *) {
  m_drawnTypeset = 0;
  m_drawnSource = 0;
  if (!m_pieces) return;
  const auto [first, last] = m_field.visibleLines();
  const LineIndex &index = m_field.lineIndex();
  if (first < 0 || last < first) return;
  QPainter painter(this);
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
      double top = caret->center().y() - size.height() / 2;
      if (piece.size.alignment == markdown::PlaceholderAlignment::baseline) {
        // The row's baseline sits about four fifths down the caret.
        top = caret->top() + caret->height() * 0.8 - piece.size.baselineOffset;
      }
      const std::shared_ptr<const FormulaView> view = m_cache->view(piece.view);
      if (!view) continue;
      const QRectF box(QPointF(left, top - scroll), size);
      if (view->typeset()) {
        // A display formula is centred in its box; the view keeps its own width.
        QSizeF drawn = size;
        if (piece.size.alignment != markdown::PlaceholderAlignment::baseline && piece.boxWidth > 0 &&
            view->drawn.width > 0 && view->key.fontSize > 0) {
          const double k = size.height() / std::max(1.0, view->drawn.height);
          drawn = QSizeF(view->drawn.width * k, size.height());
          left += (piece.boxWidth - drawn.width()) / 2;
        }
        const QImage image = imageOf(piece.view, drawn, devicePixelRatioF());
        painter.drawImage(QPointF(left, top - scroll), image);
        ++m_drawnTypeset;
      } else {
        QFont font = m_field.font();
        font.setPixelSize(std::max(1, int(std::round(size.height() * 0.75))));
        painter.setFont(font);
        painter.setPen(view->key.colour.toQColor());
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, view->key.source);
        ++m_drawnSource;
      }
    }
  }
}

}  // namespace tuvo
