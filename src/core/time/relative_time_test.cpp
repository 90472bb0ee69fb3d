/*
 * Checks each label at the edges of its unit, with one fixed `now` and the moment placed before or
 * after it.
 */
#include "core/time/relative_time.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo {
namespace {

TEST(RelativeTimeLabel, WholeUnitsTruncated) {
  const Instant now = Instant::fromMillis(1'800'000'000'000);
  struct Case {
    std::chrono::seconds ago;
    QString label;
  };
  // The negative entry puts the moment an hour in the future. The pairs 59s and 60s, or 59min 59s
  // and 60min, straddle a change of unit.
  const Case cases[] = {
      {0s, u"just now"_s},          {59s, u"just now"_s},        {-3600s, u"just now"_s},
      {60s, u"1 min ago"_s},        {59min + 59s, u"59 min ago"_s}, {60min, u"1 h ago"_s},
      {23h + 59min, u"23 h ago"_s}, {24h, u"1 d ago"_s},         {25h, u"1 d ago"_s},
      {24h * 9 + 1s, u"9 d ago"_s},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(relativeTimeLabel(now - c.ago, now), c.label) << c.ago.count();
  }
}

}  // namespace
}  // namespace tuvo
