#include "drawings/drawing_renderer.h"

#include "drawings/drawing_sprite_cache.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "testing/test_environment.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

DrawingElement shapeOf(DrawKind kind, QList<double> points, double width = 2, QString id = u"e"_s) {
  return DrawingElement(std::move(id), kind, std::move(points), 0, std::nullopt, width);
}

TEST(DrawingRenderer, GridSpacingGrowsByFourBelowTwelvePixels) {
  EXPECT_DOUBLE_EQ(drawingGridSpacing(1), 22);
  EXPECT_DOUBLE_EQ(drawingGridSpacing(0.5), 44);
  EXPECT_NEAR(drawingGridSpacing(0.1), 35.2, 1e-9);
  const QPointF origin = drawingGridOrigin({-5, 30}, 22);
  EXPECT_DOUBLE_EQ(origin.x(), 17);
  EXPECT_DOUBLE_EQ(origin.y(), 8);
}

TEST(DrawingRenderer, ArrowHeadsAndCorners) {
  EXPECT_EQ(arrowHeadLength(shapeOf(DrawKind::arrow, {0, 0, 0, 0}, 4)), 0);
  EXPECT_DOUBLE_EQ(arrowHeadLength(shapeOf(DrawKind::arrow, {0, 0, 12, 0}, 4)), 6);
  EXPECT_DOUBLE_EQ(arrowHeadLength(shapeOf(DrawKind::arrow, {0, 0, 0, 100}, 4)), 20);
  EXPECT_DOUBLE_EQ(rectCornerRadius(QRectF(0, 0, 20, 200)), 5);
  EXPECT_DOUBLE_EQ(rectCornerRadius(QRectF(0, 0, 100, 100)), 8);
}

TEST(DrawingRenderer, ThumbnailsNeverEnlargeAndFitTheCanvas) {
  // Extents include the whole stroke width on each side: 46 + 2 × 2 = 50 wide.
  DrawingThumbnailPainter small{{shapeOf(DrawKind::rect, {0, 0, 46, 36})}, Qt::black, QFont()};
  EXPECT_DOUBLE_EQ(small.scaleFor({300, 200}), 1);
  const DrawingRenderer centred = small.rendererFor({300, 200});
  EXPECT_EQ(centred.pan, QPointF(150 - 23, 100 - 18));
  DrawingThumbnailPainter wide{{shapeOf(DrawKind::rect, {0, 0, 996, 96})}, Qt::black, QFont()};
  EXPECT_NEAR(wide.scaleFor({300, 200}), 0.284, 1e-9);
  EXPECT_EQ(DrawingThumbnailPainter{}.scaleFor({300, 200}), 0);
}

// The number of pixels of the image that are not the background.
int inkedPixels(const QImage &image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) != qRgb(255, 255, 255);
  }
  return n;
}

TEST(DrawingRenderer, OnePointPenStrokesPaintADot) {
  for (const QList<double> &points : {QList<double>{20, 20}, QList<double>{20, 20, 20, 20}}) {
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    DrawingRenderer r;
    r.elements = {shapeOf(DrawKind::pen, points, 8)};
    r.inkColour = Qt::black;
    r.dotColour = Qt::transparent;
    r.paint(p, image.size());
    p.end();
    EXPECT_EQ(image.pixel(20, 20), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(20, 26), qRgb(255, 255, 255));
    // Round: about π × 4² pixels.
    EXPECT_NEAR(inkedPixels(image), 50, 15);
  }
}

