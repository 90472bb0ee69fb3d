#include "drawings/drawing_renderer.h"

#include "drawings/drawing_sprite_cache.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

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

// The raster engine strokes a path under a pen much faster than strokePath's outline fill.
void strokeWithPen(QPainter &painter, const QPainterPath &path, const QPen &pen) {
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(path);
}

// Sample points nearer than this many pixels to the last kept one add nothing to the stroke.
constexpr double kPenMinStepPixels = 0.5;
// The painted line strays at most this many pixels from the points it stands for.
constexpr double kPenTolerancePixels = 0.2;

// The pen stroke as painted at a scale: a line through as few of its points as stay within a
// fifth of a pixel of the rest. Every point a stroker takes costs on each frame, and a
// freehand stroke samples far more densely than its shape needs; at this tolerance the
// painted line is the same.
QPolygonF paintedFreehandLine(const DrawingElement &e, double scale) {
  const qsizetype n = e.points().size() / 2;
  const double unit = 1.0 / std::max(scale, 1e-6);
  const double minStep = kPenMinStepPixels * unit;
  QPolygonF near{e.pointAt(0)};
  near.reserve(n);
  for (qsizetype i = 1; i + 1 < n; ++i) {
    const QPointF p = e.pointAt(i);
    const QPointF d = p - near.last();
    if (d.x() * d.x() + d.y() * d.y() < minStep * minStep) continue;
    near.append(p);
  }
  near.append(e.pointAt(n - 1));
  // Douglas–Peucker: the farthest point of a piece from its chord is kept while it lies
  // beyond the tolerance. Distances are compared as cross products scaled by the chord's
  // length, which saves a root and a division per point.
  const double tolerance = kPenTolerancePixels * unit;
  std::vector<char> keep(size_t(near.size()), 0);
  keep.front() = 1;
  keep.back() = 1;
  std::vector<std::pair<qsizetype, qsizetype>> pieces{{0, near.size() - 1}};
  while (!pieces.empty()) {
    const auto [a, b] = pieces.back();
    pieces.pop_back();
    if (b - a < 2) continue;
    const QPointF from = near[a];
    const QPointF chord = near[b] - from;
    const double chordSquared = chord.x() * chord.x() + chord.y() * chord.y();
    double farthest = -1;
    qsizetype at = -1;
    for (qsizetype k = a + 1; k < b; ++k) {
      const QPointF q = near[k] - from;
      // A closed piece measures from its end instead of a chord.
      const double d = chordSquared > 0 ? std::abs(q.x() * chord.y() - q.y() * chord.x())
                                        : q.x() * q.x() + q.y() * q.y();
      if (d > farthest) {
        farthest = d;
        at = k;
      }
    }
    const bool far = chordSquared > 0 ? farthest * farthest > tolerance * tolerance * chordSquared
                                      : farthest > tolerance * tolerance;
    if (far) {
      keep[size_t(at)] = 1;
      pieces.push_back({a, at});
      pieces.push_back({at, b});
    }
  }
  QPolygonF line;
  line.reserve(near.size());
  for (qsizetype k = 0; k < near.size(); ++k) {
    if (keep[size_t(k)]) line.append(near[k]);
  }
  return line;
}

