/*
 * Checks the millisecond conversions, clamped arithmetic and the QDateTime bridge of Instant, with
 * most of the weight on negative values and the ends of the 64-bit range, where truncation or
 * wrapping would show.
 */
#include "core/time/instant.h"

#include <gtest/gtest.h>

#include "testing/test_environment.h"

using namespace std::chrono_literals;

namespace tuvo {
namespace {

TEST(InstantTest, MillisConversionFloorsTowardsThePast) {
  struct Case {
    std::int64_t micros;
    std::int64_t millis;
  };
  // Below zero, flooring and truncation part: -999 and -1000 both give -1, while -1001 gives -2.
  // The smallest 64-bit value leaves a remainder of -808, so its quotient ending in 775 drops to
  // 776.
  const Case cases[] = {
      {0, 0},
      {999, 0},
      {1000, 1},
      {1'700'000'000'123'456, 1'700'000'000'123},
      {-1, -1},
      {-999, -1},
      {-1000, -1},
      {-1001, -2},
      {-62'135'596'800'000'000, -62'135'596'800'000},      // 0001-01-01
      {9'007'199'254'740'991'000, 9'007'199'254'740'991},  // 2^53 - 1 ms
      {std::numeric_limits<std::int64_t>::max(), 9'223'372'036'854'775},
      {std::numeric_limits<std::int64_t>::min(), -9'223'372'036'854'776},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(Instant::fromMicros(c.micros).toMillis(), c.millis) << c.micros;
  }
}

TEST(InstantTest, FromMillisIsExactAndSaturates) {
  EXPECT_EQ(Instant::fromMillis(-1).micros(), -1000);
  EXPECT_EQ(Instant::fromMillis(9'007'199'254'740'991).micros(), 9'007'199'254'740'991'000);
  EXPECT_EQ(Instant::fromMillis(std::numeric_limits<std::int64_t>::max()), Instant::max());
  EXPECT_EQ(Instant::fromMillis(std::numeric_limits<std::int64_t>::min()), Instant::min());
  // Whole milliseconds leave no remainder, so the floor correction must not shift the negative
  // one.
  for (std::int64_t ms : {std::int64_t(0), std::int64_t(-123'456), std::int64_t(1'700'000'000'001)}) {
    EXPECT_EQ(Instant::fromMillis(ms).toMillis(), ms);
  }
}

TEST(InstantTest, ArithmeticAndOrdering) {
  const Instant a = Instant::fromMillis(1000);
  EXPECT_EQ((a + 250ms).micros(), 1'250'000);
  // One second minus two crosses the epoch and turns negative.
  EXPECT_EQ((a - 2s).micros(), -1'000'000);
  EXPECT_EQ((a + 24h) - a, std::chrono::microseconds(86'400'000'000));
  EXPECT_LT(a, a + 1us);
  EXPECT_GT(a, a - 1us);
  Instant b = a;
  b += 30 * 24h;
  EXPECT_EQ(b - a, std::chrono::duration_cast<std::chrono::microseconds>(30 * 24h));
  // The sentinels absorb arithmetic instead of wrapping.
  EXPECT_EQ(Instant::max() + 1h, Instant::max());
  EXPECT_EQ(Instant::min() - 1h, Instant::min());
  // The true difference is 2^64 - 1, too large for the signed count, so it clamps.
  EXPECT_EQ((Instant::max() - Instant::min()).count(), std::numeric_limits<std::int64_t>::max());
  EXPECT_LT(Instant::min(), Instant());
  EXPECT_GT(Instant::max(), Instant());
}

TEST(InstantTest, DateTimeRoundTrip) {
  const QDateTime utc(QDate(2024, 3, 31), QTime(1, 30, 0, 123), Qt::UTC);
  const Instant at = Instant::fromDateTime(utc);
  EXPECT_EQ(at.toMillis(), utc.toMSecsSinceEpoch());
  EXPECT_EQ(at.toDateTime(), utc);
  EXPECT_EQ((at + 456us).toDateTime(), utc);  // sub-millisecond part floors
  // Berlin moved to summer time at 01:00 UTC that day, so 01:30 UTC is already two hours behind
  // local time.
  const QDateTime berlin = at.toDateTime(QTimeZone("Europe/Berlin"));
  EXPECT_EQ(berlin.time(), QTime(3, 30, 0, 123));
  // The zone changes only the display, not the moment.
  EXPECT_EQ(Instant::fromDateTime(berlin), at);
}

}  // namespace
}  // namespace tuvo
