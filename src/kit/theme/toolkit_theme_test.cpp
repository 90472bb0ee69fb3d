/*
 * Pins the colours, field borders, button fills and text scale that the toolkit theme yields for
 * riverbank. The expected colours have been through toUiTheme's contrast step, so they can differ
 * from the palette: accentText starts as 0xB9551A and is expected as #A94F1A. Changes to the
 * palette or the contrast step can therefore break these tests too.
 */
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/theme_palettes.h"

#include "testing/test_environment.h"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

TEST(ToolkitTheme, RiverbankLightScheme) {
  const ToolkitTheme t = toToolkitTheme(ThemePalettes::riverbankLight());
  EXPECT_FALSE(t.dark);
  EXPECT_EQ(t.scheme.primary.hex(), u"#D9692A");
  EXPECT_EQ(t.scheme.onPrimary.hex(), u"#FFFFFF");
  EXPECT_EQ(t.scheme.primaryContainer.hex(), u"#FBEADF");
  EXPECT_EQ(t.scheme.onPrimaryContainer.hex(), u"#A94F1A");
  EXPECT_EQ(t.scheme.error.hex(), u"#C0332E");
  // Compares addresses: the toolkit theme must carry the very object it was given, and each lookup
  // must return the same shared one.
  EXPECT_EQ(t.ui.get(), ThemePalettes::riverbankLight().get());
  EXPECT_EQ(t.fontFamily, u"Geist");
  const ToolkitTheme d = toToolkitTheme(ThemePalettes::riverbankDark());
  EXPECT_TRUE(d.dark);
  EXPECT_EQ(d.scheme.primaryContainer.hex(), u"#2B1C12");
  EXPECT_EQ(d.scheme.onErrorContainer.hex(), u"#EB534E");
}

TEST(ToolkitTheme, TextFieldBorders) {
  const ToolkitTheme t = toToolkitTheme(ThemePalettes::riverbankLight());
  EXPECT_DOUBLE_EQ(textFieldBorder(t, true, true).width, 1.25);
  EXPECT_DOUBLE_EQ(textFieldBorder(t, true, false).width, 1.0);
  EXPECT_EQ(textFieldBorder(t, true, false).colour, t.scheme.error);
  EXPECT_EQ(textFieldBorder(t, false, false).colour, Colour::transparent());
  EXPECT_DOUBLE_EQ(textFieldBorder(t, false, true).width, 1.0);
  const ToolkitTheme hc = toToolkitTheme(ThemePalettes::riverbankLight()->highContrast());
  EXPECT_DOUBLE_EQ(textFieldBorder(hc, false, true).width, 1.5);
  // The colour is compared with the theme inside hc, since highContrast shifts focusOutline away
  // from riverbank's own.
  EXPECT_EQ(textFieldBorder(hc, false, true).colour, hc.ui->focusOutline);
  EXPECT_DOUBLE_EQ(textFieldBorder(hc, false, true).radius, 7);
}

TEST(ToolkitTheme, ButtonStates) {
  // The returned pointer is a temporary, but the reference stays valid because the static pair
  // table also owns the theme.
  const UiTheme &u = *ThemePalettes::riverbankLight();
  EXPECT_EQ(filledButtonFill(u, ControlState::Disabled), u.fill);
  EXPECT_EQ(filledButtonFill(u, ControlState::Hovered), blendOver(Colour::white().withAlpha(0.07), u.accentFill));
  // With both flags set, the pressed strength 0.13 must win over 0.07.
  EXPECT_EQ(filledButtonFill(u, ControlState::Hovered | ControlState::Pressed),
            blendOver(Colour::white().withAlpha(0.13), u.accentFill));
  EXPECT_EQ(filledButtonFill(u, ControlState::Disabled | ControlState::Pressed), u.fill);
  EXPECT_EQ(outlinedButtonFill(u, ControlState::Disabled), u.fill.withAlpha(0.55));
  EXPECT_EQ(textButtonFill(u, {}), Colour::transparent());
  EXPECT_EQ(iconButtonFill(u, ControlState::Pressed), u.accent.withAlpha(0.11));
  EXPECT_EQ(iconButtonFill(u, ControlState::Hovered), u.hoverTint());
}

TEST(ToolkitTheme, TextScale) {
  EXPECT_DOUBLE_EQ(textScaleFactor(AppTextSize::standard, 1.1), 1.1);
  // 1.1 * 1.2 is rounded in binary, hence the tolerance; the standard size returns its input
  // untouched.
  EXPECT_NEAR(textScaleFactor(AppTextSize::large, 1.1), 1.32, 1e-12);
  EXPECT_NEAR(textScaleFactor(AppTextSize::small, 1.0), 0.9, 1e-12);
}

}  // namespace
}  // namespace tuvo
