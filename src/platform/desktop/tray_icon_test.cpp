/*
 * Drives TrayIcon against a fake host that records the calls it gets, can be told to fail at a
 * named one, and sends events back. Each action appends its name to a list, so the tests can
 * compare what ran, and in what order, with what was clicked.
 */
#include "platform/desktop/tray_icon.h"

#include "testing/platform/fake_desktop_facilities.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace tuvo;

namespace {

class TrayIconTest : public ::testing::Test {
protected:
  tuvo::testing::FakeTrayHost host;
  QStringList ran;
  // Comes last because its constructor takes `host` and its actions write to `ran`.
  TrayIcon tray{host,
                {[this] { ran << QStringLiteral("open"); }, [this] { ran << QStringLiteral("newNote"); },
                 [this] { ran << QStringLiteral("newTask"); }, [this] { ran << QStringLiteral("settings"); },
                 [this] { ran << QStringLiteral("quit"); }},
                trayIconPath(QStringLiteral("/opt/tuvo/bin"), false)};
};

TEST_F(TrayIconTest, ShowsTheIconWithItsMenuAndDispatchesClicks) {
  tray.setVisible(true);
  ASSERT_TRUE(tray.isVisible());
  // The exact order counts: listening starts before there is an icon to click.
  EXPECT_EQ(host.calls, (QStringList{QStringLiteral("listen"),
                                     QStringLiteral("setIcon /opt/tuvo/bin/assets/branding/veverized_tray_linux.png"),
                                     QStringLiteral("setMenu")}));
  QStringList shape;
  for (const TrayMenuItem &item : host.menu) {
    // The flag is formatted as a number, so only the separator's row ends in 1.
    shape << QStringLiteral("%1|%2|%3|%4").arg(item.key, item.type, item.label).arg(item.disabled);
  }
  EXPECT_EQ(shape, (QStringList{QStringLiteral("open|normal|Open Tuvo Notes|0"), QStringLiteral("new-note|normal|New Note|0"),
                                QStringLiteral("|separator||1"), QStringLiteral("quit|normal|Quit Tuvo Notes|0")}));
  tray.refreshTooltip();
  EXPECT_EQ(host.tooltip, QStringLiteral("Tuvo Notes"));

  host.send(TrayEvent::Kind::leftPress);
  host.send(TrayEvent::Kind::leftRelease);
  host.send(TrayEvent::Kind::rightPress);  // opens the menu, not the window
  host.click(QStringLiteral("new-note"));
  host.click(QStringLiteral("quit"));
  // No menu item has the id -1, so nothing is added to `ran`.
  host.send(TrayEvent::Kind::menuClick, -1);
  EXPECT_EQ(ran, (QStringList{QStringLiteral("open"), QStringLiteral("newNote"), QStringLiteral("quit")}));
  EXPECT_TRUE(host.calls.contains(QStringLiteral("popUpMenu")));

  tray.teardown();
  EXPECT_FALSE(tray.isVisible());
  // `teardown` stops listening first, which leaves the icon's removal as the last call.
  EXPECT_EQ(host.calls.last(), QStringLiteral("destroyIcon"));
}

TEST_F(TrayIconTest, AFailingStepPutsTheFlagBack) {
  host.failing = QStringLiteral("setMenu");
  tray.setVisible(true);
  EXPECT_FALSE(tray.isVisible());
  host.failing.clear();
  // Works only because the failure put the flag back to false; otherwise this call would return at
  // once.
  tray.setVisible(true);
  EXPECT_TRUE(tray.isVisible());
  // The same rule in the other direction: a failed removal leaves the icon counted as visible.
  host.failing = QStringLiteral("destroyIcon");
  tray.setVisible(false);
  EXPECT_TRUE(tray.isVisible());
}

// The folder "/x" plays no part in the result.
TEST(TrayIconPathTest, InsideAContainerThePathIsRelative) {
  EXPECT_EQ(trayIconPath(QStringLiteral("/x"), true), QStringLiteral("assets/branding/veverized_tray_linux.png"));
}

}  // namespace
