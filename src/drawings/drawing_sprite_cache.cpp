#include "drawings/drawing_sprite_cache.h"

#include "drawings/drawing_renderer.h"

#include <QMutex>
#include <QPainter>
#include <QThreadPool>
#include <QTransform>
#include <QWaitCondition>

#include <algorithm>
#include <atomic>
#include <vector>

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
// Elements a preparing thread takes at a time: few, so that a frame waits on little.
constexpr qsizetype kPrepareChunk = 8;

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

DrawingSpriteCache::~DrawingSpriteCache() {
  cancelPreparing();
}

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
  cancelPreparing();
  m_sprites.clear();
  m_latest.clear();
  m_scratch.painter.reset();
  m_scratch.image = QImage();
  m_dots.clear();
}

void DrawingSpriteCache::keep(const Key &key, Sprite *sprite, qsizetype cost) {
  if (!m_sprites.insert(key, sprite, cost)) return;
  // Entries whose images went are dropped now and then, so the index stays near the cache's size.
  if (m_latest.size() > 2 * m_sprites.count() + 1024) {
    m_latest.removeIf([this](const auto &entry) { return !m_sprites.contains(entry.value()); });
  }
  m_latest.insert(Key{key.points, key.pointCount, key.kind, key.strokeWidth, key.colour, 0, 0, 0, 0}, key);
}

std::unique_ptr<DrawingSpriteCache::Sprite> DrawingSpriteCache::makeSprite(Scratch &scratch, const DrawingElement &e,
                                                                          const QTransform &device, double ratio,
                                                                          const QColor &ink, const QFont &textStyle,
                                                                          int stepX, int stepY) {
  const QRectF extent = spriteExtentOf(e);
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
    if (!scratch.painter || scratch.image.devicePixelRatio() != ratio) {
      scratch.painter.reset();
      scratch.image = QImage(kSpriteScratchSize, kSpriteScratchSize, QImage::Format_ARGB32_Premultiplied);
      if (scratch.image.isNull()) return nullptr;
      scratch.image.setDevicePixelRatio(ratio);
      scratch.painter = std::make_unique<QPainter>(&scratch.image);
      scratch.painter->setRenderHint(QPainter::Antialiasing, true);
    }
    QPainter &p = *scratch.painter;
    p.resetTransform();
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(QRectF(QPointF(0, 0), QSizeF(size) / ratio), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setWorldTransform(spriteWorld);
    paintDrawingElement(p, e, ink, textStyle);
    image = scratch.image.copy(QRect(QPoint(0, 0), size));
  } else {
    image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return nullptr;
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(ratio);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setWorldTransform(spriteWorld);
    paintDrawingElement(p, e, ink, textStyle);
  }
  image.setDevicePixelRatio(1);
  return std::make_unique<Sprite>(
      Sprite{e.points(), std::move(image), QPoint(shiftX, shiftY), device.m11(), device.m22(), QPointF(fx, fy)});
}

// The images of a drawing just opened, made on worker threads, a few elements at a time. A
// frame takes the finished ones and strokes the rest itself, never waiting on a worker.
struct DrawingSpriteCache::Preparation {
  // Copies of their own: measuring an element writes to it, and the canvas paints the originals.
  QList<DrawingElement> elements;
  QTransform device;
  double ratio = 1;
  QColor ink;
  std::vector<std::unique_ptr<Sprite>> made;  // by element
  qsizetype chunks = 0;
  std::vector<std::atomic<bool>> chunkDone;
  std::atomic<qsizetype> next{0};
  std::atomic<bool> cancelled{false};
  QMutex mutex;
  QWaitCondition idle;
  int working = 0;
  // The interface thread's own: the chunks it has taken.
  std::vector<char> taken;
  qsizetype takenCount = 0;

  void work() {
    {
      QMutexLocker lock(&mutex);
      ++working;
    }
    Scratch scratch;
    const QFont noText;
    const int stepX = spriteStepOf(device.dx());
    const int stepY = spriteStepOf(device.dy());
    for (qsizetype c = next.fetch_add(1); c < chunks && !cancelled; c = next.fetch_add(1)) {
      for (qsizetype k = c * kPrepareChunk; k < std::min(elements.size(), (c + 1) * kPrepareChunk); ++k) {
        made[size_t(k)] = makeSprite(scratch, elements[k], device, ratio, ink, noText, stepX, stepY);
      }
      chunkDone[size_t(c)].store(true, std::memory_order_release);
    }
    scratch.painter.reset();
    QMutexLocker lock(&mutex);
    if (--working == 0) idle.wakeAll();
  }
};