TEST(DrawingRenderer, RepaintsOnAnyChangedInputAndPreviewsByObject) {
  const QList<DrawingElement> list{shapeOf(DrawKind::line, {0, 0, 10, 10})};
  DrawingRenderer a;
  a.elements = list;
  a.previews = {std::make_shared<const DrawingElement>(shapeOf(DrawKind::pen, {1, 1}, 2, u"p"_s))};
  DrawingRenderer b = a;
  EXPECT_FALSE(b.shouldRepaint(a));
  // The very same element, as a new but equal object.
  b.previews = {std::make_shared<const DrawingElement>(*a.previews[0])};
  EXPECT_TRUE(b.shouldRepaint(a));
  b = a;
  b.elements = QList<DrawingElement>(list.begin(), list.end());  // another list object
  EXPECT_TRUE(b.shouldRepaint(a));
  const std::function<void(DrawingRenderer &)> changes[] = {
      [](DrawingRenderer &r) { r.hiddenIds = {u"e"_s}; },
      [](DrawingRenderer &r) { r.previews.clear(); },
      [](DrawingRenderer &r) { r.selectionFrames = {QRectF(0, 0, 1, 1)}; },
      [](DrawingRenderer &r) { r.marquee = QRectF(0, 0, 1, 1); },
      [](DrawingRenderer &r) { r.pan = {1, 0}; },
      [](DrawingRenderer &r) { r.zoom = 2; },
      [](DrawingRenderer &r) { r.inkColour = Qt::red; },
      [](DrawingRenderer &r) { r.dotColour = Qt::red; },
      [](DrawingRenderer &r) { r.accentColour = Qt::red; },
      [](DrawingRenderer &r) { r.textStyle.setBold(true); },
  };
  for (const auto &change : changes) {
    b = a;
    change(b);
    EXPECT_TRUE(b.shouldRepaint(a));
  }
}

TEST(DrawingRenderer, TextIsMeasuredOncePerElementObject) {
  const DrawingElement text(u"t"_s, DrawKind::text, {10, 20}, 0, std::nullopt, 2, u"ab\nlonger"_s, 20);
  const QRectF b = paintBoundsOf(text);
  EXPECT_EQ(b.topLeft(), QPointF(10, 20));
  EXPECT_DOUBLE_EQ(b.height(), 2 * 20 * 1.25);
  EXPECT_GT(b.width(), 20);
  EXPECT_EQ(text.paintBoundsCache(), b);
  // A changed element is measured afresh.
  DrawingElement::Changes c;
  c.text = u"ab"_s;
  EXPECT_LT(paintBoundsOf(text.copyWith(c)).width(), b.width());
  const std::optional<QRectF> extent = drawingExtent({text, shapeOf(DrawKind::line, {0, 0, 5, 5}, 4)});
  ASSERT_TRUE(extent);
  EXPECT_EQ(extent->topLeft(), QPointF(-4, -4));
}

// The largest difference of any colour channel between two images of one size.
int largestChannelDifference(const QImage &a, const QImage &b) {
  int most = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y);
      const QRgb q = b.pixel(x, y);
      most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                       std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
    }
  }
  return most;
}

QImage framePainted(const DrawingRenderer &r, double ratio = 1) {
  QImage image(int(320 * ratio), int(240 * ratio), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::white);
  QPainter p(&image);
  r.paint(p, QSizeF(320, 240));
  return image;
}

QList<DrawingElement> everyKindOfElement() {
  QList<DrawingElement> all;
  for (int i = 0; i < 60; ++i) {
    const double x = (i % 10) * 31.3;
    const double y = (i / 10) * 37.9;
    const auto colour = i % 3 ? std::optional<quint32>(0xC03F8796u) : std::nullopt;
    const double width = 0.5 + i % 7;
    if (i % 6 == 0) {
      QList<double> points;
      for (int j = 0; j < 40; ++j) points << x + j * 0.6 << y + 8 * std::sin(j / 4.0);
      if (i % 12 == 0) points = {x + 4, y + 4};  // a dot
      all.append(DrawingElement(u"e%1"_s.arg(i), DrawKind::pen, points, i, colour, width));
    } else {
      all.append(DrawingElement(u"e%1"_s.arg(i), DrawKind(i % 6), {x, y, x + 24.3, y + 17.7}, i, colour, width,
                                u"Hi"_s, 14));
    }
  }
  return all;
}

