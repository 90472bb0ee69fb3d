/*
 * Drives a real ToastView in a 900 by 600 window with a fake clock and scheduler, so that display
 * times pass only when a test advances them. The tests cover placement, the action button, hiding
 * under a menu and calls without a window. One more test saves screenshots in both palettes.
 */
#include "ui/kit/views/toast_view.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTest>

#include "testing/fake_clock.h"
#include "testing/test_environment.h"
#include "ui/theme/theme_palettes.h"
#include "ui/theme/toolkit_theme.h"
#include "ui/theme/views/toolkit_style.h"

namespace tuvo {
namespace {

using namespace std::chrono_literals;

// The order of the members matters. Members are destroyed in reverse, so the view leaves its
// parent window before the window would try to delete it, and the center goes before the scheduler
// it was built on.
class ToastViewTest : public ::testing::Test {
protected:
  void SetUp() override {
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    window.resize(900, 600);
    window.show();
  }

  QWidget window;
  testing::FakeClock clock;
  testing::FakeScheduler scheduler{clock};
  ToastCenter center{scheduler};
  ToastView view{center, &window};
};

TEST_F(ToastViewTest, ShowsAtTheBottomAndTheActionButtonRunsTheAction) {
  EXPECT_FALSE(view.isVisible());
  int undone = 0;
  int dismissed = 0;
  showToastOn(&center, {.message = "Note deleted",
                        .actionLabel = "Undo",
                        .action = [&] { ++undone; },
                        .onDismissed = [&] { ++dismissed; }});
  ASSERT_TRUE(view.isVisible());
  EXPECT_EQ(view.accessibleName(), "Note deleted");
  // QRect::bottom() is top + height - 1, so the 1 gives the true lower edge, 24 above the
  // window's.
  EXPECT_EQ(view.geometry().bottom() + 1, 600 - 24);
  EXPECT_NEAR(view.geometry().center().x(), 450, 1);
  EXPECT_DOUBLE_EQ(center.lift(), view.height() + 16);

  QTest::mouseClick(&view, Qt::LeftButton, {}, view.actionRect().center());
  EXPECT_EQ(undone, 1);
  EXPECT_EQ(dismissed, 0);
  EXPECT_FALSE(view.isVisible());
}

TEST_F(ToastViewTest, HiddenWhileAMenuIsOpen) {
  showToastOn(&center, {.message = "Copied"});
  center.setMenuOpen(true);
  EXPECT_FALSE(view.isVisible());
  center.setMenuOpen(false);
  EXPECT_TRUE(view.isVisible());
  // No time has passed on the fake clock until here, despite the menu.
  scheduler.advance(1800ms);
  EXPECT_FALSE(view.isVisible());
}

TEST_F(ToastViewTest, ScreenshotArtefactInLightAndDark) {
  const QString dir = QStringLiteral(TUVO_ARTEFACT_DIR);
  QDir().mkpath(dir);
  for (const bool dark : {false, true}) {
    installToolkitPalette(toToolkitTheme(dark ? ThemePalettes::riverbankDark() : ThemePalettes::riverbankLight()));
    showToastOn(&center, {.message = "Note moved to Archive", .actionLabel = "Undo", .action = [] {}});
    view.grab().toImage().save(dir + (dark ? "/toast-dark.png" : "/toast-light.png"));
    showProgressToastOn(&center, "Exporting notes…").fail("Couldn't export");
  }
}

TEST(ToastWindow, ShowToastWithoutWindowDoesNothing) {
  showToast(nullptr, {.message = "nothing"});
  EXPECT_EQ(showProgressToast(nullptr, "x").id(), -1);
}

}  // namespace
}  // namespace tuvo
