/*
 * Tests the night window, clock labels and minute timer, then how the night setting feeds into the
 * choice of theme. The theme tests compare raw pointers, so they pass only while themeFor returns
 * the same object for equal arguments.
 */
#include "kit/theme/night_schedule.h"
#include "kit/theme/theme_choice.h"
#include "kit/theme/theme_palettes.h"

#include "core/time/zones.h"
#include "testing/test_environment.h"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

using namespace std::chrono_literals;

TEST(NightSchedule, WindowTable) {
  // 22:00 to 06:00, which wraps past midnight; the next window runs 08:00 to 17:00 within one day.
  const NightThemeSchedule night{true, AppTheme::lamplight, 1320, 360};
  const NightThemeSchedule day{true, AppTheme::dusk, 480, 1020};
  const NightThemeSchedule empty{true, AppTheme::dusk, 600, 600};
  struct Case {
    NightThemeSchedule schedule;
    QTime at;
    bool active;
  };
  // The rows sit on both sides of each edge: 21:59:59 is still out although only its seconds
  // separate it from 22:00, and the end minute itself is out. The last row would match by time, so
  // only the disabled flag makes it false.
  const Case cases[] = {
      {night, QTime(21, 59, 59), false}, {night, QTime(22, 0), true},
      {night, QTime(0, 0), true},        {night, QTime(5, 59, 59), true},
      {night, QTime(6, 0), false},       {day, QTime(12, 0), true},
      {day, QTime(8, 0), true},          {day, QTime(17, 0), false},
      {day, QTime(7, 59), false},        {empty, QTime(10, 0), false},
      {empty, QTime(9, 59), false},      {{false, AppTheme::dusk, 0, 1439}, QTime(3, 0), false},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(isNightActiveAt(c.schedule, c.at), c.active)
        << c.schedule.from << "-" << c.schedule.to << " at " << c.at.toString().toStdString();
  }
}

TEST(NightSchedule, ClockLabels) {
  EXPECT_EQ(formatClockMinutes(0), u"00:00");
  // 545 = 9 x 60 + 5, so both parts need their leading zero.
  EXPECT_EQ(formatClockMinutes(545), u"09:05");
  EXPECT_EQ(formatClockMinutes(1320), u"22:00");
  EXPECT_EQ(formatClockMinutes(360), u"06:00");
  EXPECT_EQ(formatClockMinutes(1439), u"23:59");
}

TEST(NightSchedule, UntilNextMinuteCountsMicroseconds) {
  const QTimeZone utc = QTimeZone::utc();
  const Instant at = zones::fromLocal(QDate(2026, 5, 1), QTime(10, 0, 12), utc) + 345'678us;
  EXPECT_EQ(untilNextMinute(at, utc), 60s - 12s - 345'678us);
  // Exactly on the minute the wait is a whole minute, not zero, so a timer armed with it does not
  // fire again at once.
  EXPECT_EQ(untilNextMinute(zones::fromLocal(QDate(2026, 5, 1), QTime(10, 0), utc), utc), 60s);
}

TEST(ThemeChoice, NightForcesDarkWithItsOwnTheme) {
  ThemeInputs in;
  in.appearance = AppearanceMode::light;
  in.theme = AppTheme::graphite;
  in.night = {true, AppTheme::lamplight, 1320, 360};
  in.nightActive = true;
  ThemeChoice choice = resolveThemeChoice(in);
  EXPECT_EQ(choice.mode, AppearanceMode::dark);
  EXPECT_EQ(choice.dark.get(), themeFor(AppTheme::lamplight, true).get());
  // Night replaces the dark theme only; the light one still comes from the user's own pick.
  EXPECT_EQ(choice.light.get(), themeFor(AppTheme::graphite, false).get());
  // The system is reported as light here, yet the dark theme is shown because the mode is forced.
  EXPECT_EQ(shownTheme(choice, false).get(), choice.dark.get());

  in.nightActive = false;
  choice = resolveThemeChoice(in);
  EXPECT_EQ(choice.mode, AppearanceMode::light);
  EXPECT_EQ(choice.dark.get(), themeFor(AppTheme::graphite, true).get());
}

TEST(ThemeChoice, ContrastFollowsTheSystemUnlessChosenAndGlassComesLast) {
  ThemeInputs in;
  in.systemHighContrast = true;
  // increaseContrast has not been set yet, so the system's flag decides. Setting it to false below
  // overrides the system, which still asks for high contrast.
  EXPECT_TRUE(resolveThemeChoice(in).light->isHighContrast);
  in.increaseContrast = false;
  EXPECT_FALSE(resolveThemeChoice(in).dark->isHighContrast);
  in.increaseContrast = true;
  in.glass = true;
  in.transparencyAmount = 1;
  const ThemeChoice choice = resolveThemeChoice(in);
  EXPECT_TRUE(choice.dark->isHighContrast);
  // Full transparency still leaves 5 % opacity, and high contrast survives the glass step.
  EXPECT_NEAR(choice.dark->glassOpacity, 0.05, 1e-12);
  EXPECT_EQ(shownTheme(choice, true).get(), choice.dark.get());
  EXPECT_EQ(shownTheme(choice, false).get(), choice.light.get());
}

}  // namespace
}  // namespace tuvo
