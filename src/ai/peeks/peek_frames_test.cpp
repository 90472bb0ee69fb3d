/*
 * Checks the peek's numbers at chosen moments and sizes, mostly at the default side of 44. Moments
 * are picked on and between the edges of each movement, so a shifted window or a jump at a
 * boundary shows up.
 */
#include "ai/peeks/peek_frames.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tuvo {
namespace {

TEST(CaretPeekFrame, OutAndRaisedAtTheMiddleWithEyesOpen) {
  const CaretPeekFrame f = caretPeekFrame(0.5);
  EXPECT_DOUBLE_EQ(f.slide, 1.0);
  EXPECT_DOUBLE_EQ(f.dx, 0.0);
  // The bob's peak is 0.018 × 44 = 0.792; at t = 0.5 the sine is about 0.96, which gives roughly
  // -0.762.
  EXPECT_NEAR(f.dy, -0.765, 0.01);
  EXPECT_GT(f.tilt, 0.0);
  EXPECT_DOUBLE_EQ(f.closed, 0.0);
  EXPECT_DOUBLE_EQ(f.caretOpacity, 1.0);
}

TEST(CaretPeekFrame, BlinksCloseTheEyesWithTheirLashes) {
  for (const double t : {0.45, 0.59}) {
    SCOPED_TRACE(t);
    const CaretPeekFrame f = caretPeekFrame(t);
    EXPECT_NEAR(f.closed, 1.0, 1e-9);
    EXPECT_NEAR(lashOpacity(f.closed), 1.0, 1e-9);
  }
  // Between and outside the blinks the eyes are open; halfway into a blink no lash shows yet.
  for (const double t : {0.3, 0.52, 0.7}) EXPECT_DOUBLE_EQ(caretPeekFrame(t).closed, 0.0) << t;
  // Half the blink's half-width of 0.035 before its centre. The lid's symmetric curve gives 0.5
  // there, still under the 0.58 at which lashes begin.
  const double half = caretPeekFrame(0.45 - 0.0175).closed;
  EXPECT_NEAR(half, 0.5, 0.02);
  EXPECT_DOUBLE_EQ(lashOpacity(half), 0.0);
}

TEST(CaretPeekFrame, CaretOpacityRampsInAndOut) {
  struct Case {
    double t, opacity;
  };
  // The last two cases lie outside the run and must give the same opacity as its ends.
  const Case cases[] = {{0, 0}, {0.03, 0.5}, {0.06, 1}, {0.5, 1}, {0.92, 1}, {0.96, 0.5}, {1, 0}, {-1, 0}, {2, 0}};
  for (const Case &c : cases) EXPECT_NEAR(caretPeekFrame(c.t).caretOpacity, c.opacity, 1e-9) << c.t;
}

TEST(CaretPeekFrame, HiddenBehindTheCaretBeforeAndAfterTheSlide) {
  const CaretPeekGeometry g = caretPeekGeometry();
  const double hidden = -(g.mascot.width() + g.caret.width());
  // 0.94 is the first moment after the slide back, where the offset must already be exactly the
  // hidden one.
  for (const double t : {0.0, 0.05, 0.94, 1.0}) {
    const CaretPeekFrame f = caretPeekFrame(t);
    EXPECT_DOUBLE_EQ(f.slide, 0.0) << t;
    EXPECT_DOUBLE_EQ(f.dx, hidden) << t;
    EXPECT_DOUBLE_EQ(f.dy, 0.0) << t;
  }
  // The slide out overshoots before it settles.
  double most = 0;
  // Samples the slide out in small steps, since only its peak matters and not when it comes.
  for (double t = 0.1; t < 0.36; t += 0.005) most = std::max(most, caretPeekFrame(t).slide);
  EXPECT_GT(most, 1.0);
}

TEST(CaretPeekGeometry, CaretAndMascotSitWhereTheRealCaretIs) {
  const CaretPeekGeometry g = caretPeekGeometry();
  // At side 44: centre 0.24 × 44, top 0.22 × 44, width 0.042 × 44 and height 0.56 × 44.
  EXPECT_NEAR(g.caret.center().x(), 10.56, 1e-9);
  EXPECT_NEAR(g.caret.top(), 9.68, 1e-9);
  EXPECT_NEAR(g.caret.width(), 1.848, 1e-9);
  EXPECT_NEAR(g.caret.height(), 24.64, 1e-9);
  EXPECT_NEAR(g.mascot.width(), 11.781, 1e-9);
  EXPECT_NEAR(g.mascot.height(), 22.176, 1e-9);
  EXPECT_NEAR(g.mascot.center().y(), 22.0, 1e-9);
  // The caret's width is held between 1.5 and 2.2 px at other sizes.
  EXPECT_DOUBLE_EQ(caretPeekGeometry(10).caret.width(), 1.5);
  // Unclamped, these two widths would be 0.42 and 4.2.
  EXPECT_DOUBLE_EQ(caretPeekGeometry(100).caret.width(), 2.2);
}

TEST(MascotEyes, PlacedOverTheBoxAndLidsComeDown) {
  // Unequal sides make a mix-up of width and height visible.
  const auto eyes = mascotEyes(QSizeF(100, 200));
  EXPECT_NEAR(eyes[0].rect.center().x(), 27, 1e-9);
  EXPECT_NEAR(eyes[0].rect.center().y(), 53.6, 1e-9);
  EXPECT_NEAR(eyes[1].rect.center().x(), 55, 1e-9);
  EXPECT_NEAR(eyes[1].rect.center().y(), 31.6, 1e-9);
  EXPECT_NEAR(eyes[0].rect.width(), 10, 1e-9);
  EXPECT_NEAR(eyes[0].rect.height(), 14.8, 1e-9);
  const QRectF eye(0, 10, 10, 20);
  EXPECT_EQ(lidRect(eye, 0.5), QRectF(QPointF(-1, 9), QPointF(11, 20)));
  // A closed lid ends at the eye's bottom edge, 10 + 20, with no margin there.
  EXPECT_EQ(lidRect(eye, 1).bottom(), 30);
}

}  // namespace
}  // namespace tuvo
