#include "drawings/drawing_renderer.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>
#include <numbers>

namespace tuvo {
namespace {

// Text is measured and painted at this pixel size and scaled, as font sizes need not be whole.
constexpr int kTextMeasureSize = 100;
constexpr double kTextLineHeight = 1.25;

QFont measureFontOf(const QFont &base) {
  QFont f = base;
  f.setPixelSize(kTextMeasureSize);
  return f;
}

const QFont &plainMeasureFont() {
  static const QFont kFont = measureFontOf(QFont());
  return kFont;
}

QPen elementPen(const QColor &colour, double width) {
  QPen pen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  return pen;
}

QColor colourOfElement(const DrawingElement &e, const QColor &ink) {
  if (!e.colour()) return ink;
  return QColor::fromRgba(*e.colour());
}

bool sameElementLists(const QList<DrawingElement> &a, const QList<DrawingElement> &b) {
  return a.size() == b.size() && a.constData() == b.constData();
}

bool samePreviews(const QList<DrawingElementRef> &a, const QList<DrawingElementRef> &b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i) {
    if (a[i].get() != b[i].get()) return false;
  }
  return true;
}

}  // namespace

QRectF paintBoundsOf(const DrawingElement &e) {
  if (e.kind() != DrawKind::text || e.points().size() < 2) return e.bounds();
  std::optional<QRectF> &cache = e.paintBoundsCache();
  if (cache) return *cache;
  const QFontMetricsF metrics(plainMeasureFont());
  const QStringList lines = e.text().split(u'\n');
  double widest = 0;
  for (const QString &line : lines) widest = std::max(widest, metrics.horizontalAdvance(line));
  const double scale = e.fontSize() / kTextMeasureSize;
  cache = QRectF(e.pointAt(0).x(), e.pointAt(0).y(), widest * scale,
                 double(lines.size()) * e.fontSize() * kTextLineHeight);
  return *cache;
}

std::optional<QRectF> drawingExtent(const QList<DrawingElement> &elements) {
  std::optional<QRectF> out;
  for (const DrawingElement &e : elements) {
    const double w = e.strokeWidth();
    const QRectF b = paintBoundsOf(e).adjusted(-w, -w, w, w);
    if (!out) {
      out = b;
    } else {
      out = QRectF(QPointF(std::min(out->left(), b.left()), std::min(out->top(), b.top())),
                   QPointF(std::max(out->right(), b.right()), std::max(out->bottom(), b.bottom())));
    }
  }
  return out;
}

double drawingGridSpacing(double zoom) {
  double s = zoom * 22;
  if (!(s > 0)) return 22;
  while (s < 12) s *= 4;
  return s;
}

QPointF drawingGridOrigin(QPointF pan, double spacing) {
  const auto mod = [spacing](double v) {
    const double r = std::fmod(v, spacing);
    return r < 0 ? r + spacing : r;
  };
  return {mod(pan.x()), mod(pan.y())};
}

QPainterPath freehandPath(const DrawingElement &e) {
  QPainterPath path;
  const qsizetype n = e.points().size() / 2;
  if (n == 0) return path;
  const QPointF p0 = e.pointAt(0);
  path.moveTo(p0);
  if (n == 1 || (n == 2 && e.pointAt(1) == p0)) {
    path.lineTo(p0.x() + 0.01, p0.y());  // the round cap shows a dot
    return path;
  }
  for (qsizetype i = 1; i <= n - 2; ++i) {
    const QPointF p = e.pointAt(i);
    const QPointF next = e.pointAt(i + 1);
    path.quadTo(p, (p + next) / 2);
  }
  path.lineTo(e.pointAt(n - 1));
  return path;
}

double arrowHeadLength(const DrawingElement &e) {
  if (e.points().size() < 4) return 0;
  const QPointF d = e.pointAt(1) - e.pointAt(0);
  const double length = std::hypot(d.x(), d.y());
  if (!(length > 0)) return 0;
  return std::min(length / 2, 2.5 * e.strokeWidth() + 10);
}

double rectCornerRadius(const QRectF &b) {
  return std::min(std::min(b.width(), b.height()) / 4, 8.0);
}

