#include "kit/colours.h"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

TEST(PersonColour, PaletteByHashLightenedWhenDark) {
  EXPECT_EQ(personColour(u"hello", false), QColor(0x9C36B5));  // hash % 8 == 3
  EXPECT_EQ(personColour(u"Ω€😀", false), QColor(0x0B7285));    // 5
  const QColor dark = personColour(u"hello", true);
  EXPECT_NEAR(dark.redF(), 0x9C / 255.0 + (1 - 0x9C / 255.0) * 0.18, 1e-3);
  EXPECT_NEAR(dark.blueF(), 0xB5 / 255.0 + (1 - 0xB5 / 255.0) * 0.18, 1e-3);
  EXPECT_EQ(dark.alpha(), 255);
}

TEST(ScaleOpacity, ClampsAlpha) {
  EXPECT_EQ(scaleOpacity(QColor(10, 20, 30), 2).alpha(), 255);
  EXPECT_EQ(scaleOpacity(QColor(10, 20, 30), 0).alpha(), 0);
  EXPECT_NEAR(scaleOpacity(QColor(10, 20, 30, 200), 0.5).alphaF(), 100 / 255.0, 1e-3);
  EXPECT_EQ(scaleOpacity(QColor(10, 20, 30), -1).alpha(), 0);
  EXPECT_EQ(scaleOpacity(QColor(10, 20, 30), 0.5).red(), 10);
}

}  // namespace
}  // namespace tuvo
