/*
 * Checks the person palette from both ends, by hashed key and by plain index, and the clamping of
 * scaled alpha. The palette is written out again here, so a change to a colour or to the order
 * must be made in both places.
 */
#include "kit/colours.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

namespace tuvo {
namespace {

TEST(PersonColour, PaletteByHashLightenedWhenDark) {
  EXPECT_EQ(personColour(u"hello", false), QColor(0x9C36B5));  // hash % 8 == 3
  EXPECT_EQ(personColour(u"Ω€😀", false), QColor(0x0B7285));    // 5
  const QColor dark = personColour(u"hello", true);
  // Expected value worked out from the light colour: the channel plus 18 % of what it lacks to 1.
  EXPECT_NEAR(dark.redF(), 0x9C / 255.0 + (1 - 0x9C / 255.0) * 0.18, 1e-3);
  EXPECT_NEAR(dark.blueF(), 0xB5 / 255.0 + (1 - 0xB5 / 255.0) * 0.18, 1e-3);
  EXPECT_EQ(dark.alpha(), 255);
}

TEST(PersonColour, PaletteInOrderAndItsDarkShadeOnEightBits) {
  const QRgb palette[] = {0x1971C2, 0xC2410C, 0x2B8A3E, 0x9C36B5, 0xC2255C, 0x0B7285, 0xA16207, 0x6741D9};
  ASSERT_EQ(std::size(palette), std::size_t(kPersonPaletteSize));
  for (int i = 0; i < kPersonPaletteSize; ++i) {
    const QColor light = personPaletteColour(i, false);
    EXPECT_EQ(light, QColor(palette[i])) << i;
    EXPECT_EQ(personPaletteColour(i + kPersonPaletteSize, false), light) << "wraps";
    // Painted rings are eight-bit: each channel goes 18 % of the way to white, rounded.
    const QColor dark = personPaletteColour(i, true);
    // For example 0x19 is 25, and 25 + 230 × 0.18 = 66.4 gives 66.
    const auto towardWhite = [](int c) { return int(std::lround(c + (255 - c) * 0.18)); };
    EXPECT_EQ(dark.red(), towardWhite(light.red())) << i;
    EXPECT_EQ(dark.green(), towardWhite(light.green())) << i;
    EXPECT_EQ(dark.blue(), towardWhite(light.blue())) << i;
  }
}

TEST(ScaleOpacity, ClampsAlpha) {
  EXPECT_EQ(scaleOpacity(QColor(10, 20, 30), 2).alpha(), 255);
  EXPECT_EQ(scaleOpacity(QColor(10, 20, 30), 0).alpha(), 0);
  // Alpha 200 halves to 100; the tolerance absorbs QColor's integer storage.
  EXPECT_NEAR(scaleOpacity(QColor(10, 20, 30, 200), 0.5).alphaF(), 100 / 255.0, 1e-3);
  EXPECT_EQ(scaleOpacity(QColor(10, 20, 30), -1).alpha(), 0);
  // Only alpha is scaled; the colour channels stay as they were.
  EXPECT_EQ(scaleOpacity(QColor(10, 20, 30), 0.5).red(), 10);
}

}  // namespace
}  // namespace tuvo
