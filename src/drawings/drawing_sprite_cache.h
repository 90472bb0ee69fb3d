#pragma once

#include "drawings/drawing.h"

#include <QCache>
#include <QHash>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QTransform>

#include <array>
#include <memory>
#include <optional>

class QFont;
class QPainter;
class QTransform;

namespace tuvo {

// Strokes painted once into small images and copied onto later frames: stroking and
// antialiasing every pen stroke on each frame is most of a frame's time. Images are made only
// on a frame at the same scale and offset as the frame before, so a zoom gesture or a pan by
// fractions of a pixel costs nothing extra. They are kept per device scale and per sixteenth
// of a pixel of offset, and the least recently used go first once the byte budget is spent.
// While the scale changes on every frame (a zoom gesture), each element's last image is drawn
// scaled instead of stroking it anew; the view paints once more when the gesture rests, and
// that frame makes sharp images at the new scale (so does the first frame after a drawing opens).
class DrawingSpriteCache {
public:
  explicit DrawingSpriteCache(qsizetype maxBytes = qsizetype(48) << 20);
  ~DrawingSpriteCache();
  DrawingSpriteCache(const DrawingSpriteCache &) = delete;
  DrawingSpriteCache &operator=(const DrawingSpriteCache &) = delete;

  // Called before a frame's elements with the painter's device transform for the canvas;
  // whether this frame may make images.
  bool beginFrame(const QTransform &device);
  // Starts making the images of these elements as a frame under the device transform `device`
  // shows them, on worker threads: a drawing just opened gets its images while the window is
  // laid out and shown, and its first frame copies them instead of stroking every element.
  // Replaces an earlier preparation, keeping what it finished.
  void prepare(const QList<DrawingElement> &elements, const QTransform &device, double ratio, const QColor &ink);
  // Keeps the prepared images that are finished, without waiting; frames call this first and
  // stroke what is not ready. Whether none are left to come.
  bool takePrepared();
  // Makes here what no worker has begun, waits for the rest and keeps them all.
  void finishPreparing();
  // Paints the element from its image under the painter's device transform `device` (with
  // `ratio` device pixels to a pixel), with `blitWorld` as the world transform that puts the
  // painter in device pixels (the painter is left so). False when the element is not painted
  // this way; the caller paints it itself.
  bool paint(QPainter &painter, const QTransform &device, double ratio, const QTransform &blitWorld,
             const DrawingElement &element, const QColor &ink, const QFont &textStyle, bool make);
  // Whether the last frame drew some element from an image made at another scale.
  [[nodiscard]] bool paintedScaled() const { return m_paintedScaled; }
  // Whether a frame like the last one would paint better or faster: it drew images scaled, or
  // stroked elements whose images it could not make. The view paints again when it rests.
  [[nodiscard]] bool wantsRestingFrame() const { return m_wantsRestingFrame; }
  // Whether the last frame, though resting, left images to make for want of time: the next
  // frame should follow at once.
  [[nodiscard]] bool moreToMake() const { return m_moreToMake; }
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
    QImage image;
    QPoint shift;  // the image's top left in device pixels, less the whole part of the offset
    double scaleX;
    double scaleY;
    QPointF fraction;  // the offset's part below a pixel
  };
  struct Scratch {
    QImage image;
    std::unique_ptr<QPainter> painter;
  };
  struct Preparation;
  bool paintScaled(QPainter &painter, const QTransform &device, const QTransform &blitWorld, const Key &element);
  void keep(const Key &key, Sprite *sprite, qsizetype cost);
  void cancelPreparing();
  // The element's image key under this device transform; none for what is never kept as an image.
  [[nodiscard]] static std::optional<Key> keyFor(const QTransform &device, const DrawingElement &element,
                                                 const QColor &ink);
  // Safe on any thread with a scratch of its own.
  [[nodiscard]] static std::unique_ptr<Sprite> makeSprite(Scratch &scratch, const DrawingElement &element,
                                                          const QTransform &device, double ratio, const QColor &ink,
                                                          const QFont &textStyle, int stepX, int stepY);

  QCache<Key, Sprite> m_sprites;
  std::optional<std::array<double, 4>> m_lastFrame;  // scale and offset
  // Each element's last image, by its key with no scale and offset.
  QHash<Key, Key> m_latest;
  bool m_paintedScaled = false;
  bool m_wantsRestingFrame = false;
  bool m_moreToMake = false;
  qsizetype m_madeThisFrame = 0;
  // Images are painted here and copied out: a painter per image costs more than its strokes.
  Scratch m_scratch;
  std::shared_ptr<Preparation> m_job;
  QColor m_dotColour;
  double m_dotWidth = -1;
  QList<QImage> m_dots;  // by offset, 17 × 17 sixteenths
};

size_t qHash(const DrawingSpriteCache::Key &key, size_t seed = 0) noexcept;

}  // namespace tuvo
