/*
 * Checks date phrases, clock times and places through a Calculator whose clock, rates and zone are
 * fixed, so the expected text can be literal. The usual clock stands at 10:00 UTC on Saturday, 20
 * December 2025; other days are set where month ends, leap years or summer time matter. Zone
 * lookup is tested directly, and the last test moves the clock under a living calculator to see
 * that its answers follow.
 */
#include "calc/notes/time_zone_resolver.h"
#include "testing/calc/calc_notes_testing.h"
#include "testing/test_environment.h"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

using calctest::clockAt;
using calctest::expectRows;
using calctest::lineOf;
using calctest::pinnedCalculator;

// "days until december" means 1 December, already past on the 20th, so it counts to 2026: 365 - 19
// = 346 days. A past date with a typed year, or a day the month does not have, gives a dash.
// "sunday in 1 week" counts from Monday the 15th: 6 + 7 days later is the 28th.
TEST(CalcDates, DayCountsAndDatePhrases) {
  Calculator calc = pinnedCalculator();
  expectRows(calc, {
                       {u"days until 25 dec", u"5 days"},
                       {u"days since 25 dec", u"360 days"},
                       {u"days until 25 dec 2020", u"—"},
                       {u"days until december", u"346 days"},
                       {u"days until 31 feb", u"—"},
                       {u"days until 21 dec", u"1 day"},
                       {u"days left in this month", u"11 days"},
                       {u"workdays left in the month", u"8 workdays"},
                       {u"friday in 2 weeks", u"2 Jan 2026"},
                       {u"sunday in 1 week", u"28 Dec 2025"},
                       {u"mon in 0 weeks", u"15 Dec 2025"},
                       {u"mar 3 + 30", u"2 Apr 2025"},
                       {u"feb 28 + 1", u"1 Mar 2025"},
                       {u"feb 30 + 1", u"—"},
                       {u"today", u"20 Dec 2025"},
                       {u"tomorrow", u"21 Dec 2025"},
                       {u"yesterday", u"19 Dec 2025"},
                       {u"today + 2 days", u"22 Dec 2025"},
                   });
  // Today itself is not counted, so the last day of a month leaves nothing.
  Calculator lastDay = pinnedCalculator(clockAt(2025, 12, 31));
  expectRows(lastDay, {{u"days left in this month", u"0 days"}});
  Calculator april = pinnedCalculator(clockAt(2025, 4, 30));
  expectRows(april, {{u"workdays left in the month", u"0 workdays"}});
  // In a leap year the day after 28 February is the 29th, while the same phrase above gives 1
  // March.
  Calculator leap = pinnedCalculator(clockAt(2024, 6, 1));
  expectRows(leap, {{u"feb 28 + 1", u"29 Feb 2024"}});
}

// At 10:00 UTC it is 7:00 PM in Tokyo and 2:00 AM in Los Angeles. The rejected times mark the
// limits: 13pm and 0am lie outside the 12-hour clock, 24:00 and 9:60 outside the 24-hour one. "5 -
// 3" must remain a subtraction although it is shaped like a difference between places.
TEST(CalcDates, PlacesAndClockTimes) {
  Calculator calc = pinnedCalculator();
  expectRows(calc, {
                       {u"time in Tokyo", u"7:00 PM JST"},
                       {u"TIME IN TOKYO", u"7:00 PM JST"},
                       {u"tokyo time", u"7:00 PM JST"},
                       {u"time at jst", u"7:00 PM JST"},
                       {u"time in atlantis", u"—"},
                       {u"now in UTC", u"20 Dec 2025, 10:00 AM UTC"},
                       {u"now in Paris", u"20 Dec 2025, 11:00 AM CET"},
                       {u"PT time", u"2:00 AM PST"},
                       {u"9am", u"9:00 AM UTC"},
                       {u"12am", u"12:00 AM UTC"},
                       {u"12pm", u"12:00 PM UTC"},
                       {u"9:30:15 pm", u"9:30:15 PM UTC"},
                       {u"14:00", u"2:00 PM UTC"},
                       {u"13pm", u"—"},
                       {u"0am", u"—"},
                       {u"24:00", u"—"},
                       {u"9:60", u"—"},
                       {u"9am in Tokyo", u"9:00 AM JST"},
                       {u"9am to Tokyo", u"9:00 AM JST"},
                       {u"9am London to Tokyo", u"6:00 PM JST"},
                       {u"3pm London in Tokyo", u"12:00 AM JST"},
                       {u"9am London in atlantis", u"—"},
                       {u"Tokyo time - London time", u"9 h"},
                       {u"5 - 3", u"2"},
                   });
  // London is an hour ahead of UTC in July and Tokyo keeps its offset, so the gap shrinks from 9
  // hours to 8.
  Calculator summer = pinnedCalculator(clockAt(2025, 7, 1, 12));
  expectRows(summer, {{u"Tokyo time - London time", u"8 h"}});
}

// Case, hyphens and slashes make no difference to a lookup. A name that matches no zone, or only
// blanks, gives an empty result rather than a default zone.
TEST(CalcDates, ZoneNames) {
  EXPECT_EQ(zoneForName(u"New York"), u"America/New_York"_qs);
  EXPECT_EQ(zoneForName(u"NEW-YORK"), u"America/New_York"_qs);
  EXPECT_EQ(zoneForName(u"America/New York"), u"America/New_York"_qs);
  EXPECT_EQ(zoneForName(u"IST"), u"Asia/Kolkata"_qs);
  EXPECT_EQ(zoneForName(u"UTC"), u"UTC"_qs);
  EXPECT_FALSE(zoneForName(u"Springfield"));
  EXPECT_FALSE(zoneForName(u"  "));
  ASSERT_FALSE(timeZoneNames().isEmpty());
  EXPECT_EQ(timeZoneNames().first(), u"UTC"_qs);
  // The check starts at the second entry because "UTC" is placed in front, out of order.
  EXPECT_TRUE(std::is_sorted(timeZoneNames().begin() + 1, timeZoneNames().end()));
}

// Clock-dependent lines are never reused from the cache: a later clock gives a later answer.
TEST(CalcDates, ClockLinesAreNeverCached) {
  Instant now = calctest::pinnedClock();
  // The clock captures `now` by reference, so assigning to it later changes what this same
  // calculator sees. `now` is declared first and therefore outlives `calc`.
  Calculator calc(DigitGrouping::international, [&now] { return now; }, {}, calctest::pinnedRates(), u"UTC"_qs);
  EXPECT_EQ(lineOf(calc, u"days until 25 dec"_qs), u"5 days"_qs);
  EXPECT_EQ(lineOf(calc, u"time in Tokyo"_qs), u"7:00 PM JST"_qs);
  // The next day has the same hour, so the Tokyo time stays equal; the day count falling from 5 to
  // 4 and the new date for "today" are what show that the lines were worked out again.
  now = clockAt(2025, 12, 21);
  EXPECT_EQ(lineOf(calc, u"days until 25 dec"_qs), u"4 days"_qs);
  EXPECT_EQ(lineOf(calc, u"time in Tokyo"_qs), u"7:00 PM JST"_qs);
  EXPECT_EQ(lineOf(calc, u"today"_qs), u"21 Dec 2025"_qs);
}

}  // namespace
}  // namespace tuvo
