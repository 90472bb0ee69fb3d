// The menu-bar panel's window through its channel: shown, sized and hidden for real.

#include "platform/desktop/views/qt_panel_host.h"

#include <QLabel>

#include <gtest/gtest.h>

#include "testing/wait_for.h"

namespace tuvo {
namespace {

TEST(QtPanelHostTest, ShowRevealsAFramelessToolWindowThatFollowsTheHeight) {
  QtPanelHost host(false);
  MenuBarPanelChannel panel(host, QtScheduler::instance());
  host.setChannel(&panel);
  EXPECT_FALSE(host.isSupported());  // nothing to show yet
  int builds = 0;
  host.setContent([&builds](QWidget &window) {
    ++builds;
    new QLabel(QStringLiteral("panel"), &window);
  });

  QFuture<bool> shown = panel.show();
  waitFor(shown);
  ASSERT_TRUE(shown.result());
  QWidget *window = host.window();
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(window->windowFlags().testFlag(Qt::Tool));
  EXPECT_EQ(window->height(), 420);

  panel.resize(750);
  // The host applies the height it is given, so the limit of 600 comes from the channel.
  EXPECT_EQ(window->height(), 600);
  panel.hide();
  EXPECT_FALSE(window->isVisible());

  // Built afresh on the next show.
  QFuture<bool> again = panel.show();
  waitFor(again);
  EXPECT_TRUE(again.result());
  EXPECT_EQ(builds, 2);
  // The channel asks for the last height again, not the first 420.
  EXPECT_EQ(host.window()->height(), 600);
}

TEST(QtPanelHostTest, NoPanelOnWayland) {
  QtPanelHost host(true);
  // With content set, Wayland alone is what makes the panel unsupported.
  host.setContent([](QWidget &) {});
  MenuBarPanelChannel panel(host, QtScheduler::instance());
  EXPECT_FALSE(panel.isSupported());
  QFuture<bool> shown = panel.show();
  // Checked without waiting: an unsupported panel has to answer at once, with no turn of the event
  // loop.
  ASSERT_TRUE(shown.isFinished());
  EXPECT_FALSE(shown.result());
}

}  // namespace
}  // namespace tuvo
