#pragma once

#include "drawings/drawing.h"

#include <QCache>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>

class QFont;
class QPainter;
class QTransform;

namespace tuvo {

// Strokes painted once into small images and copied onto later frames: stroking and
// antialiasing every pen stroke on each frame is most of a frame's time. An element gets its
// image the second time it is painted at the same scale, so a passing zoom step costs
// nothing extra. Images are kept per device scale and per sixteenth of a pixel of offset, and
// the least recently used go first once the byte budget is spent.
class DrawingSpriteCache {
public:
  explicit DrawingSpriteCache(qsizetype maxBytes = qsizetype(48) << 20);

  // Paints the element from its image under the painter's device transform `device` (with
  // `ratio` device pixels to a pixel), with `blitWorld` as the world transform that puts the
  // painter in device pixels (the painter is left so). False when the element is not painted
  // this way; the caller paints it itself.
  bool paint(QPainter &painter, const QTransform &device, double ratio, const QTransform &blitWorld,
             const DrawingElement &element, const QColor &ink, const QFont &textStyle);
  // Grid dots of the given pen width in device pixels, each from a small image per offset.
  void paintDots(QPainter &painter, const QList<QPointF> &devicePoints, const QColor &colour, double width);

  [[nodiscard]] qsizetype bytes() const { return m_sprites.totalCost(); }
  [[nodiscard]] qsizetype spriteCount() const;
  void clear();

  struct Key {
    const void *points;
    qsizetype pointCount;
    int kind;
    double strokeWidth;
    QRgb colour;
    double scaleX;
    double scaleY;
    int offsetX;
    int offsetY;
    friend bool operator==(const Key &, const Key &) = default;
  };

private:
  struct Sprite {
    // Holding the element's points keeps their address, part of the key, from being reused.
    QList<double> points;
    QImage image;  // null until the element is painted at this scale a second time
    QPoint shift;  // the image's top left in device pixels, less the whole part of the offset
  };
  QCache<Key, Sprite> m_sprites;
  QColor m_dotColour;
  double m_dotWidth = -1;
  QList<QImage> m_dots;  // by offset, 17 × 17 sixteenths
};

size_t qHash(const DrawingSpriteCache::Key &key, size_t seed = 0) noexcept;

}  // namespace tuvo
