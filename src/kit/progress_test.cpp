/*
 * Checks the progress rings with their easing, and the confetti of the celebration. The ring tests
 * compare shapes with numbers worked out from the size, then follow one tween from two thirds to
 * the finished disc. The celebration tests cover when it shows and for how long, the ranges its
 * particles are drawn from, and the path of one particle built by hand. Times are passed in as
 * plain values, so nothing here waits.
 */
#include "kit/celebration.h"
#include "kit/progress_ring.h"

#include "testing/test_environment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tuvo {
namespace {

using namespace std::chrono_literals;

TEST(ProgressRingTest, EmptyTotalShowsAnEmptyRing) {
  EXPECT_EQ(doneProgressLabel(0, 0), QStringLiteral("0 of 0 done"));
  EXPECT_EQ(doneProgressFraction(0, 0), 0);
  const RingShape shape = doneRingShape(QSizeF(14, 14), doneProgressFraction(0, 0));
  EXPECT_FALSE(shape.finishedDisc);
  EXPECT_FALSE(shape.sector.has_value());
  // Side 14 makes the unit 1 and the radius 7, so the ring lies at 7 - 0.75 = 6.25.
  EXPECT_DOUBLE_EQ(shape.ringRadius, 6.25);
  EXPECT_DOUBLE_EQ(shape.ringWidth, 1.5);
}

TEST(ProgressRingTest, ShapesFollowTheUnitOfEachRing) {
  const RingShape done = doneRingShape(QSizeF(28, 14), 0.5);
  // Unit and radius come from the shorter side.
  ASSERT_TRUE(done.sector.has_value());
  // The shorter side 14 gives a half side of 7 - 2 = 5 around the centre (14, 7), hence a square
  // from (9, 2).
  EXPECT_EQ(*done.sector, QRectF(9, 2, 10, 10));
  EXPECT_DOUBLE_EQ(done.sweepDegrees, 180);
  EXPECT_EQ(RingShape::kStartDegrees, -90);

  const RingShape small = smallRingShape(QSizeF(14, 14), 0.25);
  EXPECT_DOUBLE_EQ(small.ringRadius, 6.25);
  EXPECT_EQ(*small.sector, QRectF(3, 3, 8, 8));
  EXPECT_DOUBLE_EQ(small.sweepDegrees, 90);

  const RingShape recap = recapRingShape(QSizeF(64, 64), 1.0);
  EXPECT_DOUBLE_EQ(recap.ringWidth, 8);
  EXPECT_DOUBLE_EQ(recap.ringRadius, 28);
  EXPECT_EQ(*recap.sector, QRectF(12, 12, 40, 40));
  // Only the done ring turns into a disc; the recap ring keeps its full sector at value 1.
  EXPECT_FALSE(recap.finishedDisc);
}

TEST(ProgressRingTest, LastItemDoneAnimatesToTheTickedDisc) {
  DoneRingTween tween(doneProgressFraction(2, 3));
  EXPECT_DOUBLE_EQ(tween.valueAt(0ms), 2.0 / 3);
  tween.retarget(doneProgressFraction(3, 3), 0ms);
  // Halfway through the 200 ms the value lies strictly between the two fractions, so the ring is
  // still drawn with a sweep above 2/3 of 360 = 240.
  const double mid = tween.valueAt(100ms);
  EXPECT_GT(mid, 2.0 / 3);
  EXPECT_LT(mid, 1.0);
  const RingShape during = doneRingShape(QSizeF(14, 14), mid);
  EXPECT_FALSE(during.finishedDisc);
  EXPECT_GT(during.sweepDegrees, 240);

  EXPECT_DOUBLE_EQ(tween.valueAt(200ms), 1.0);
  const RingShape after = doneRingShape(QSizeF(14, 14), tween.valueAt(200ms));
  EXPECT_TRUE(after.finishedDisc);
  EXPECT_FALSE(after.sector.has_value());
  EXPECT_DOUBLE_EQ(after.discRadius, 7);
  EXPECT_EQ(after.tick[1], QPointF(6.1, 9.3));
  EXPECT_DOUBLE_EQ(after.tickWidth, 1.6);

  // A change midway starts from what shows, not from the old target.
  tween.retarget(0.0, 100ms);
  // The retarget above was given 100 ms, so it starts from the value of that moment, although
  // later times were read in between; valueAt() changes nothing.
  EXPECT_DOUBLE_EQ(tween.valueAt(0ms), mid);
}

TEST(ProgressRingTest, EaseOutCubicIsFastFirst) {
  EXPECT_DOUBLE_EQ(easeOutCubic(0), 0);
  EXPECT_NEAR(easeOutCubic(1), 1, 1e-9);
  EXPECT_GT(easeOutCubic(0.5), 0.8);
}

TEST(CelebrationTest, ShownOnlyWithAnOverlayAndAnimations) {
  EXPECT_TRUE(shouldShowCelebration(true, false));
  EXPECT_FALSE(shouldShowCelebration(true, true));
  EXPECT_FALSE(shouldShowCelebration(false, false));
  EXPECT_EQ(celebrationKey(true), QStringLiteral("celebration-finale"));
  EXPECT_EQ(celebrationDuration(false), 620ms);
  EXPECT_EQ(celebrationDuration(true), 1150ms);
}

// Colours are dealt out in turn by index. The same origin gives the same phases again, while
// moving it by one pixel changes the first phase, so the spread depends on the origin and not on a
// fresh random seed.
TEST(CelebrationTest, ParticlesStayInTheirRangesAndRepeatForAnOrigin) {
  const std::array<Colour, 3> colours{Colour::rgb(0x111111), Colour::rgb(0x222222), Colour::rgb(0x333333)};
  const auto burst = makeConfetti(QPointF(40, 80), false, colours);
  const auto finale = makeConfetti(QPointF(40, 80), true, colours);
  ASSERT_EQ(burst.size(), 11);
  ASSERT_EQ(finale.size(), 18);
  for (int i = 0; i < finale.size(); ++i) {
    const ConfettiParticle &p = finale[i];
    EXPECT_EQ(p.colour, colours[static_cast<std::size_t>(i % 3)]);
    EXPECT_GE(p.delay, 0);
    EXPECT_LT(p.delay, 0.12);
    EXPECT_GE(p.distance, 46);
    EXPECT_LT(p.distance, 46 + 66);
    EXPECT_GE(p.size, 2.2);
    EXPECT_LT(p.size, 4.1);
    // Angles stay within 1.05 radians of -pi/2, which is straight up where y grows downwards.
    EXPECT_LT(std::abs(p.angle + std::numbers::pi / 2), 1.05 + 1e-9);
  }
  const auto again = makeConfetti(QPointF(40, 80), false, colours);
  for (int i = 0; i < burst.size(); ++i) EXPECT_EQ(burst[i].phase, again[i].phase);
  EXPECT_NE(makeConfetti(QPointF(41, 80), false, colours)[0].phase, burst[0].phase);
}

// With a delay of 0.12 the particle has the remaining 0.88 of the time for its whole path, so a
// quarter of the path is reached at 0.12 + 0.88 * 0.25 = 0.34. It is not drawn yet at the delay
// itself, is opaque at a quarter, half faded at three quarters and gone at the end.
TEST(CelebrationTest, DelayedParticleStillTravelsItsWholePath) {
  ConfettiParticle p;
  p.angle = 0;
  p.distance = 50;
  p.size = 2;
  p.delay = 0.12;
  p.phase = 0;
  const QPointF origin(10, 20);
  EXPECT_FALSE(confettiPieceAt(p, origin, 0.12).has_value());
  const auto quarter = confettiPieceAt(p, origin, 0.12 + 0.88 * 0.25);
  ASSERT_TRUE(quarter.has_value());
  EXPECT_DOUBLE_EQ(quarter->opacity, 1);
  const auto threeQuarters = confettiPieceAt(p, origin, 0.12 + 0.88 * 0.75);
  ASSERT_TRUE(threeQuarters.has_value());
  EXPECT_NEAR(threeQuarters->opacity, 0.5, 1e-9);
  const auto end = confettiPieceAt(p, origin, 1.0);
  ASSERT_TRUE(end.has_value());
  EXPECT_DOUBLE_EQ(end->opacity, 0);
  // Angle 0 points right, so x ends at 10 + 50 = 60, while y ends 95 below the origin although the
  // angle has no vertical part.
  EXPECT_NEAR(end->centre.x(), 60, 1e-9);
  EXPECT_NEAR(end->centre.y(), 20 + 95, 1e-9);
  EXPECT_DOUBLE_EQ(end->height, 3.4);
  // cos(11) is about 0.004, so the piece is almost edge-on and about 0.21 wide; the added 0.1
  // keeps the width above zero.
  EXPECT_NEAR(end->width, (std::abs(std::cos(11.0) * 0.9) + 0.1) * 2, 1e-9);
}

}  // namespace
}  // namespace tuvo