// Every kind of element on the test canvas, in black ink, at that zoom and pan.
DrawingRenderer everyKindAt(double zoom, QPointF pan) {
  DrawingRenderer r;
  r.elements = everyKindOfElement();
  r.zoom = zoom;
  r.pan = pan;
  r.inkColour = Qt::black;
  r.dotColour = QColor(0, 0, 0, 40);
  return r;
}

TEST(DrawingRenderer, KeptImagesPaintAsTheElementsThemselves) {
  struct Case {
    double zoom;
    QPointF pan;
    double ratio;
  };
  // Pans on sixteenths of a pixel, where a kept image sits exactly where the stroke would. (A
  // line thinner than a pixel and cut by the frame's edge is drawn a pixel aside when stroked
  // directly, so none is cut here.)
  for (const Case &c : {Case{1, {0, 0}, 1}, Case{0.37, {10.25, 3.5}, 1}, Case{2.5, {-40.0625, -20}, 1},
                        Case{1.5, {3.5, 7}, 2}}) {
    DrawingRenderer r = everyKindAt(c.zoom, c.pan);
    const QImage direct = framePainted(r, c.ratio);
    r.sprites = std::make_shared<DrawingSpriteCache>();
    // The first frame strokes, the second makes the images, the third only copies them.
    for (int frame = 1; frame <= 3; ++frame) {
      EXPECT_LE(largestChannelDifference(framePainted(r, c.ratio), direct), 3) << c.zoom << " frame " << frame;
    }
    EXPECT_GT(r.sprites->spriteCount(), 10) << c.zoom;

    // A changed element is a new image, never the old one.
    r.elements[6] = r.elements[6].translate(7, 3);
    r.elements[7] = r.elements[7].copyWith({.strokeWidth = 9});
    DrawingRenderer plain = r;
    plain.sprites.reset();
    for (int frame = 1; frame <= 2; ++frame) {
      EXPECT_LE(largestChannelDifference(framePainted(r, c.ratio), framePainted(plain, c.ratio)), 3) << c.zoom;
    }
  }
}

TEST(DrawingRenderer, AFirstFrameCopiesTheImagesMadeWhileTheDrawingOpened) {
  struct Case {
    double zoom;
    QPointF pan;
    double ratio;
  };
  for (const Case &c : {Case{1, {0, 0}, 1}, Case{0.37, {10.25, 3.5}, 1}, Case{1.5, {3.5, 7}, 2}}) {
    DrawingRenderer r = everyKindAt(c.zoom, c.pan);
    const QImage direct = framePainted(r, c.ratio);

    r.sprites = std::make_shared<DrawingSpriteCache>();
    r.prepareSprites(QSizeF(320, 240), c.ratio);
    r.sprites->finishPreparing();
    const qsizetype made = r.sprites->spriteCount();
    EXPECT_GT(made, 10) << c.zoom;
    EXPECT_LE(largestChannelDifference(framePainted(r, c.ratio), direct), 3) << c.zoom;
    // Every image was there, made for this very frame.
    EXPECT_FALSE(r.sprites->paintedScaled()) << c.zoom;
    EXPECT_FALSE(r.sprites->wantsRestingFrame()) << c.zoom;
    EXPECT_EQ(r.sprites->spriteCount(), made) << c.zoom;

    // A frame that comes while they are being made copies the finished ones and strokes the
    // rest, and looks the same however far the workers got.
    r.sprites = std::make_shared<DrawingSpriteCache>();
    r.prepareSprites(QSizeF(320, 240), c.ratio);
    EXPECT_LE(largestChannelDifference(framePainted(r, c.ratio), direct), 3) << c.zoom;
    r.sprites->finishPreparing();
    EXPECT_LE(largestChannelDifference(framePainted(r, c.ratio), direct), 3) << c.zoom;
    EXPECT_EQ(r.sprites->spriteCount(), made) << c.zoom;

    // No more are made than the cache keeps.
    r.sprites = std::make_shared<DrawingSpriteCache>(20000);
    r.prepareSprites(QSizeF(320, 240), c.ratio);
    r.sprites->finishPreparing();
    EXPECT_GT(r.sprites->spriteCount(), 0) << c.zoom;
    EXPECT_LE(r.sprites->bytes(), 20000) << c.zoom;
    EXPECT_LE(largestChannelDifference(framePainted(r, c.ratio), direct), 3) << c.zoom;

    // Cleared while they are being made, none of them comes back.
    r.sprites = std::make_shared<DrawingSpriteCache>();
    r.prepareSprites(QSizeF(320, 240), c.ratio);
    r.sprites->clear();
    EXPECT_TRUE(r.sprites->takePrepared());
    EXPECT_EQ(r.sprites->spriteCount(), 0);
  }
}

