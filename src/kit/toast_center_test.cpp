/*
 * Drives a ToastCenter on a fake clock and scheduler, so timeouts are checked to the millisecond
 * without waiting. The toast tests show a toast through the free functions, move time on or call
 * the center as a view would, then look at the current state and count callback runs. The
 * placement test needs no center: it feeds window sizes and inset areas to the pure geometry
 * functions and compares the results.
 */
#include "kit/toast_center.h"

#include <gtest/gtest.h>

#include "testing/fake_clock.h"
#include "testing/test_environment.h"
#include "kit/toast_placement.h"

namespace tuvo {
namespace {

using namespace std::chrono_literals;

// The members depend on declaration order: the scheduler is built on the clock and the center on
// the scheduler, and they are destroyed in reverse.
class ToastCenterTest : public ::testing::Test {
protected:
  testing::FakeClock clock;
  testing::FakeScheduler scheduler{clock};
  ToastCenter center{scheduler};
};

TEST_F(ToastCenterTest, SecondToastReplacesFirstAndRunsItsOnDismissedOnce) {
  int firstDismissed = 0;
  int secondDismissed = 0;
  showToastOn(&center, {.message = "one", .onDismissed = [&] { ++firstDismissed; }});
  showToastOn(&center, {.message = "two", .onDismissed = [&] { ++secondDismissed; }});
  ASSERT_TRUE(center.current());
  EXPECT_EQ(center.current()->message, "two");
  EXPECT_EQ(firstDismissed, 1);
  // Exactly the plain duration, counted from the second insert, as replacing the first toast
  // cancelled its timer.
  scheduler.advance(1800ms);
  EXPECT_FALSE(center.current());
  EXPECT_EQ(firstDismissed, 1);
  EXPECT_EQ(secondDismissed, 1) << "timeout runs on-dismissed";
}

TEST_F(ToastCenterTest, ActionRunsTheActionNotOnDismissed) {
  int actions = 0;
  int dismissed = 0;
  showToastOn(&center, {.message = "Note deleted",
                        .actionLabel = "Undo",
                        .action = [&] { ++actions; },
                        .onDismissed = [&] { ++dismissed; }});
  ASSERT_TRUE(center.current());
  EXPECT_EQ(center.current()->duration, 4000ms);
  center.pressAction(center.current()->id);
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(dismissed, 0);
  EXPECT_FALSE(center.current());
  // Goes well past the 4 s countdown, to show that no leftover timer fires the dropped callback.
  scheduler.advance(10s);
  EXPECT_EQ(dismissed, 0);
}

TEST_F(ToastCenterTest, LabelWithoutCallbackLastsFourSecondsWithoutButton) {
  // insertToast blanks a label that has no callback, yet showToastOn has already picked 4000 ms by
  // the label, hence the 3999 + 1 ms steps below.
  showToastOn(&center, {.message = "x", .actionLabel = "Undo"});
  ASSERT_TRUE(center.current());
  EXPECT_TRUE(center.current()->actionLabel.isEmpty());
  scheduler.advance(3999ms);
  EXPECT_TRUE(center.current());
  scheduler.advance(1ms);
  EXPECT_FALSE(center.current());
}

TEST_F(ToastCenterTest, ProgressNeverTimesOutAndHandleActsOnce) {
  ToastHandle handle = showProgressToastOn(&center, "Exporting notes…");
  EXPECT_TRUE(center.current()->progress);
  EXPECT_EQ(center.current()->icon, iconHourglass());
  scheduler.advance(1h);
  ASSERT_TRUE(center.current());
  handle.update("Exported");
  // Ignored, because the first update gave the toast a new id that this handle doesn't hold.
  handle.update("Exported again");
  EXPECT_EQ(center.current()->message, "Exported");
  EXPECT_FALSE(center.current()->progress);
  // The update replaced a toast without a duration by one with the plain duration, so it now times
  // out.
  scheduler.advance(1800ms);
  EXPECT_FALSE(center.current());
}

TEST_F(ToastCenterTest, HandleFailAndDismiss) {
  ToastHandle failing = showProgressToastOn(&center, "Opening export…");
  failing.fail("Couldn't export");
  EXPECT_TRUE(center.current()->error);
  EXPECT_EQ(center.current()->icon, iconAlertCircle());

  ToastHandle dismissed = showProgressToastOn(&center, "Working");
  dismissed.dismiss();
  EXPECT_FALSE(center.current());

  // Without a center the handle is empty: its id reads -1, and the calls on it below must simply
  // return.
  ToastHandle none = showProgressToastOn(nullptr, "nothing");
  EXPECT_EQ(none.id(), -1);
  none.update("x");
  none.dismiss();
}

TEST_F(ToastCenterTest, HoverPausesAndLeaveResumesWhereItStopped) {
  showToastOn(&center, {.message = "Copied"});
  // Uses up 1500 of the 1800 ms, so 300 ms must be left after the hover, however long that lasts;
  // the 299 + 1 ms steps check this.
  scheduler.advance(1500ms);
  center.setHovered(true);
  scheduler.advance(10s);
  EXPECT_TRUE(center.current());
  center.setHovered(false);
  scheduler.advance(299ms);
  EXPECT_TRUE(center.current());
  scheduler.advance(1ms);
  EXPECT_FALSE(center.current());
}

TEST_F(ToastCenterTest, MenuOpenPausesAndANewToastClearsIt) {
  showToastOn(&center, {.message = "a"});
  center.setMenuOpen(true);
  scheduler.advance(5s);
  EXPECT_TRUE(center.current());
  showToastOn(&center, {.message = "b"});
  // A menu flag carried over from the old toast would keep the new one from counting down.
  EXPECT_FALSE(center.menuOpen());
}

TEST_F(ToastCenterTest, RemovalDropsOnDismissedAndBackgroundHidesOnlyWithOne) {
  int dismissed = 0;
  showToastOn(&center, {.message = "a", .onDismissed = [&] { ++dismissed; }});
  center.entryRemoved(center.current()->id);
  EXPECT_FALSE(center.current());
  // The removal already dropped the callback, so there is nothing pending and the count stays at
  // zero.
  center.hideToastOnBackground();
  EXPECT_EQ(dismissed, 0);

  showToastOn(&center, {.message = "plain"});
  center.hideToastOnBackground();
  EXPECT_TRUE(center.current()) << "nothing pending: stays";
  showToastOn(&center, {.message = "b", .onDismissed = [&] { ++dismissed; }});
  center.hideToastOnBackground();
  EXPECT_FALSE(center.current());
  EXPECT_EQ(dismissed, 1);
}

// Each case names its window, its areas and the expected lift, left, right and anchor. In "bottom
// bar", 700 - 660 + 16 gives the lift of 56. In the case of an edge beside a too narrow band, the
// edge leaves 400 - 76 = 324, enough to be kept, while the panel leaves nothing, so the toast
// spans 76 to 400 and rises 66 above the panel's own bar.
TEST(ToastPlacement, SidePanelsBandsAndDock) {
  using Kind = ToastInsetArea::Kind;
  struct Case {
    const char *name;
    QSizeF window;
    QList<ToastInsetArea> areas;
    ToastPlacement expected;
  };
  const Case cases[] = {
      {"no areas", {900, 700}, {}, {0, 0, 900, {}}},
      {"right panel", {900, 700}, {{Kind::side, {540, 0, 360, 700}}}, {0, 0, 540, {}}},
      {"left panel", {900, 700}, {{Kind::side, {0, 0, 320, 700}}}, {0, 320, 900, {}}},
      {"band too narrow", {600, 700}, {{Kind::side, {240, 0, 360, 700}}}, {0, 0, 600, {}}},
      {"bottom bar", {900, 700}, {{Kind::bottom, {0, 660, 900, 40}}}, {56, 0, 900, {}}},
      {"bottom bar in side panel counts only when narrow",
       {600, 700},
       {{Kind::side, {240, 0, 360, 700}}, {Kind::bottom, {240, 650, 360, 50}, true}},
       {66, 0, 600, {}}},
      {"an edge narrows the band", {900, 700}, {{Kind::edge, {0, 0, 76, 700}}}, {0, 76, 900, {}}},
      {"an edge is kept clear when the band beside a panel is too narrow",
       {400, 700},
       {{Kind::edge, {0, 0, 76, 700}}, {Kind::side, {76, 0, 324, 700}}, {Kind::bottom, {76, 650, 324, 50}, true}},
       {66, 76, 400, {}}},
      {"an edge that leaves too little room is not kept", {380, 700}, {{Kind::edge, {0, 0, 76, 700}}}, {0, 0, 380, {}}},
      {"dock ends the walk",
       {900, 700},
       {{Kind::dock, {100, 300, 400, 0}}, {Kind::bottom, {0, 600, 900, 100}}},
       {0, 0, 900, 300.0}},
  };
  for (const Case &c : cases) EXPECT_EQ(computeToastPlacement(c.window, c.areas), c.expected) << c.name;

  // The band of 540 less its margins runs from 16 to 524, so a toast 200 wide starts at 170 and is
  // centred on 270.
  const QRectF r = toastGeometry({0, 0, 540, {}}, {900, 700}, {200, 40});
  EXPECT_DOUBLE_EQ(r.center().x(), 270);
  EXPECT_DOUBLE_EQ(r.bottom(), 700 - 24);
  const QRectF docked = toastGeometry({0, 0, 900, 300.0}, {900, 700}, {200, 40});
  // The anchor at 300 less the gap of 8.
  EXPECT_DOUBLE_EQ(docked.bottom(), 292);
}

}  // namespace
}  // namespace tuvo
