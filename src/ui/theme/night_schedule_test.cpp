/*
 * Exercises the night window arithmetic, the timer that follows it and the theme resolution that
 * uses its outcome. The plain tests call the functions directly, with window ends given as minutes
 * since midnight. The timer tests run on a fake clock and scheduler in the Europe/Berlin zone, so
 * hours of waiting and both clock changes pass at once and on exact dates. There the schedule
 * setting and the clock are the inputs, and activeChanged and isActive show the outcome.
 */
#include "ui/theme/night_schedule.h"
#include "ui/theme/night_theme_timer.h"
#include "ui/theme/theme_choice.h"
#include "ui/theme/theme_palettes.h"

#include "core/time/zones.h"
#include "testing/fake_clock.h"
#include "testing/test_environment.h"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

using namespace std::chrono_literals;

TEST(NightSchedule, WindowTable) {
  // 1320 is 22 * 60, or 22:00, and 360 is 06:00. As the start is later than the end, the window
  // wraps past midnight.
  const NightThemeSchedule night{true, AppTheme::lamplight, 1320, 360};
  const NightThemeSchedule day{true, AppTheme::dusk, 480, 1020};
  // Equal ends mean an empty window, not a whole day: 10:00 itself is outside.
  const NightThemeSchedule empty{true, AppTheme::dusk, 600, 600};
  struct Case {
    NightThemeSchedule schedule;
    QTime at;
    bool active;
  };
  // The start counts as inside and the end as outside: day runs from 480 to 1020, so 08:00 is
  // active and 17:00 is not.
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
  EXPECT_EQ(formatClockMinutes(545), u"09:05");
  EXPECT_EQ(formatClockMinutes(1320), u"22:00");
  EXPECT_EQ(formatClockMinutes(360), u"06:00");
  EXPECT_EQ(formatClockMinutes(1439), u"23:59");
}

