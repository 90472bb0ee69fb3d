/*
 * Drives MenuBarPanelChannel through its reveal steps with a recording host and a fake scheduler,
 * so no window opens and no real time passes. The tests play the native side themselves by calling
 * viewsChanged(), frameDrawn() and dismissed(), then compare the calls the host recorded.
 */
#include "platform/menu_bar_panel_channel.h"

#include "testing/fake_clock.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace tuvo;

namespace {

class RecordingPanelHost final : public PanelHost {
public:
  bool supported = true;
  // While this is false, the reveal stays at noView until the time limit ends it.
  bool viewPresent = false;
  QStringList calls;

  bool isSupported() override { return supported; }
  std::optional<int> show(double height, bool) override {
    calls << QStringLiteral("show %1").arg(height);
    return 7;
  }
  bool hasView(int) override { return viewPresent; }
  void reveal() override { calls << QStringLiteral("reveal"); }
  void hide() override { calls << QStringLiteral("hide"); }
  void resize(double height) override { calls << QStringLiteral("resize %1").arg(height); }
};

class MenuBarPanelTest : public ::testing::Test {
protected:
  tuvo::testing::FakeClock clock;
  tuvo::testing::FakeScheduler scheduler{clock};
  RecordingPanelHost host;
  MenuBarPanelChannel panel{host, scheduler};
};

TEST_F(MenuBarPanelTest, ResizeIsClampedAndSentOnlyWhenItChanges) {
  host.viewPresent = true;
  QFuture<bool> shown = panel.show();
  panel.frameDrawn();
  // The second frame is needed because no resize() has come since the view appeared.
  panel.frameDrawn();
  ASSERT_TRUE(shown.isFinished());
  EXPECT_TRUE(shown.result());
  host.calls.clear();
  panel.resize(750);
  // 750 is clamped to 600 and -5 to 0. The repeated -5 gives 0 again and is not sent.
  panel.resize(-5);
  panel.resize(-5);
  EXPECT_EQ(host.calls, (QStringList{QStringLiteral("resize 600"), QStringLiteral("resize 0")}));
}

TEST_F(MenuBarPanelTest, RevealWaitsForTheViewAndTheFrames) {
  QFuture<bool> shown = panel.show();
  EXPECT_EQ(panel.miss(), PanelMiss::noView);
  host.viewPresent = true;
  panel.viewsChanged();
  EXPECT_EQ(panel.miss(), PanelMiss::noFrame);
  panel.frameDrawn();
  EXPECT_FALSE(shown.isFinished()) << "no height from the content yet: one more frame";
  panel.frameDrawn();
  ASSERT_TRUE(shown.isFinished());
  EXPECT_EQ(host.calls.last(), u"reveal");
}

TEST_F(MenuBarPanelTest, AViewThatNeverComesFailsAndThreeFailuresDisableThePanel) {
  QFuture<bool> first = panel.show();
  // One millisecond short of the 6 s a first view is given.
  scheduler.advance(std::chrono::milliseconds(5999));
  EXPECT_FALSE(first.isFinished());
  scheduler.advance(std::chrono::milliseconds(1));
  ASSERT_TRUE(first.isFinished());
  EXPECT_FALSE(first.result());
  EXPECT_FALSE(panel.isShown());
  EXPECT_EQ(host.calls.last(), u"hide");
  for (int i = 0; i < 2; ++i) {
    QFuture<bool> later = panel.show();
    scheduler.advance(std::chrono::seconds(2));  // later shows wait 2 s
    ASSERT_TRUE(later.isFinished());
  }
  EXPECT_EQ(panel.failures(), 3);
  EXPECT_FALSE(panel.isSupported());
  // The future is ready at once, as show() returns before it asks the host for a view.
  EXPECT_FALSE(panel.show().result());
}

TEST_F(MenuBarPanelTest, DismissedBeforeTheRevealSkipsIt) {
  host.viewPresent = true;
  QFuture<bool> shown = panel.show();
  // Dismissing does not end the reveal under way: the two frames still finish the future, but the
  // host gets neither a reveal nor a hide.
  panel.dismissed();
  panel.frameDrawn();
  panel.frameDrawn();
  ASSERT_TRUE(shown.isFinished());
  EXPECT_FALSE(host.calls.contains(QStringLiteral("reveal")));
  EXPECT_FALSE(host.calls.contains(QStringLiteral("hide")));
}

}  // namespace
