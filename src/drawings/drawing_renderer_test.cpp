#include "drawings/drawing_renderer.h"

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
