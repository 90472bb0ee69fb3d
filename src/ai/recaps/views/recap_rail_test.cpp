// The timeline's dotted pieces: the rule's squares land on whole device pixels whatever the
// translation, the rail's dots run from its top every 3 px, and each repaints only on a change.
#include "ai/recaps/views/recap_rail.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tuvo {
namespace {

TEST(DottedRule, SquaresOnWholePixels) {
  struct Case {
    double tx;
    double ty;
    QSizeF size;
    QList<double> xs;
    double y;
  };
  const Case cases[] = {
      {0, 0, {7, 1}, {0, 2, 4, 6}, 0.5},
      {0.4, 0, {5, 1}, {1.6, 3.6}, 0.5},     // the first would start left of 0
      {0.5, 0, {4, 1}, {0.5, 2.5}, 0.5},     // halves round away from zero
      {-0.5, 0, {4, 1}, {1.5}, 0.5},         // -0.5 skipped; 3.5 would end past the width
      {12.25, 0.3, {6, 1}, {1.75, 3.75}, 0.2},
      {0, 0, {0.8, 1}, {}, 0.5},             // under a pixel wide: nothing
  };
  for (const Case &c : cases) {
    const QList<QRectF> squares = DottedRulePainter::squares(QTransform::fromTranslate(c.tx, c.ty), c.size);
    QList<double> xs;
    for (const QRectF &s : squares) {
      xs.append(s.left());
      EXPECT_DOUBLE_EQ(s.width(), 1);
      EXPECT_DOUBLE_EQ(s.height(), 1);
      EXPECT_NEAR(s.top(), c.y, 1e-9) << c.tx;
      EXPECT_NEAR(c.tx + s.left(), std::round(c.tx + s.left()), 1e-9) << "on a whole pixel at tx " << c.tx;
    }
    ASSERT_EQ(xs.size(), c.xs.size()) << c.tx;
    for (qsizetype i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], c.xs[i], 1e-9) << c.tx;
  }
}

TEST(RecapRail, DotsFromTheTopEveryThreePixels) {
  const RecapRailPainter later{10, 0, {}}, first{10, recapRailFirstTop(1), {}}, below{10, 40, {}};
  EXPECT_EQ(later.dots(10), (QList<QPointF>{{10, 0.75}, {10, 3.75}, {10, 6.75}, {10, 9.75}}));
  // The first row starts at its dot's centre, lower with a larger text scale.
  EXPECT_DOUBLE_EQ(recapRailFirstTop(1), 14);
  EXPECT_DOUBLE_EQ(recapRailFirstTop(1.25), 17.5);
  EXPECT_EQ(first.dots(28).size(), 5);
  EXPECT_TRUE(below.dots(28).isEmpty());
}

TEST(RecapRail, RepaintsOnlyOnAChange) {
  const Colour grey = Colour::rgb(0x888888), red = Colour::rgb(0xFF0000);
  const RecapRailPainter rail{10, 14, grey};
  EXPECT_FALSE(rail.shouldRepaint(rail));
  EXPECT_TRUE((RecapRailPainter{11, 14, grey}).shouldRepaint(rail));
  EXPECT_TRUE((RecapRailPainter{10, 0, grey}).shouldRepaint(rail));
  EXPECT_TRUE((RecapRailPainter{10, 14, red}).shouldRepaint(rail));
  EXPECT_FALSE(DottedRulePainter{grey}.shouldRepaint(DottedRulePainter{grey}));
  EXPECT_TRUE(DottedRulePainter{red}.shouldRepaint(DottedRulePainter{grey}));
}

}  // namespace
}  // namespace tuvo
