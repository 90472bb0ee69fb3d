#include "ui/home/view_menu_layout.h"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

TEST(ViewMenuLayoutTest, HeightKeepsAtLeast160AndCutsAcrossARow) {
  EXPECT_EQ(viewMenuMaxHeight(800, 100, 0), 800 - 106 - 12);
  EXPECT_EQ(viewMenuMaxHeight(300, 200, 10), kViewMenuMinHeight);
  // Rows of 32 px from the top; a divider of 9 px never counts.
  QList<MenuColumnChild> rows;
  for (int i = 0; i < 10; ++i) rows.append({i * 32.0, i == 3 ? 9.0 : 32.0});
  // Limit 160 − 12 = 148: the last centre at or above it is row 4's at 144.
  EXPECT_EQ(viewMenuFittedHeight(160, 320, rows), 144 + 12);
  EXPECT_EQ(viewMenuFittedHeight(400, 320, rows), 400);  // fits: unchanged
}

TEST(ViewMenuLayoutTest, SubmenuBesideOrInPlace) {
  EXPECT_EQ(viewMenuPanelTopLeft(QPointF(500, 40), 232), QPointF(268, 46));
  const SubmenuPlacement beside = viewSubmenuPlacement(500, 100, 1200);
  EXPECT_FALSE(beside.replacesMenu);
  EXPECT_EQ(beside.offset, QPointF(504, 94));
  EXPECT_TRUE(viewSubmenuPlacement(500, 100, 700).replacesMenu);   // 220 + 504 > 692
  EXPECT_FALSE(viewSubmenuPlacement(500, 100, 732).replacesMenu);  // 724 ≤ 724
}

TEST(ViewMenuLayoutTest, BackAndForwardStepThroughTheSubmenu) {
  ViewMenuNavigation nav;
  EXPECT_FALSE(nav.back());
  EXPECT_FALSE(nav.forward());
  nav.toggle(FilterSubmenu::when);
  EXPECT_EQ(nav.open(), FilterSubmenu::when);
  EXPECT_TRUE(nav.back());
  EXPECT_FALSE(nav.open());
  EXPECT_TRUE(nav.forward());
  EXPECT_EQ(nav.open(), FilterSubmenu::when);
  EXPECT_FALSE(nav.forward());
  nav.toggle(FilterSubmenu::when);  // pressing its row again closes it
  EXPECT_FALSE(nav.open());
  nav.toggle(FilterSubmenu::tags);
  nav.reset();
  EXPECT_FALSE(nav.open());
  EXPECT_FALSE(nav.forward());
}

}  // namespace
}  // namespace tuvo