void paintDrawingElement(QPainter &painter, const DrawingElement &e, const QColor &ink, const QFont &textStyle) {
  const QColor colour = colourOfElement(e, ink);
  switch (e.kind()) {
    case DrawKind::pen:
      painter.strokePath(freehandPath(e), elementPen(colour, e.strokeWidth()));
      return;
    case DrawKind::rect: {
      const QRectF b = e.bounds();
      const double r = rectCornerRadius(b);
      QPainterPath path;
      path.addRoundedRect(b, r, r);
      painter.strokePath(path, elementPen(colour, e.strokeWidth()));
      return;
    }
    case DrawKind::ellipse: {
      QPainterPath path;
      path.addEllipse(e.bounds());
      painter.strokePath(path, elementPen(colour, e.strokeWidth()));
      return;
    }
    case DrawKind::line:
    case DrawKind::arrow: {
      if (e.points().size() < 4) return;
      const QPointF p = e.pointAt(0);
      const QPointF q = e.pointAt(1);
      QPainterPath path;
      path.moveTo(p);
      path.lineTo(q);
      const double h = e.kind() == DrawKind::arrow ? arrowHeadLength(e) : 0;
      if (h > 0) {
        const double a = std::atan2(q.y() - p.y(), q.x() - p.x());
        constexpr double kWing = 5 * std::numbers::pi / 6;
        path.moveTo(q + h * QPointF(std::cos(a + kWing), std::sin(a + kWing)));
        path.lineTo(q);
        path.lineTo(q + h * QPointF(std::cos(a - kWing), std::sin(a - kWing)));
      }
      painter.strokePath(path, elementPen(colour, e.strokeWidth()));
      return;
    }
    case DrawKind::text: {
      if (e.points().size() < 2 || e.text().isEmpty()) return;
      const QFont font = measureFontOf(textStyle);
      const QFontMetricsF metrics(font);
      painter.save();
      painter.translate(e.pointAt(0));
      painter.scale(e.fontSize() / kTextMeasureSize, e.fontSize() / kTextMeasureSize);
      painter.setFont(font);
      painter.setPen(colour);
      const double lineHeight = kTextMeasureSize * kTextLineHeight;
      // The glyphs sit in the middle of their taller line box.
      const double baseline = (lineHeight - metrics.height()) / 2 + metrics.ascent();
      const QStringList lines = e.text().split(u'\n');
      for (qsizetype i = 0; i < lines.size(); ++i) {
        painter.drawText(QPointF(0, double(i) * lineHeight + baseline), lines[i]);
      }
      painter.restore();
      return;
    }
  }
}

void DrawingRenderer::paint(QPainter &painter, const QSizeF &size) const {
  painter.setRenderHint(QPainter::Antialiasing, true);
  if (dotColour.alpha() > 0) {
    const double s = drawingGridSpacing(zoom);
    const QPointF origin = drawingGridOrigin(pan, s);
    QList<QPointF> dots;
    for (double y = origin.y(); y < size.height(); y += s) {
      for (double x = origin.x(); x < size.width(); x += s) dots.append({x, y});
    }
    painter.setPen(elementPen(dotColour, 2));
    painter.drawPoints(dots.constData(), int(dots.size()));
  }
  painter.save();
  painter.translate(pan);
  painter.scale(zoom, zoom);
  for (const DrawingElement &e : elements) {
    if (!hiddenIds.contains(e.id())) paintDrawingElement(painter, e, inkColour, textStyle);
  }
  for (const DrawingElementRef &e : previews) {
    if (e) paintDrawingElement(painter, *e, inkColour, textStyle);
  }
  const QPen framePen(accentColour, 1.2 / zoom);
  const double grow = 6 / zoom;
  const double radius = 4 / zoom;
  painter.setBrush(Qt::NoBrush);
  painter.setPen(framePen);
  for (const QRectF &frame : selectionFrames) {
    painter.drawRoundedRect(frame.adjusted(-grow, -grow, grow, grow), radius, radius);
  }
  if (marquee) {
    QColor fill = accentColour;
    fill.setAlphaF(fill.alphaF() * 0.08F);
    painter.fillRect(*marquee, fill);
    painter.drawRect(*marquee);
  }
  painter.restore();
}

bool DrawingRenderer::shouldRepaint(const DrawingRenderer &old) const {
  return !sameElementLists(elements, old.elements) || hiddenIds != old.hiddenIds ||
         !samePreviews(previews, old.previews) || selectionFrames != old.selectionFrames || marquee != old.marquee ||
         pan != old.pan || zoom != old.zoom || inkColour != old.inkColour || dotColour != old.dotColour ||
         accentColour != old.accentColour || textStyle != old.textStyle;
}

double DrawingThumbnailPainter::scaleFor(const QSizeF &size) const {
  const std::optional<QRectF> extent = drawingExtent(elements);
  if (!extent) return 0;
  const double scale = std::min((size.width() - 16) / std::max(extent->width(), 1.0),
                                (size.height() - 16) / std::max(extent->height(), 1.0));
  return std::min(scale, 1.0);
}

DrawingRenderer DrawingThumbnailPainter::rendererFor(const QSizeF &size) const {
  DrawingRenderer r;
  r.elements = elements;
  const std::optional<QRectF> extent = drawingExtent(elements);
  if (!extent) return r;
  r.zoom = scaleFor(size);
  r.pan = QPointF(size.width() / 2, size.height() / 2) - extent->center() * r.zoom;
  r.inkColour = inkColour;
  r.accentColour = inkColour;
  r.dotColour = Qt::transparent;
  r.textStyle = textStyle;
  return r;
}

void DrawingThumbnailPainter::paint(QPainter &painter, const QSizeF &size) const {
  if (elements.isEmpty()) return;
  painter.save();
  painter.setClipRect(QRectF(QPointF(0, 0), size));
  rendererFor(size).paint(painter, size);
  painter.restore();
}

bool DrawingThumbnailPainter::shouldRepaint(const DrawingThumbnailPainter &old) const {
  return !sameElementLists(elements, old.elements) || inkColour != old.inkColour || textStyle != old.textStyle;
}

}  // namespace tuvo
