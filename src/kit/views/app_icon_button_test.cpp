/*
 * Checks the icon buttons through their public face: size, labels, enabled state, colours,
 * accessible role and key presses. Each test first installs a theme palette, as the colours it
 * compares are read from the current theme. The last test draws the buttons, some cards and the
 * glyph set into image files in both themes; it fails if a file can't be saved but doesn't judge
 * the pictures.
 */
#include "kit/views/app_icon_button.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QDir>
#include <QPainter>
#include <QVBoxLayout>
#include <QTest>

#include "testing/test_environment.h"
#include "kit/views/info_tile.h"
#include "kit/views/popover_card.h"
#include "kit/views/sharing_privacy_card.h"
#include "kit/views/small_icon_button.h"
#include "kit/views/glyph_icon.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

namespace tuvo {
namespace {

TEST(AppIconButton, PressLabelsAndDisabledWithoutHandler) {
  installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
  int pressed = 0;
  AppIconButton button({.icon = iconMore(), .tooltip = "More", .onPressed = [&] { ++pressed; }});
  // The size from the default style, as this config sets none.
  EXPECT_EQ(button.size(), QSize(24, 24));
  EXPECT_EQ(button.accessibleName(), "More");
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(pressed, 1);

  // Has no handler, which is why it is disabled below; its own label wins over the tooltip as the
  // accessible name.
  AppIconButton labelled({.icon = iconClose(),
                          .tooltip = "Close",
                          .semanticLabel = QStringLiteral("Close panel"),
                          .style = {.height = 30, .width = 22}});
  EXPECT_EQ(labelled.accessibleName(), "Close panel");
  EXPECT_FALSE(labelled.isEnabled());
  EXPECT_EQ(labelled.size(), QSize(22, 30));
}

TEST(AppIconButton, DisabledShowsNoFillAndOnlyALabelWithAHandlerIsAButton) {
  installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
  // The semantic label without a handler is what turns this into an image, and the missing handler
  // also disables it.
  AppIconButton image({.icon = iconLock(), .tooltip = "Locked", .semanticLabel = QStringLiteral("Note is locked"),
                       .selected = true, .colour = QColor(Qt::red)});
  EXPECT_EQ(iconButtonFill(image.interactionState()), IconButtonFill::none) << "selected but disabled";
  // mutedWhenDisabled is off by default, so the configured red outlasts the disabled state.
  EXPECT_EQ(image.iconColour(), QColor(Qt::red)) << "keeps its icon colour";
  EXPECT_FALSE(image.declaresButton());
  EXPECT_EQ(image.toolTip(), "Locked");
  EXPECT_EQ(QAccessible::queryAccessibleInterface(&image)->role(), QAccessible::Graphic);

  int pressed = 0;
  // Also has its own label, but the handler makes it a button, so the two objects differ in role
  // for that reason alone.
  AppIconButton button({.icon = iconLock(), .tooltip = "Lock", .onPressed = [&] { ++pressed; },
                        .semanticLabel = QStringLiteral("Lock note"), .selected = true});
  QAccessibleInterface *node = QAccessible::queryAccessibleInterface(&button);
  EXPECT_EQ(node->role(), QAccessible::Button);
  EXPECT_EQ(node->text(QAccessible::Name), "Lock note");
  EXPECT_TRUE(node->state().selected);
  button.setFocus();
  // Return goes through the button's own key handler, while Space is left to the Qt base class,
  // which clicks on release; keyClick sends both press and release.
  QTest::keyClick(&button, Qt::Key_Return);
  QTest::keyClick(&button, Qt::Key_Space);
  EXPECT_EQ(pressed, 2) << "Enter and Space press it";
  // Only the height is given, so the width follows it.
  AppIconButton square({.icon = iconLock(), .tooltip = "x", .style = {.height = 30}});
  EXPECT_EQ(square.size(), QSize(30, 30));
}

TEST(SmallIconButtons, SizesAndDisabledColour) {
  installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
  const UiTheme &ui = currentUiTheme();
  SmallIconButton small(iconSearch(), "Search", [] {});
  EXPECT_EQ(small.size(), QSize(30, 30));
  EXPECT_EQ(small.toolTip(), "Search");
  CompactIconButton compact(iconClose(), "Close", [] {});
  EXPECT_EQ(compact.size(), QSize(28, 28));
  EXPECT_EQ(compact.iconColour(), ui.textSecondary.toQColor());
  // An empty handler disables this one too, but here the icon turns to the muted colour, unlike
  // the plain icon button above.
  CompactIconButton off(iconClose(), "Close", {}, 12);
  EXPECT_FALSE(off.isEnabled());
  EXPECT_EQ(off.iconColour(), ui.textMuted.toQColor());
  EXPECT_EQ(off.accessibleName(), "Close");
  int pressed = 0;
  HeaderIconButton header(iconMoreHorizontal(), "More", [&pressed] { ++pressed; });
  EXPECT_EQ(header.size(), QSize(28, 28));
  // Equal minimum and maximum sizes mean that a layout can neither stretch nor squeeze it.
  EXPECT_EQ(header.minimumSize(), header.maximumSize()) << "exactly its own tap area";
  EXPECT_EQ(header.toolTip(), "More");
  header.click();
  EXPECT_EQ(pressed, 1);
}

// Renders a widget at twice its size in pixels, with the ratio set to 2 so that drawing still uses
// logical units. DrawChildren leaves out the widget's own window background, so the theme colour
// filled in beforehand shows behind it.
QImage onBackground(QWidget &w) {
  QImage image(w.size() * 2, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2);
  image.fill(currentUiTheme().background.toQColor());
  w.render(&image, {}, {}, QWidget::DrawChildren);
  return image;
}

// Each state in both themes, side by side, for a person to look at: normal, hovered,
// pressed, selected, disabled, disabled and selected; then the small and compact buttons.
TEST(AppIconButton, ScreenshotArtefactOfStates) {
  const QString dir = QStringLiteral(TUVO_ARTEFACT_DIR);
  // Saving doesn't create directories, so the target must exist first.
  QDir().mkpath(dir);
  setAnimationsDisabled(true);
  for (const bool dark : {false, true}) {
    // Set before the widgets of each pass are made, as they and the fills below take their colours
    // from the current theme.
    installToolkitPalette(toToolkitTheme(dark ? ThemePalettes::riverbankDark() : ThemePalettes::riverbankLight()));
    const IconButtonStyle style{.height = 32, .radius = 8, .iconSize = 18};
    AppIconButton normal({.icon = iconPencil(), .tooltip = "Edit", .onPressed = [] {}, .style = style});
    AppIconButton hovered({.icon = iconPencil(), .tooltip = "Edit", .onPressed = [] {}, .style = style});
    // This is the attribute that underMouse() reads, so the hover state appears without a pointer.
    hovered.setAttribute(Qt::WA_UnderMouse);
    AppIconButton pressed({.icon = iconPencil(), .tooltip = "Edit", .onPressed = [] {}, .style = style});
    pressed.setDown(true);
    AppIconButton selected({.icon = iconPencil(), .tooltip = "Edit", .onPressed = [] {}, .selected = true, .style = style});
    // Disabled simply by leaving out onPressed.
    AppIconButton disabled({.icon = iconPencil(), .tooltip = "Edit", .style = style});
    AppIconButton disabledSelected({.icon = iconPencil(), .tooltip = "Edit", .selected = true, .style = style});
    SmallIconButton small(iconSearch(), "Search", [] {});
    small.setAttribute(Qt::WA_UnderMouse);
    CompactIconButton compact(iconClose(), "Close", [] {});
    CompactIconButton compactOff(iconClose(), "Close", {});
    // Nine cells of 40 with a margin of 4 at each end make 368 by 40 logical units, or 736 by 80
    // pixels. Another button in the loop below needs another cell here.
    QImage strip(QSize(40 * 9 + 8, 40) * 2, QImage::Format_ARGB32_Premultiplied);
    strip.setDevicePixelRatio(2);
    strip.fill(currentUiTheme().background.toQColor());
    QPainter p(&strip);
    int x = 4;
    for (AppIconButton *b : {&normal, &hovered, &pressed, &selected, &disabled, &disabledSelected,
                             static_cast<AppIconButton *>(&small), static_cast<AppIconButton *>(&compact),
                             static_cast<AppIconButton *>(&compactOff)}) {
      // Centres each button in the 40 high strip: one 32 high starts at 4, one 28 high at 6.
      b->render(&p, QPoint(x, (40 - b->height()) / 2), {}, QWidget::DrawChildren);
      x += 40;
    }
    // The painter must be finished before the image is saved.
    p.end();
    EXPECT_TRUE(strip.save(dir + (dark ? "/buttons-dark.png" : "/buttons-light.png")));

    // Surfaces: the info tile and the sharing card on an outlined card.
    QWidget sheet;
    auto *layout = new QVBoxLayout(&sheet);
    layout->setContentsMargins(16, 16, 16, 16);
    const UiTheme &ui = currentUiTheme();
    // The layout gives its widgets to the sheet as parent, so they are deleted along with it at
    // the end of each pass.
    layout->addWidget(new InfoTile(iconLock(), "End-to-end encrypted",
                                   "Notes are locked on this device before they leave it.",
                                   {ui.text.toQColor(), ui.textSecondary.toQColor(), ui.fill.toQColor()}));
    layout->addSpacing(16);
    layout->addWidget(new SharingPrivacyCard);
    // The width is fixed first, so that adjustSize then settles the height for text wrapped at
    // that width.
    sheet.setFixedWidth(340);
    sheet.adjustSize();
    EXPECT_TRUE(onBackground(sheet).save(dir + (dark ? "/surfaces-dark.png" : "/surfaces-light.png")));

    // Every glyph of the set, 24 px, in rows of 16.
    const auto icons = allIcons();
    // Adding 15 before dividing rounds the rows up: 16 icons need one row, 17 need two, giving a
    // height of 2 * 32 + 8 = 72 logical units. Each 24 px glyph has a 32 px cell, which leaves 8
    // px between neighbours.
    QImage gallery(QSize(16 * 32 + 8, int((icons.size() + 15) / 16) * 32 + 8) * 2, QImage::Format_ARGB32_Premultiplied);
    gallery.setDevicePixelRatio(2);
    gallery.fill(currentUiTheme().background.toQColor());
    QPainter g(&gallery);
    g.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < icons.size(); ++i)
      paintGlyph(g, *icons[i], QRectF(8 + (i % 16) * 32, 8 + (i / 16) * 32, 24, 24), ui.text.toQColor());
    g.end();
    EXPECT_TRUE(gallery.save(dir + (dark ? "/icons-dark.png" : "/icons-light.png")));
  }
}

}  // namespace
}  // namespace tuvo