void DrawingSpriteCache::prepare(const QList<DrawingElement> &elements, const QTransform &device, double ratio,
                                 const QColor &ink) {
  // What the last preparation finished is kept; the rest is made anew if still wanted.
  takePrepared();
  cancelPreparing();
  auto job = std::make_shared<Preparation>();
  // Only what a frame would copy from an image and is not kept already; those nearest the
  // top left corner of the view first, as the view is likely smaller than guessed.
  QList<std::pair<double, const DrawingElement *>> order;
  for (const DrawingElement &e : elements) {
    if (const std::optional<Key> key = keyFor(device, e, ink); key && !m_sprites.contains(*key)) {
      const QRectF r = device.mapRect(paintBoundsOf(e));
      order.append({std::max(r.left(), r.top()), &e});
    }
  }
  if (order.isEmpty()) return;
  std::stable_sort(order.begin(), order.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
  // No more than the cache keeps: the images wait whole until a frame takes them.
  qsizetype bytes = 0;
  for (const auto &[corner, e] : order) {
    const QRectF extent = device.mapRect(spriteExtentOf(*e));
    bytes += qsizetype((extent.width() + 2 * kSpritePad + 2) * (extent.height() + 2 * kSpritePad + 2)) * 4 +
             kSpriteOverhead;
    if (bytes > m_sprites.maxCost()) break;
    job->elements.append(
        DrawingElement(e->id(), e->kind(), e->points(), e->z(), e->colour(), e->strokeWidth(), e->text(), e->fontSize()));
  }
  if (job->elements.isEmpty()) return;
  job->device = device;
  job->ratio = ratio;
  job->ink = ink;
  job->made.resize(size_t(job->elements.size()));
  job->chunks = (job->elements.size() + kPrepareChunk - 1) / kPrepareChunk;
  job->chunkDone = std::vector<std::atomic<bool>>(size_t(job->chunks));
  job->taken.assign(size_t(job->chunks), 0);
  m_job = job;
  QThreadPool *pool = QThreadPool::globalInstance();
  const auto task = [job] { job->work(); };
  // One worker, queued if the pool is busy; more while threads are idle, leaving one for the
  // interface.
  pool->start(task);
  for (qsizetype i = 1; i < std::min<qsizetype>(job->chunks, pool->maxThreadCount() - 1); ++i) {
    if (!pool->tryStart(task)) break;
  }
}

void DrawingSpriteCache::cancelPreparing() {
  if (m_job) m_job->cancelled = true;
  m_job.reset();
}

bool DrawingSpriteCache::takePrepared() {
  if (!m_job) return true;
  Preparation &job = *m_job;
  const int stepX = spriteStepOf(job.device.dx());
  const int stepY = spriteStepOf(job.device.dy());
  for (qsizetype c = 0; c < job.chunks; ++c) {
    if (job.taken[size_t(c)] || !job.chunkDone[size_t(c)].load(std::memory_order_acquire)) continue;
    job.taken[size_t(c)] = 1;
    ++job.takenCount;
    for (qsizetype k = c * kPrepareChunk; k < std::min(job.elements.size(), (c + 1) * kPrepareChunk); ++k) {
      std::unique_ptr<Sprite> &sprite = job.made[size_t(k)];
      if (!sprite) continue;
      const DrawingElement &e = job.elements[k];
      const Key key{e.points().constData(), e.points().size(), int(e.kind()), e.strokeWidth(),
                    (e.colour() ? QColor::fromRgba(*e.colour()) : job.ink).rgba(), job.device.m11(),
                    job.device.m22(), stepX, stepY};
      const qsizetype cost = sprite->image.sizeInBytes() + kSpriteOverhead;
      keep(key, sprite.release(), cost);
    }
  }
  if (job.takenCount < job.chunks) return false;
  m_job.reset();
  return true;
}

void DrawingSpriteCache::finishPreparing() {
  if (!m_job) return;
  const std::shared_ptr<Preparation> job = m_job;
  job->work();
  {
    QMutexLocker lock(&job->mutex);
    while (job->working > 0) job->idle.wait(&job->mutex);
  }
  takePrepared();
}

std::optional<DrawingSpriteCache::Key> DrawingSpriteCache::keyFor(const QTransform &device, const DrawingElement &e,
                                                                  const QColor &ink) {
  if (e.kind() == DrawKind::text || e.points().size() < 2) return std::nullopt;
  if (device.type() > QTransform::TxScale || !(device.m11() > 0) || !(device.m22() > 0)) return std::nullopt;
  const QRectF extent = spriteExtentOf(e);
  const double width = extent.width() * device.m11() + 2 * kSpritePad + 2;
  const double height = extent.height() * device.m22() + 2 * kSpritePad + 2;
  if (!(width * height <= kMaxSpritePixels)) return std::nullopt;
  const QColor colour = e.colour() ? QColor::fromRgba(*e.colour()) : ink;
  return Key{e.points().constData(), e.points().size(), int(e.kind()), e.strokeWidth(), colour.rgba(),
             device.m11(), device.m22(), spriteStepOf(device.dx()), spriteStepOf(device.dy())};
}

bool DrawingSpriteCache::paint(QPainter &painter, const QTransform &device, double ratio,
                               const QTransform &blitWorld, const DrawingElement &e, const QColor &ink,
                               const QFont &textStyle, bool make) {
  const std::optional<Key> found = keyFor(device, e, ink);
  if (!found) return false;
  const Key &key = *found;
  const int stepX = key.offsetX;
  const int stepY = key.offsetY;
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
    std::unique_ptr<Sprite> made = makeSprite(m_scratch, e, device, ratio, ink, textStyle, stepX, stepY);
    if (!made) return false;
    const qsizetype cost = made->image.sizeInBytes() + kSpriteOverhead;
    // Kept or, over the budget, dropped at once; either way this frame paints from it.
    const QImage drawn = made->image;
    const QPoint shift = made->shift;
    keep(key, made.release(), cost);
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