TEST(NightSchedule, UntilNextMinuteCountsMicroseconds) {
  const QTimeZone utc = QTimeZone::utc();
  const Instant at = zones::fromLocal(QDate(2026, 5, 1), QTime(10, 0, 12), utc) + 345'678us;
  // 12.345678 s of the minute are gone, so 47.654322 s remain, with nothing rounded to
  // milliseconds.
  EXPECT_EQ(untilNextMinute(at, utc), 60s - 12s - 345'678us);
  // Exactly on the minute the wait is a full 60 s, not zero, so a timer armed there does not fire
  // again at once.
  EXPECT_EQ(untilNextMinute(zones::fromLocal(QDate(2026, 5, 1), QTime(10, 0), utc), utc), 60s);
}

class NightTimerTest : public ::testing::Test {
protected:
  void startAt(QDate date, QTime time) { clock.set(zones::fromLocal(date, time, zone)); }
  [[nodiscard]] QTime localNow() const { return zones::timeAt(clock.now(), zone); }
  // Steps a minute at a time and notes the local times at which night began or ended.
  QStringList run(NightThemeTimer &timer, int minutes) {
    QStringList changes;
    // Reads the clock inside the signal, so the note holds the moment of the switch and not the
    // end of the step.
    QObject::connect(&timer, &NightThemeTimer::activeChanged, &timer, [&](bool on) {
      changes << QStringLiteral("%1 %2").arg(localNow().toString(u"HH:mm:ss"), on ? u"night" : u"day");
    });
    for (int i = 0; i < minutes; ++i) scheduler.advance(1min);
    return changes;
  }

  QTimeZone zone{"Europe/Berlin"};
  testing::FakeClock clock;
  // Refers to the clock above, which must therefore be declared first.
  testing::FakeScheduler scheduler{clock};
  SettingsValue<NightThemeSchedule> schedule{NightThemeSchedule{true, AppTheme::fjord, 1320, 360}};
};

TEST_F(NightTimerTest, SwitchesOnTheMinuteAcrossMidnight) {
  startAt(QDate(2026, 6, 10), QTime(21, 58, 30, 250));
  NightThemeTimer timer(schedule, scheduler, zone);
  EXPECT_FALSE(timer.isActive());
  // From 21:58:30.250 to 21:59:00 is 29.75 s.
  EXPECT_EQ(scheduler.nextDueIn(), 29'750ms);
  const QStringList changes = run(timer, 9 * 60);
  // The steps end at 30.250 s past the minute, yet the switches are noted at :00, when the timer
  // is due. Nine hours reach 06:58, past the window's end.
  EXPECT_EQ(changes, (QStringList{QStringLiteral("22:00:00 night"), QStringLiteral("06:00:00 day")}));
  EXPECT_TRUE(timer.isArmed());
}

TEST_F(NightTimerTest, SpringForwardSkipsTheMissingHour) {
  schedule.set({true, AppTheme::fjord, 0, 150});  // 00:00 to 02:30, which never happens on this night
  startAt(QDate(2026, 3, 29), QTime(1, 58));
  NightThemeTimer timer(schedule, scheduler, zone);
  EXPECT_TRUE(timer.isActive());
  // Clocks jump from 02:00 to 03:00 here. The second minute lands on 03:00, beyond 02:30, so night
  // ends though 02:30 itself is never seen.
  EXPECT_EQ(run(timer, 3), QStringList{QStringLiteral("03:00:00 day")});
}

TEST_F(NightTimerTest, FallBackKeepsNightThroughTheRepeatedHour) {
  schedule.set({true, AppTheme::fjord, 120, 180});  // 02:00 to 03:00, lived twice this night
  startAt(QDate(2026, 10, 25), QTime(1, 59));
  NightThemeTimer timer(schedule, scheduler, zone);
  const QStringList changes = run(timer, 3 * 60);
  // 02:00 comes after 1 minute and 03:00 after 121, within the 180 run. The clock returns to 02:00
  // at minute 61, still inside the window, so no signal is sent.
  EXPECT_EQ(changes, (QStringList{QStringLiteral("02:00:00 night"), QStringLiteral("03:00:00 day")}));
  // Two hours of wall clock between them: the repeated hour stayed night.
}

TEST_F(NightTimerTest, FollowsScheduleChangesAndDisarmsWhenOff) {
  startAt(QDate(2026, 6, 10), QTime(12, 0, 10));
  NightThemeTimer timer(schedule, scheduler, zone);
  QStringList seen;
  QObject::connect(&timer, &NightThemeTimer::activeChanged, &timer,
                   [&](bool on) { seen << (on ? QStringLiteral("night") : QStringLiteral("day")); });
  // Takes effect inside set, with no step of the scheduler.
  schedule.set({true, AppTheme::fjord, 600, 780});  // now inside 10:00-13:00
  EXPECT_TRUE(timer.isActive());
  schedule.set({false, AppTheme::fjord, 600, 780});
  EXPECT_FALSE(timer.isActive());
  EXPECT_FALSE(timer.isArmed());
  EXPECT_EQ(scheduler.pendingCount(), 0);
  EXPECT_EQ(seen, (QStringList{QStringLiteral("night"), QStringLiteral("day")}));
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
  EXPECT_EQ(choice.light.get(), themeFor(AppTheme::graphite, false).get());
  // The mode is dark, so the dark theme is shown although the second argument is false.
  EXPECT_EQ(shownTheme(choice, false).get(), choice.dark.get());

  in.nightActive = false;
  choice = resolveThemeChoice(in);
  EXPECT_EQ(choice.mode, AppearanceMode::light);
  EXPECT_EQ(choice.dark.get(), themeFor(AppTheme::graphite, true).get());
}

TEST(ThemeChoice, ContrastFollowsTheSystemUnlessChosenAndGlassComesLast) {
  ThemeInputs in;
  in.systemHighContrast = true;
  EXPECT_TRUE(resolveThemeChoice(in).light->isHighContrast);
  // An explicit false outweighs the system flag, which is still on.
  in.increaseContrast = false;
  EXPECT_FALSE(resolveThemeChoice(in).dark->isHighContrast);
  in.increaseContrast = true;
  in.glass = true;
  in.transparencyAmount = 1;
  const ThemeChoice choice = resolveThemeChoice(in);
  EXPECT_TRUE(choice.dark->isHighContrast);
  EXPECT_NEAR(choice.dark->glassOpacity, 0.05, 1e-12);
  // The mode was left at its default here, and the second argument decides which theme is shown.
  EXPECT_EQ(shownTheme(choice, true).get(), choice.dark.get());
  EXPECT_EQ(shownTheme(choice, false).get(), choice.light.get());
}

}  // namespace
}  // namespace tuvo
