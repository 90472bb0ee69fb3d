#include "drawings/drawing_sprite_cache.h"

#include "drawings/drawing_renderer.h"

#include <QPainter>
#include <QTransform>

#include <cmath>

namespace tuvo {
namespace {

constexpr int kSpriteSteps = 16;  // offsets kept per pixel
constexpr int kSpritePad = 2;     // pixels around the stroke for its antialiased edge
// Larger elements are stroked directly: few of them fit on a screen, and their images would
// crowd out many small ones.
constexpr double kMaxSpritePixels = 256.0 * 256.0;
constexpr int kSpriteScratchSize = 256;
constexpr qsizetype kSpriteOverhead = 128;  // the entry beside its pixels

// A frame makes images for about this much work (a pen's points, or a shape's worth) and
// draws the rest from images of another scale; the view's next frame goes on, so the frame
// after a zoom does not stall on a whole drawing's images.
constexpr qsizetype kMakeBudget = 8000;
constexpr qsizetype kShapeWork = 50;

// An image drawn at another scale looks right only so far; beyond, the stroke is painted.
constexpr double kMinScaledBy = 0.125;
constexpr double kMaxScaledBy = 2.5;

int spriteStepOf(double v) {
  return int(std::lround((v - std::floor(v)) * kSpriteSteps));
}

// The element's extent in canvas units, with everything its stroke may cover.
QRectF spriteExtentOf(const DrawingElement &e) {
  double grow = e.strokeWidth() / 2 + 0.02;
  if (e.kind() == DrawKind::arrow) grow += arrowHeadLength(e);
  return paintBoundsOf(e).adjusted(-grow, -grow, grow, grow);
}

}  // namespace

size_t qHash(const DrawingSpriteCache::Key &k, size_t seed) noexcept {
  return qHashMulti(seed, quintptr(k.points), k.pointCount, k.kind, k.strokeWidth, k.colour, k.scaleX, k.scaleY,
                    k.offsetX, k.offsetY);
}

DrawingSpriteCache::DrawingSpriteCache(qsizetype maxBytes) : m_sprites(maxBytes) {}

DrawingSpriteCache::~DrawingSpriteCache() = default;

qsizetype DrawingSpriteCache::spriteCount() const {
  return m_sprites.count();
}

bool DrawingSpriteCache::beginFrame(const QTransform &device) {
  const std::array<double, 4> frame{device.m11(), device.m22(), double(spriteStepOf(device.dx())),
                                    double(spriteStepOf(device.dy()))};
  const bool same = m_lastFrame == frame;
  m_lastFrame = frame;
  m_paintedScaled = false;
  m_wantsRestingFrame = false;
  m_moreToMake = false;
  m_madeThisFrame = 0;
  return same;
}

void DrawingSpriteCache::clear() {
  m_sprites.clear();
  m_latest.clear();
  m_scratchPainter.reset();
  m_scratch = QImage();
  m_dots.clear();
}

bool DrawingSpriteCache::paint(QPainter &painter, const QTransform &device, double ratio,
                               const QTransform &blitWorld, const DrawingElement &e, const QColor &ink,
                               const QFont &textStyle, bool make) {
  if (e.kind() == DrawKind::text || e.points().size() < 2) return false;
  if (device.type() > QTransform::TxScale || !(device.m11() > 0) || !(device.m22() > 0)) return false;
  const QRectF extent = spriteExtentOf(e);
  const double width = extent.width() * device.m11() + 2 * kSpritePad + 2;
  const double height = extent.height() * device.m22() + 2 * kSpritePad + 2;
  if (!(width * height <= kMaxSpritePixels)) return false;

  const QColor colour = e.colour() ? QColor::fromRgba(*e.colour()) : ink;
  const int stepX = spriteStepOf(device.dx());
  const int stepY = spriteStepOf(device.dy());
  const Key key{e.points().constData(), e.points().size(), int(e.kind()), e.strokeWidth(), colour.rgba(),
                device.m11(), device.m22(), stepX, stepY};
  Sprite *sprite = m_sprites.object(key);
  const Key element{key.points, key.pointCount, key.kind, key.strokeWidth, key.colour, 0, 0, 0, 0};
  if (!sprite) {
    if (!make) {
      m_wantsRestingFrame = true;
      return paintScaled(painter, device, blitWorld, element);
    }
    // Past the budget an image of another scale stands in; without one, making the image
    // costs about what stroking the element would.
    if (m_madeThisFrame >= kMakeBudget && paintScaled(painter, device, blitWorld, element)) {
      m_wantsRestingFrame = true;
      m_moreToMake = true;
      return true;
    }
    m_madeThisFrame += e.kind() == DrawKind::pen ? e.points().size() / 2 : kShapeWork;
    const double fx = double(stepX) / kSpriteSteps;
    const double fy = double(stepY) / kSpriteSteps;
    const int shiftX = kSpritePad - int(std::floor(extent.left() * device.m11() + fx));
    const int shiftY = kSpritePad - int(std::floor(extent.top() * device.m22() + fy));
    const QSize size(int(std::ceil(extent.right() * device.m11() + fx)) + shiftX + kSpritePad,
                     int(std::ceil(extent.bottom() * device.m22() + fy)) + shiftY + kSpritePad);
    // Painted under the same world scale as on screen, so that its choices that go by the
    // scale (joins, hairlines) are the same.
    const QTransform spriteWorld(device.m11() / ratio, 0, 0, device.m22() / ratio, (fx + shiftX) / ratio,
                                 (fy + shiftY) / ratio);
    QImage image;
    if (size.width() <= kSpriteScratchSize && size.height() <= kSpriteScratchSize) {
      if (!m_scratchPainter || m_scratch.devicePixelRatio() != ratio) {
        m_scratchPainter.reset();
        m_scratch = QImage(kSpriteScratchSize, kSpriteScratchSize, QImage::Format_ARGB32_Premultiplied);
        if (m_scratch.isNull()) return false;
        m_scratch.setDevicePixelRatio(ratio);
        m_scratchPainter = std::make_unique<QPainter>(&m_scratch);
        m_scratchPainter->setRenderHint(QPainter::Antialiasing, true);
      }
      QPainter &p = *m_scratchPainter;
      p.resetTransform();
      p.setCompositionMode(QPainter::CompositionMode_Source);
      p.fillRect(QRectF(QPointF(0, 0), QSizeF(size) / ratio), Qt::transparent);
      p.setCompositionMode(QPainter::CompositionMode_SourceOver);
      p.setWorldTransform(spriteWorld);
      paintDrawingElement(p, e, ink, textStyle);
      image = m_scratch.copy(QRect(QPoint(0, 0), size));
    } else {
      image = QImage(size, QImage::Format_ARGB32_Premultiplied);
      if (image.isNull()) return false;
      image.fill(Qt::transparent);
      image.setDevicePixelRatio(ratio);
      QPainter p(&image);
      p.setRenderHint(QPainter::Antialiasing, true);
      p.setWorldTransform(spriteWorld);
      paintDrawingElement(p, e, ink, textStyle);
    }
    image.setDevicePixelRatio(1);
    const qsizetype cost = image.sizeInBytes() + kSpriteOverhead;
    Sprite *made = new Sprite{e.points(), std::move(image), QPoint(shiftX, shiftY), device.m11(), device.m22(),
                              QPointF(fx, fy)};
    // Kept or, over the budget, dropped at once; either way this frame paints from it.
    const QImage drawn = made->image;
    const QPoint shift = made->shift;
    if (m_sprites.insert(key, made, cost)) {
      // Entries whose images went are dropped now and then, so the index stays near the cache's size.
      if (m_latest.size() > 2 * m_sprites.count() + 1024) {
        m_latest.removeIf([this](const auto &entry) { return !m_sprites.contains(entry.value()); });
      }
      m_latest.insert(element, key);
    }
    painter.setWorldTransform(blitWorld);
    painter.drawImage(QPoint(int(std::floor(device.dx())) - shift.x(), int(std::floor(device.dy())) - shift.y()), drawn);
    return true;
  }
  painter.setWorldTransform(blitWorld);
  painter.drawImage(
      QPoint(int(std::floor(device.dx())) - sprite->shift.x(), int(std::floor(device.dy())) - sprite->shift.y()),
      sprite->image);
  return true;
}

bool DrawingSpriteCache::paintScaled(QPainter &painter, const QTransform &device, const QTransform &blitWorld,
                                     const Key &element) {
  const auto latest = m_latest.constFind(element);
  if (latest == m_latest.cend()) return false;
  const Sprite *sprite = m_sprites.object(*latest);
  if (!sprite) return false;
  const double kx = device.m11() / sprite->scaleX;
  const double ky = device.m22() / sprite->scaleY;
  if (!(kx >= kMinScaledBy && kx <= kMaxScaledBy && ky >= kMinScaledBy && ky <= kMaxScaledBy)) return false;
  // An image pixel u stood for the canvas point (u - fraction - shift) / scale.
  const QPointF topLeft((-sprite->fraction.x() - sprite->shift.x()) * kx + device.dx(),
                        (-sprite->fraction.y() - sprite->shift.y()) * ky + device.dy());
  painter.setWorldTransform(blitWorld);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(QRectF(topLeft, QSizeF(sprite->image.width() * kx, sprite->image.height() * ky)), sprite->image);
  m_paintedScaled = true;
  return true;
}

void DrawingSpriteCache::paintDots(QPainter &painter, const QList<QPointF> &devicePoints, const QColor &colour,
                                   double width) {
  if (colour != m_dotColour || width != m_dotWidth || m_dots.isEmpty()) {
    m_dotColour = colour;
    m_dotWidth = width;
    m_dots = QList<QImage>((kSpriteSteps + 1) * (kSpriteSteps + 1));
  }
  const int pad = kSpritePad + int(std::ceil(width / 2));
  for (const QPointF &q : devicePoints) {
    const int stepX = spriteStepOf(q.x());
    const int stepY = spriteStepOf(q.y());
    QImage &dot = m_dots[stepY * (kSpriteSteps + 1) + stepX];
    if (dot.isNull()) {
      dot = QImage(2 * pad + 1, 2 * pad + 1, QImage::Format_ARGB32_Premultiplied);
      dot.fill(Qt::transparent);
      QPainter p(&dot);
      p.setRenderHint(QPainter::Antialiasing, true);
      p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawPoint(QPointF(pad + double(stepX) / kSpriteSteps, pad + double(stepY) / kSpriteSteps));
    }
    painter.drawImage(QPoint(int(std::floor(q.x())) - pad, int(std::floor(q.y())) - pad), dot);
  }
}

}  // namespace tuvo
