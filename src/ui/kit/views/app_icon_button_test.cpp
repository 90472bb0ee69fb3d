/*
 * Checks the icon button's labels, size, click and disabled state, and writes pictures of its
 * states for both themes. Each test installs a palette before it makes a button, since painting
 * takes its colours from the current theme.
 */
#include "ui/kit/views/app_icon_button.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QTest>

#include "testing/test_environment.h"
#include "ui/theme/theme_palettes.h"
#include "ui/theme/toolkit_theme.h"
#include "ui/theme/views/toolkit_style.h"

namespace tuvo {
namespace {

TEST(AppIconButton, PressLabelsAndDisabledWithoutHandler) {
  installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
  int pressed = 0;
  AppIconButton button({.icon = iconMore(), .tooltip = "More", .onPressed = [&] { ++pressed; }});
  // No style given, so this pins the default size.
  EXPECT_EQ(button.size(), QSize(24, 24));
  EXPECT_EQ(button.accessibleName(), "More");
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(pressed, 1);

  AppIconButton labelled({.icon = iconClose(),
                          .tooltip = "Close",
                          .semanticLabel = QStringLiteral("Close panel"),
                          .style = {.height = 30, .width = 22}});
  EXPECT_EQ(labelled.accessibleName(), "Close panel");
  // No onPressed in the config, which is what disables it.
  EXPECT_FALSE(labelled.isEnabled());
  EXPECT_EQ(labelled.size(), QSize(22, 30));
}

// Each state in both themes, side by side, for a person to look at.
TEST(AppIconButton, ScreenshotArtefactOfStates) {
  const QString dir = QStringLiteral(TUVO_ARTEFACT_DIR);
  QDir().mkpath(dir);
  for (const bool dark : {false, true}) {
    installToolkitPalette(toToolkitTheme(dark ? ThemePalettes::riverbankDark() : ThemePalettes::riverbankLight()));
    AppIconButton normal({.icon = iconPencil(), .tooltip = "Edit", .onPressed = [] {}});
    AppIconButton selected({.icon = iconPencil(), .tooltip = "Edit", .onPressed = [] {}, .selected = true});
    AppIconButton disabled({.icon = iconPencil(), .tooltip = "Edit"});
    // Three 24-wide buttons with two gaps of 8: 72 + 16 = 88, with starts at 0, 32 and 64.
    QImage strip(24 * 3 + 16, 24, QImage::Format_ARGB32_Premultiplied);
    strip.fill(currentUiTheme().background.toQColor());
    QPainter p(&strip);
    int x = 0;
    for (AppIconButton *b : {&normal, &selected, &disabled}) {
      // grab() paints the widget without showing it.
      p.drawPixmap(x, 0, b->grab());
      x += 32;
    }
    // The painter lets go of the image before it is saved.
    p.end();
    // Only writing the file is checked, not how it looks.
    EXPECT_TRUE(strip.save(dir + (dark ? "/buttons-dark.png" : "/buttons-light.png")));
  }
}

}  // namespace
}  // namespace tuvo