// The share of one image's inked pixels that have ink within `reach` pixels in the other.
double inkFoundNear(const QImage &a, const QImage &b, int reach) {
  const auto inked = [](const QImage &image, int x, int y) { return qGray(image.pixel(x, y)) < 160; };
  int ink = 0;
  int found = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (!inked(a, x, y)) continue;
      ++ink;
      bool near = false;
      for (int dy = -reach; dy <= reach && !near; ++dy) {
        for (int dx = -reach; dx <= reach && !near; ++dx) {
          const int u = x + dx;
          const int v = y + dy;
          near = u >= 0 && v >= 0 && u < b.width() && v < b.height() && inked(b, u, v);
        }
      }
      found += near ? 1 : 0;
    }
  }
  return ink == 0 ? 1.0 : double(found) / ink;
}

TEST(DrawingRenderer, APenStrokeIsPaintedAlongItsWholeCurve) {
  // Densely sampled squiggles and a spiral, painted with fewer points than they hold: the ink
  // stays where the exact curve, stroked with every point, puts it.
  QList<double> squiggle;
  for (int j = 0; j < 400; ++j) squiggle << 20 + j * 0.35 << 60 + 30 * std::sin(j / 9.0);
  QList<double> spiral;
  for (int j = 0; j < 600; ++j) spiral << 220 + j / 8.0 * std::cos(j / 20.0) << 130 + j / 8.0 * std::sin(j / 20.0);
  for (const double zoom : {0.6, 1.0, 2.5}) {
    for (const double width : {2.0, 3.5, 6.0}) {
      DrawingRenderer r;
      r.elements = {shapeOf(DrawKind::pen, squiggle, width, u"a"_s), shapeOf(DrawKind::pen, spiral, width, u"b"_s)};
      r.zoom = zoom;
      r.inkColour = Qt::black;
      r.dotColour = Qt::transparent;
      const QImage painted = framePainted(r);
      QImage exact(painted.size(), QImage::Format_ARGB32_Premultiplied);
      exact.fill(Qt::white);
      QPainter p(&exact);
      p.setRenderHint(QPainter::Antialiasing, true);
      p.scale(zoom, zoom);
      p.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      for (const DrawingElement &e : r.elements) p.drawPath(freehandPath(e));
      p.end();
      EXPECT_GE(inkFoundNear(exact, painted, 1), 0.99) << zoom << " " << width;
      EXPECT_GE(inkFoundNear(painted, exact, 1), 0.99) << zoom << " " << width;
    }
  }
}

