/*
 * Checks colour arithmetic through its rounded results, mostly as hex text or 32-bit values, so a
 * change in rounding shows up as a different digit. The contrast cases use the ends of the scale
 * and a search whose winning step is known, and the last group covers blending and out-of-range
 * interpolation.
 */
#include "kit/theme/colour.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tuvo {
namespace {

TEST(Colour, MixKeepsTheFirstAlphaAndRoundsToEightBits) {
  // 255, 128 and 64 halve to 128, 64 and 32; alpha stays 0 although black is opaque.
  EXPECT_EQ(mixColour(Colour::fromArgb(0x00FF8040), Colour::black(), 0.5).argb32(), 0x00804020u);
  EXPECT_EQ(mixColour(Colour::rgb(0xB9551A), Colour::rgb(0x171717), 0.1).hex(), u"#A94F1A");
  EXPECT_EQ(mixColour(Colour::rgb(0x102030), Colour::white(), 0).hex(), u"#102030");
  EXPECT_EQ(mixColour(Colour::fromArgb(0x80102030), Colour::rgb(0xABCDEF), 1).argb32(), 0x80ABCDEFu);
  // 7 + (8 - 7) x 0.5 = 7.5 rounds away from zero.
  EXPECT_EQ(mixColour(Colour::rgb(0x070707), Colour::rgb(0x080808), 0.5).hex(), u"#080808");
}

TEST(Colour, ContrastAndBrightness) {
  // White has luminance 1 and black 0, so the ratio is 1.05 / 0.05 = 21, the highest in-range
  // colours can reach.
  EXPECT_NEAR(contrastRatio(Colour::white(), Colour::black()), 21.0, 1e-9);
  EXPECT_NEAR(contrastRatio(Colour::rgb(0x777777), Colour::rgb(0x777777)), 1.0, 1e-12);
  EXPECT_TRUE(isDarkColour(Colour::rgb(0x1A1A1A)));
  EXPECT_FALSE(isDarkColour(Colour::rgb(0xF3F8F8)));
  EXPECT_TRUE(isDarkColour(Colour::rgb(0x767676)));
}

TEST(Colour, EnsureContrastStepsTowardTheTextColour) {
  const Colour text = Colour::rgb(0x171717);
  const ColourList s5{Colour::rgb(0xF4F4F4), Colour::white(), Colour::white(), Colour::rgb(0xEDEDED),
                      Colour::rgb(0xEDEDED)};
  // The answer equals the 0.1 mix tested above, so the search stops at its third candidate, j = 2.
  EXPECT_EQ(ensureContrast(Colour::rgb(0xB9551A), s5, text, 4.5).hex(), u"#A94F1A");
  // A passing colour comes back unchanged.
  const ColourList s3{Colour::rgb(0xF4F4F4), Colour::white(), Colour::white()};
  EXPECT_EQ(ensureContrast(Colour::rgb(0xD9692A), s3, text, 3.0).hex(), u"#D9692A");
  // Nothing reaches 30:1: the colour moved toward comes back.
  EXPECT_EQ(ensureContrast(Colour::rgb(0x808080), {Colour::white()}, Colour::fromArgb(0x80171717), 30),
            Colour::fromArgb(0x80171717));
}

TEST(Colour, BlendAndLerp) {
  EXPECT_EQ(blendOver(Colour::white().withAlpha(0.5), Colour::black()).argb32(), 0xFF808080u);
  EXPECT_EQ(blendOver(Colour::transparent(), Colour::transparent()), Colour::transparent());
  const Colour a = Colour::rgb(0x000000);
  const Colour b = Colour::rgb(0xFFFFFF);
  // At 1.5 the channels reach 1.5 and are clamped back to 1.
  EXPECT_EQ(lerpColour(a, b, 1.5), b);
  EXPECT_EQ(lerpColour(a, b, -1), a);
  EXPECT_EQ(lerpColour(a, b, std::nan("")), a);
}

}  // namespace
}  // namespace tuvo
