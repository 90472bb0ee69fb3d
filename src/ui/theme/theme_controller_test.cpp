/*
 * Drives a controller from plain setting values and a fake clock, and counts its signals. The test
 * goes through nightfall, contrast, glass and transparency in turn on one controller, so each
 * expected count builds on the steps before it.
 */
#include "ui/theme/theme_controller.h"
#include "ui/theme/theme_palettes.h"

#include "core/time/zones.h"
#include "testing/fake_clock.h"
#include "testing/test_environment.h"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

using namespace std::chrono_literals;

class ThemeControllerTest : public ::testing::Test {
protected:
  // Hands out references to the fixture's fields, so the controller must not outlive the fixture.
  ThemeSettingsSource source() { return {appearance, theme, night, contrast, glass, amount}; }

  QTimeZone zone{"Europe/Berlin"};
  testing::FakeClock clock{zones::fromLocal(QDate(2026, 12, 31), QTime(21, 59, 30), zone)};
  testing::FakeScheduler scheduler{clock};
  SettingsValue<AppearanceMode> appearance{AppearanceMode::light};
  SettingsValue<AppTheme> theme{AppTheme::fjord};
  SettingsValue<NightThemeSchedule> night{NightThemeSchedule{true, AppTheme::midnight, 1320, 360}};
  SettingsValue<std::optional<bool>> contrast{std::nullopt};
  SettingsValue<bool> glass{false};
  SettingsValue<double> amount{0.0};
};

TEST_F(ThemeControllerTest, NightComesAtTheMinuteAndSettingsRebuildOnce) {
  ThemeController controller(source(), scheduler, zone);
  int changes = 0;
  QObject::connect(&controller, &ThemeController::choiceChanged, &controller, [&] { ++changes; });
  EXPECT_EQ(controller.choice().mode, AppearanceMode::light);
  // From 21:59:30 this reaches 22:00, minute 1320, where the night window opens.
  scheduler.advance(30s);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(controller.choice().mode, AppearanceMode::dark);
  EXPECT_EQ(controller.choice().dark.get(), themeFor(AppTheme::midnight, true).get());
  scheduler.advance(5min);  // every minute re-checks, nothing changes
  EXPECT_EQ(changes, 1);

  contrast.set(true);
  EXPECT_EQ(changes, 2);
  EXPECT_TRUE(controller.choice().dark->isHighContrast);
  controller.setSystemHighContrast(true);  // the person's choice wins: nothing to rebuild
  EXPECT_EQ(changes, 2);
  glass.set(true);
  amount.set(1.0);
  // Each of the two settings adds one signal: 2 + 2 = 4.
  EXPECT_EQ(changes, 4);
  // The light theme is kept up to date too, though the mode is dark.
  EXPECT_NEAR(controller.choice().light->glassOpacity, 0.10, 1e-12);
}

}  // namespace
}  // namespace tuvo
