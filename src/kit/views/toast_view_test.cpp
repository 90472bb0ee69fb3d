/*
 * Tests the toast view on a real 900 × 600 window, with a fake scheduler so that countdowns move
 * only when a test advances them. Most tests show a toast through the center and compare the
 * view's geometry, visibility or accessible texts right after. The last test uses no fixture, as
 * it checks calls without a window.
 */
#include "kit/views/toast_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QTest>

#include "testing/fake_clock.h"
#include "testing/test_environment.h"
#include "kit/views/entrance_animation.h"
#include "kit/views/popover_card.h"
#include "kit/views/toast_inset_area.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

namespace tuvo {
namespace {

using namespace std::chrono_literals;

class ToastViewTest : public ::testing::Test {
protected:
  void SetUp() override {
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    // Without animations a toast is at its resting place as soon as it is shown, so geometry can
    // be checked at once.
    setAnimationsDisabled(true);
    window.resize(900, 600);
    window.show();
  }

  // The order matters, as members are destroyed in reverse. The view is a child of the window but
  // also a member here, so it must go first, before the window could delete it. The center goes
  // before the scheduler it uses, and the scheduler before its clock.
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
  EXPECT_EQ(view.accessibleDescription(), "Undo") << "assistive technology is told of the action too";
  // With no inset areas the toast ends 24 px above the window's lower edge, at 576.
  EXPECT_EQ(view.geometry().bottom() + 1, 600 - 24);
  EXPECT_NEAR(view.geometry().center().x(), 450, 1);
  // The lift adds a margin of 16, not the 24 px gap checked above.
  EXPECT_DOUBLE_EQ(center.lift(), view.height() + 16);

  QTest::mouseClick(&view, Qt::LeftButton, {}, view.actionRect().center());
  EXPECT_EQ(undone, 1);
  // Running the action closes the toast but does not count as dismissing it.
  EXPECT_EQ(dismissed, 0);
  EXPECT_FALSE(view.isVisible());
}

TEST_F(ToastViewTest, HiddenWhileAMenuIsOpen) {
  showToastOn(&center, {.message = "Copied"});
  center.setMenuOpen(true);
  EXPECT_FALSE(view.isVisible());
  center.setMenuOpen(false);
  EXPECT_TRUE(view.isVisible());
  // The countdown still has to run out after the menu has closed.
  scheduler.advance(1800ms);
  EXPECT_FALSE(view.isVisible());
}

// Checks nothing: it writes one image per palette for people to look at.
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

TEST_F(ToastViewTest, KeepsClearOfASidePanelAndABottomBar) {
  QWidget panel(&window);
  panel.setGeometry(540, 0, 360, 600);
  panel.show();
  view.addInsetArea(&panel, ToastInsetArea::Kind::side);
  showToastOn(&center, {.message = "Saved"});
  EXPECT_NEAR(view.geometry().center().x(), 270, 1) << "centred in the left 540 px";

  QWidget bar(&window);
  bar.setGeometry(0, 540, 540, 60);
  bar.show();
  view.addInsetArea(&bar, ToastInsetArea::Kind::bottom);
  // The bar's 60 px and a margin of 16 put the lower edge at 524.
  EXPECT_EQ(view.geometry().bottom() + 1, 600 - (60 + 16)) << "above the bar";

  bar.hide();
  window.resize(600, 600);
  // The panel leaves only 240 px beside it, so the toast is centred in all 600 px, at 300.
  panel.setGeometry(240, 0, 360, 600);
  EXPECT_NEAR(view.geometry().center().x(), 300, 1) << "band under 320: the whole width";

  panel.hide();
  EXPECT_NEAR(view.geometry().center().x(), 300, 1);
  EXPECT_EQ(view.activeInsetAreas().size(), 0);
}

TEST_F(ToastViewTest, DrawnInsideADialogsDockArea) {
  QWidget dialog(&window);
  dialog.setGeometry(200, 100, 400, 300);
  auto *dock = new ToastDockArea(&dialog);
  dock->move(0, 250);
  // Starts with no height, so the height checked below comes from the toast alone.
  dock->resize(400, 0);
  dialog.show();
  showToastOn(&center, {.message = "Link copied"});
  EXPECT_DOUBLE_EQ(dock->lift(), view.height() + 16) << "the spacer grows to the toast";
  EXPECT_EQ(dock->height(), view.height() + 16);
  // The dialog starts at 100 in the window. The dock is 16 px higher than the toast, which leaves
  // 8 px below it.
  EXPECT_EQ(view.geometry().bottom() + 1, 100 + dock->y() + dock->height() - 8);
}

TEST_F(ToastViewTest, KeyboardReachesTheActionAndFocusPausesTheCountdown) {
  int undone = 0;
  showToastOn(&center, {.message = "Note archived", .actionLabel = "Undo", .action = [&] { ++undone; }});
  EXPECT_EQ(view.focusPolicy(), Qt::TabFocus);
  QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
  // Sent by hand, so the test does not depend on the window getting real focus.
  QApplication::sendEvent(&view, &focusIn);
  scheduler.advance(10s);
  EXPECT_TRUE(view.isVisible()) << "paused while focused";
  QTest::keyClick(&view, Qt::Key_Return);
  EXPECT_EQ(undone, 1);
  EXPECT_FALSE(view.isVisible());
}

TEST_F(ToastViewTest, EntranceSlidesUpFromBelowItsPlace) {
  setAnimationsDisabled(false);
  showToastOn(&center, {.message = "Copied"});
  ASSERT_TRUE(view.entrance()->running());
  const int start = view.y();
  // Jumps to the end of the slide, so the difference in y is the whole way travelled.
  const_cast<EntranceAnimation *>(view.entrance())->finish();
  EXPECT_NEAR(start - view.y(), 0.35 * view.height(), 1);
  EXPECT_EQ(view.geometry().bottom() + 1, 600 - 24);
  setAnimationsDisabled(true);
}

TEST_F(ToastViewTest, ProgressReporterShowsOnItsWindowAndOutlivesIt) {
  auto *child = new QWidget(&window);
  ToastProgressReporter reporter(child);
  const ToastHandle handle = reporter.start("Exporting notes…");
  ASSERT_TRUE(center.current().has_value());
  EXPECT_EQ(center.current()->id, handle.id());
  EXPECT_TRUE(center.current()->progress);
  // The reporter holds its widget through a QPointer, which is null from here on; start() then
  // finds no window and gives the handle id -1.
  delete child;
  EXPECT_EQ(reporter.start("late").id(), -1);
}

TEST(ToastWindow, ShowToastWithoutWindowDoesNothing) {
  showToast(nullptr, {.message = "nothing"});
  EXPECT_EQ(showProgressToast(nullptr, "x").id(), -1);
}

}  // namespace
}  // namespace tuvo