TEST(DrawingRenderer, AZoomGestureDrawsTheRestingImagesScaledUntilItRests) {
  DrawingRenderer r;
  r.elements = everyKindOfElement();
  r.inkColour = Qt::black;
  r.dotColour = Qt::transparent;
  r.pan = {3.25, 2};
  r.sprites = std::make_shared<DrawingSpriteCache>();
  framePainted(r);
  framePainted(r);  // resting: the images are made
  const qsizetype made = r.sprites->spriteCount();
  ASSERT_GT(made, 10);
  struct Case {
    double zoom;
    bool scaled;
  };
  for (const Case c : {Case{1.2, true}, Case{0.6, true}, Case{2.4, true}, Case{3, false}, Case{0.1, false}}) {
    DrawingRenderer plain = r;
    plain.sprites.reset();
    plain.zoom = c.zoom;
    r.zoom = c.zoom;
    const QImage direct = framePainted(plain);
    const QImage moving = framePainted(r);
    EXPECT_EQ(r.sprites->paintedScaled(), c.scaled) << c.zoom;
    EXPECT_EQ(r.sprites->spriteCount(), made) << "no image is made while the scale moves";
    if (c.scaled) {
      // Scaled images put the ink where the strokes are, to within a pixel or two.
      EXPECT_GE(inkFoundNear(direct, moving, 2), 0.95) << c.zoom;
      EXPECT_GE(inkFoundNear(moving, direct, 2), 0.95) << c.zoom;
    } else {
      EXPECT_LE(largestChannelDifference(moving, direct), 3) << c.zoom;
    }
    r.zoom = 1;
  }
  // The zoom rests: its frame makes sharp images, drawn as the strokes are.
  r.zoom = 1.2;
  framePainted(r);
  const QImage rested = framePainted(r);
  EXPECT_FALSE(r.sprites->paintedScaled());
  DrawingRenderer plain = r;
  plain.sprites.reset();
  EXPECT_LE(largestChannelDifference(rested, framePainted(plain)), 3);
}

TEST(DrawingRenderer, KeptImagesStayWithinTheirBudget) {
  DrawingRenderer r;
  r.elements = everyKindOfElement();
  r.inkColour = Qt::black;
  r.sprites = std::make_shared<DrawingSpriteCache>(20000);
  for (int frame = 0; frame < 3; ++frame) framePainted(r);
  EXPECT_LE(r.sprites->bytes(), 20000);
  EXPECT_GT(r.sprites->spriteCount(), 0);
  // Far more than fit: the least recently used go. Each offset is painted twice, as images
  // are made on the second frame at one scale and offset.
  for (double pan = 0; pan < 4; pan += 0.25) {
    r.pan = {pan, 0};
    framePainted(r);
    framePainted(r);
    EXPECT_LE(r.sprites->bytes(), 20000);
  }
  // A zoom gesture, a new scale on every frame, makes none.
  r.sprites->clear();
  for (double zoom = 1.1; zoom < 2; zoom += 0.1) {
    r.zoom = zoom;
    framePainted(r);
  }
  EXPECT_EQ(r.sprites->spriteCount(), 0);
}

TEST(DrawingRenderer, PaintsEveryKindAtEveryZoom) {
  QList<DrawingElement> all;
  for (int i = 0; i < 2000; ++i) {
    const auto kind = DrawKind(i % 6);
    const double x = (i % 50) * 20;
    const double y = (i / 50) * 20;
    all.append(DrawingElement(u"e%1"_s.arg(i), kind, {x, y, x + 15, y + 12, x + 3, y + 18}, i,
                              i % 3 ? std::optional<quint32>(0xFF3F8796u) : std::nullopt, 1 + i % 8, u"Hi\nthere"_s));
  }
  for (double zoom : {0.1, 1.0, 8.0}) {
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    DrawingRenderer r;
    r.elements = all;
    r.zoom = zoom;
    r.inkColour = Qt::black;
    r.dotColour = QColor(0, 0, 0, 20);
    r.accentColour = Qt::blue;
    r.selectionFrames = {QRectF(0, 0, 20, 20)};
    r.marquee = QRectF(0, 0, 40, 40);
    r.paint(p, image.size());
    p.end();
    EXPECT_GT(inkedPixels(image), 100) << zoom;
  }
}

}  // namespace
}  // namespace tuvo
