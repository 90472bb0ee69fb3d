/*
 * Runs a table of day sets through WritingStreak::from and checks the count, the flag and the
 * wording together.
 */
#include "model/writing_streak.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

TEST(WritingStreak, CountsBackFromTodayOrYesterday) {
  const qint64 today = 20'000;
  struct Case {
    std::set<qint64> days;
    int streak;
    bool writtenToday;
    QString text;
  };
  // In the first case the gap at today - 2 stops the count at 2, leaving today - 3 out. In the
  // last, today + 1 is not reached, because counting only goes backwards from today or yesterday.
  const Case cases[] = {
      {{today, today - 1, today - 3}, 2, true, u"2-day writing streak"_s},
      {{today - 1, today - 2}, 2, false, u"Write today to keep your 2-day streak"_s},
      {{today - 3}, 0, false, u"Write today to keep your 0-day streak"_s},
      {{today}, 1, true, u"1-day writing streak"_s},
      {{}, 0, false, u"Write today to keep your 0-day streak"_s},
      {{today + 1, today - 1}, 1, false, u"Write today to keep your 1-day streak"_s},
  };
  for (const Case &c : cases) {
    const WritingStreak s = WritingStreak::from(c.days, today);
    EXPECT_EQ(s.days, c.streak) << c.text.toStdString();
    EXPECT_EQ(s.writtenToday, c.writtenToday) << c.text.toStdString();
    EXPECT_EQ(writingStreakText(s), c.text);
  }
}

}  // namespace
}  // namespace tuvo
