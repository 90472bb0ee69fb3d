// Where the menu-bar panel's window goes, and its content built again in a new theme.

#include "platform/desktop/views/qt_panel_host.h"

#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QScreen>

#include <gtest/gtest.h>

#include "testing/wait_for.h"

namespace tuvo {
namespace {

TEST(MenuBarPanelPlacementTest, UnderTheTrayIconWhollyOnScreenElseTopRight) {
  const QRect screen(0, 0, 1600, 1000);
  const QSize panel(QtPanelHost::kWidth, 420);
  struct Case {
    const char *name;
    QRect area;
    std::optional<QRect> icon;
    QPoint expected;
  } cases[] = {
      // The icon near the right end of a top bar: centring would pass the edge.
      {"top right icon", screen, QRect(1577, 1, 22, 22), {1600 - 8 - 360, 27}},
      // A work area that leaves out the bar still has the panel under the icon.
      {"area below the bar", QRect(0, 24, 1600, 976), QRect(1577, 1, 22, 22), {1232, 27}},
      {"top left icon", screen, QRect(1, 1, 22, 22), {8, 27}},
      {"centred under a middle icon", screen, QRect(789, 1, 22, 22), {800 - 180, 27}},
      // A bottom panel: above the icon.
      {"bottom icon", QRect(0, 0, 1600, 976), QRect(1577, 977, 22, 22), {1232, 977 - 4 - 420}},
      {"no place told", QRect(0, 24, 1600, 976), std::nullopt, {1600 - 8 - 360, 24 + 8}},
  };
  for (const Case &c : cases) {
    const QPoint at = menuBarPanelPosition(panel, c.area, c.icon);
    EXPECT_EQ(at, c.expected) << c.name;
    const QRect placed(at, panel);
    EXPECT_TRUE(screen.contains(placed)) << c.name;
    if (c.icon && c.icon->top() < 100) {
      EXPECT_GT(placed.top(), c.icon->bottom()) << c.name << ": not below the icon";
    }
  }
}

TEST(MenuBarPanelPlacementTest, TheShownPanelFollowsTheTrayAndANewThemeRebuildsIt) {
  QtPanelHost host(false);
  MenuBarPanelChannel panel(host, QtScheduler::instance());
  host.setChannel(&panel);
  int builds = 0;
  QList<QColor> seen;
  host.setContent([&](QWidget &window) {
    ++builds;
    seen.append(QApplication::palette().color(QPalette::Window));
    new QLabel(QStringLiteral("panel %1").arg(builds), &window);
  });
  std::optional<QRect> icon = QRect(40, 2, 22, 22);
  host.setAnchor([&icon] { return icon; });
  QFuture<bool> shown = panel.show();
  waitFor(shown);
  ASSERT_TRUE(shown.result());
  QWidget *window = host.window();
  ASSERT_TRUE(window);
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_EQ(window->pos(), menuBarPanelPosition(window->size(), area, icon));

  const QPalette before = QApplication::palette();
  QPalette dark = before;
  dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
  QApplication::setPalette(dark);
  waitUntil([&] { return builds == 2; });
  EXPECT_EQ(builds, 2) << "the shown panel was not built again in the new theme";
  EXPECT_EQ(host.window(), window) << "the same window, so it keeps its place";
  EXPECT_EQ(seen.last(), QColor(0x20, 0x20, 0x20));
  const QList<QLabel *> labels = window->findChildren<QLabel *>();
  ASSERT_EQ(labels.size(), 1) << "the old content was left behind";
  EXPECT_EQ(labels.first()->text(), QStringLiteral("panel 2"));

  // Hidden, a theme change builds nothing; the next show is under the icon's new place.
  panel.hide();
  QApplication::setPalette(before);
  settleEvents();
  EXPECT_EQ(builds, 2);
  icon.reset();
  QFuture<bool> again = panel.show();
  waitFor(again);
  EXPECT_EQ(host.window()->pos(), menuBarPanelPosition(host.window()->size(), area, std::nullopt));
}

}  // namespace
}  // namespace tuvo