// Strokes a pen element under the painter's pen: dots and two-point strokes as their path,
// longer ones as their painted line.
void strokeFreehand(QPainter &painter, const DrawingElement &e, double scale, const QPen &pen) {
  if (e.points().size() / 2 < 3) {
    strokeWithPen(painter, freehandPath(e), pen);
    return;
  }
  const QPolygonF line = paintedFreehandLine(e, scale);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawPolyline(line);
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
  // Pen strokes keep theirs too: a frame asks for every element's, and a stroke has many points.
  if (e.kind() != DrawKind::text || e.points().size() < 2) {
    if (e.kind() != DrawKind::pen) return e.bounds();
    std::optional<QRectF> &cache = e.paintBoundsCache();
    if (!cache) cache = e.bounds();
    return *cache;
  }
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
    case DrawKind::pen: {
      const QTransform t = painter.worldTransform();
      const double scale = std::hypot(t.m11(), t.m12());
      const double screenWidth = e.strokeWidth() * scale;
      if (screenWidth < 1 && e.points().size() > 4) {
        // Thinner than a pixel: a hairline, as faint as the stroke is thin.
        QColor faint = colour;
        faint.setAlphaF(faint.alphaF() * float(std::max(screenWidth, 0.15)));
        strokeFreehand(painter, e, scale, QPen(faint, 0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        return;
      }
      // On a thin line a bevel looks like a round join and costs far less; wider strokes keep
      // their round joins, where a bevel would show at the turns.
      QPen pen = elementPen(colour, e.strokeWidth());
      if (screenWidth <= 3) pen.setJoinStyle(Qt::BevelJoin);
      strokeFreehand(painter, e, scale, pen);
      return;
    }
    case DrawKind::rect: {
      const QRectF b = e.bounds();
      const double r = rectCornerRadius(b);
      QPainterPath path;
      path.addRoundedRect(b, r, r);
      strokeWithPen(painter, path, elementPen(colour, e.strokeWidth()));
      return;
    }
    case DrawKind::ellipse: {
      QPainterPath path;
      path.addEllipse(e.bounds());
      strokeWithPen(painter, path, elementPen(colour, e.strokeWidth()));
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
      strokeWithPen(painter, path, elementPen(colour, e.strokeWidth()));
      return;
    }
    case DrawKind::text: {
      if (e.points().size() < 2 || e.text().isEmpty()) return;
      // Laid out at its size on screen: glyphs under a scaling transform would be drawn as
      // paths, many times slower. Smaller than a pixel, a text shows nothing.
      const QTransform t = painter.worldTransform();
      const double scale = std::hypot(t.m11(), t.m12());
      const int pixels = int(std::lround(e.fontSize() * scale));
      if (pixels < 1) return;
      QFont font = textStyle;
      font.setPixelSize(std::min(pixels, 4000));
      const QFontMetricsF metrics(font);
      const double lineHeight = e.fontSize() * scale * kTextLineHeight;
      // The glyphs sit in the middle of their taller line box.
      const double baseline = (lineHeight - metrics.height()) / 2 + metrics.ascent();
      const QPointF origin = t.map(e.pointAt(0));
      painter.save();
      painter.resetTransform();
      painter.setFont(font);
      painter.setPen(colour);
      const QStringList lines = e.text().split(u'\n');
      for (qsizetype i = 0; i < lines.size(); ++i) {
        painter.drawText(origin + QPointF(0, double(i) * lineHeight + baseline), lines[i]);
      }
      painter.restore();
      return;
    }
  }
}

void DrawingRenderer::paint(QPainter &painter, const QSizeF &size) const {
  paintBase(painter, size);
  paintOverlay(painter);
}

void DrawingRenderer::paintBase(QPainter &painter, const QSizeF &size) const {
  painter.setRenderHint(QPainter::Antialiasing, true);
  // The world transform under which the painter works in device pixels, where kept images
  // are copied without scaling.
  const QTransform screen = painter.worldTransform();
  const QTransform hidpi = screen.inverted() * painter.deviceTransform();
  const QTransform blitWorld = hidpi.isIdentity() ? QTransform() : hidpi.inverted();
  const QTransform screenDevice = painter.deviceTransform();
  const bool useSprites =
      sprites && screenDevice.type() <= QTransform::TxScale && hidpi.type() <= QTransform::TxScale && hidpi.m11() > 0;
  if (dotColour.alpha() > 0) {
    const double s = drawingGridSpacing(zoom);
    const QPointF origin = drawingGridOrigin(pan, s);
    QList<QPointF> dots;
    for (double y = origin.y(); y < size.height(); y += s) {
      for (double x = origin.x(); x < size.width(); x += s) dots.append({x, y});
    }
    if (useSprites && screenDevice.m11() == screenDevice.m22()) {
      for (QPointF &d : dots) d = screenDevice.map(d);
      painter.setWorldTransform(blitWorld);
      sprites->paintDots(painter, dots, dotColour, 2 * screenDevice.m11());
      painter.setWorldTransform(screen);
    } else {
      painter.setPen(elementPen(dotColour, 2));
      painter.drawPoints(dots.constData(), int(dots.size()));
    }
  }
  painter.save();
  painter.translate(pan);
  painter.scale(zoom, zoom);
  const QTransform canvas = painter.worldTransform();
  const QTransform device = painter.deviceTransform();
  bool inCanvas = true;
  if (useSprites) sprites->takePrepared();
  const bool makeSprites = useSprites && sprites->beginFrame(device);
  const QRectF visible = visibleCanvas(size);
  for (const DrawingElement &e : elements) {
    if (!shows(e, visible)) continue;
    if (useSprites && sprites->paint(painter, device, hidpi.m11(), blitWorld, e, inkColour, textStyle, makeSprites)) {
      inCanvas = false;
      continue;
    }
    if (!inCanvas) painter.setWorldTransform(canvas);
    inCanvas = true;
    paintDrawingElement(painter, e, inkColour, textStyle);
  }
  painter.restore();
}

QRectF DrawingRenderer::visibleCanvas(const QSizeF &size) const {
  return {-pan / zoom, size / zoom};
}

bool DrawingRenderer::shows(const DrawingElement &e, const QRectF &visible) const {
  if (hiddenIds.contains(e.id())) return false;
  // Elements wholly outside the canvas are not painted; texts may measure wider than their
  // estimate, so they get a generous margin.
  const double grow = e.strokeWidth() + (e.kind() == DrawKind::text ? e.fontSize() * 2 : 1);
  return paintBoundsOf(e).adjusted(-grow, -grow, grow, grow).intersects(visible);
}

void DrawingRenderer::prepareSprites(const QSizeF &size, double ratio) const {
  if (!sprites || !(zoom > 0) || !(ratio > 0)) return;
  const QRectF visible = visibleCanvas(size);
  QList<DrawingElement> shown;
  for (const DrawingElement &e : elements) {
    if (shows(e, visible)) shown.append(e);
  }
  // As paintBase transforms a painter on an image of this pixel ratio.
  QTransform world;
  world.translate(pan.x(), pan.y());
  world.scale(zoom, zoom);
  sprites->prepare(shown, ratio == 1 ? world : world * QTransform::fromScale(ratio, ratio), ratio, inkColour);
}

void DrawingRenderer::paintOverlay(QPainter &painter) const {
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.save();
  painter.translate(pan);
  painter.scale(zoom, zoom);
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

bool DrawingRenderer::sameBase(const DrawingRenderer &old) const {
  return sameElementLists(elements, old.elements) && hiddenIds == old.hiddenIds && pan == old.pan &&
         zoom == old.zoom && inkColour == old.inkColour && dotColour == old.dotColour && textStyle == old.textStyle;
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
