/*
 * Drives a real menu with synthetic key and mouse events and checks the result it hands to its
 * callback. The fixture opens one menu with two groups over a shown window; the keyboard and
 * pointer tests count callbacks as well as reading the result, since a dismissal reports an empty
 * one. The other tests cover toast pausing and save pictures of the painted card in both palettes.
 */
#include "kit/views/menu_view.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QTest>

#include "testing/test_environment.h"
#include "kit/views/toast_view.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

namespace tuvo {
namespace {

// The label is the id in capitals ("rename" shows as "RENAME"), so a check can tell which of the
// two it received.
MenuAction act(const char *id, bool destructive = false) {
  return {id, QString::fromUtf8(id).toUpper(), iconPencil(), {}, destructive, true, {}};
}

class MenuViewTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Set again for each test, because the screenshot test ends with the dark palette installed.
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    window.resize(800, 600);
    window.show();
  }

  QPointer<MenuView> open(std::optional<QString> *result, int *results) {
    ContextMenuConfig config;
    config.globalPosition = window.mapToGlobal(QPoint(100, 100));
    config.entries = groupMenuEntries({{act("rename"), act("move")}, {act("delete", true)}}, std::nullopt, {});
    config.onResult = [result, results](std::optional<QString> id) {
      *result = id;
      ++*results;
    };
    return showContextMenu(&window, config);
  }

  QWidget window;
};

TEST_F(MenuViewTest, KeyboardChoosesAndEscapeDismisses) {
  std::optional<QString> result;
  int results = 0;
  QPointer<MenuView> menu = open(&result, &results);
  ASSERT_TRUE(menu);
  // pos() is relative to the parent, a barrier that fills the window, so the global point maps
  // back to (100, 100).
  EXPECT_EQ(menu->pos(), QPoint(100, 100));
  EXPECT_EQ(menu->accessibleName(), "Popup menu");
  QTest::keyClick(menu, Qt::Key_Down);
  QTest::keyClick(menu, Qt::Key_Down);
  QTest::keyClick(menu, Qt::Key_Down);
  // Three presses visit entries 0, 1 and 3, as 2 is the separator. Reading activate() does not
  // finish the menu: the count is still 1 after Enter below.
  EXPECT_EQ(menu->navigator().activate(), "delete") << "the separator is skipped";
  QAccessibleInterface *node = QAccessible::queryAccessibleInterface(menu.data());
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->role(), QAccessible::PopupMenu);
  ASSERT_EQ(node->childCount(), 4);
  EXPECT_EQ(node->child(0)->text(QAccessible::Name), "RENAME");
  EXPECT_EQ(node->child(0)->role(), QAccessible::MenuItem);
  EXPECT_EQ(node->child(2)->role(), QAccessible::Separator);
  EXPECT_TRUE(node->child(3)->state().focused);
  EXPECT_EQ(node->indexOfChild(node->child(3)), 3);
  QTest::keyClick(menu, Qt::Key_Return);
  EXPECT_EQ(results, 1);
  EXPECT_EQ(result, "delete");
  QTest::keyClick(menu, Qt::Key_Return);
  EXPECT_EQ(results, 1) << "a menu finishes once";

  QPointer<MenuView> second = open(&result, &results);
  QTest::keyClick(second, Qt::Key_Escape);
  EXPECT_EQ(results, 2);
  // The first menu left "delete" here, so an empty value shows that Escape did report, with no id.
  EXPECT_FALSE(result);
}

TEST_F(MenuViewTest, PointerChoosesAndOutsidePressDismisses) {
  std::optional<QString> result;
  int results = 0;
  QPointer<MenuView> menu = open(&result, &results);
  const QPoint second = menu->entryRect(1).center();
  QTest::mouseMove(menu, second);
  QTest::mouseClick(menu, Qt::LeftButton, {}, second);
  EXPECT_EQ(result, "move");

  QPointer<MenuView> other = open(&result, &results);
  QWidget *barrier = other->parentWidget();
  // The barrier covers the 800 by 600 window, so (700, 500) lies on it, well away from the menu
  // opened at (100, 100).
  QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(700, 500));
  EXPECT_EQ(results, 2);
  EXPECT_FALSE(result);
}

TEST_F(MenuViewTest, AMenuThatPausesToastsHidesTheToastUntilItsResult) {
  ToastCenter *toasts = toastCenterFor(&window);
  ASSERT_NE(toasts, nullptr);
  ContextMenuConfig config;
  config.globalPosition = window.mapToGlobal(QPoint(100, 100));
  config.entries = groupMenuEntries({{act("rename")}}, std::nullopt, {});
  config.pausesToasts = true;
  MenuView *menu = showContextMenu(&window, config);
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(toasts->menuOpen());
  QTest::keyClick(menu, Qt::Key_Escape);
  EXPECT_FALSE(toasts->menuOpen());
}

TEST_F(MenuViewTest, ScreenshotArtefactInLightAndDark) {
  const QString dir = QStringLiteral(TUVO_ARTEFACT_DIR);
  QDir().mkpath(dir);
  for (const bool dark : {false, true}) {
    installToolkitPalette(toToolkitTheme(dark ? ThemePalettes::riverbankDark() : ThemePalettes::riverbankLight()));
    auto entries =
        groupMenuEntries({{act("rename"), act("move")}, {act("delete", true)}}, QStringLiteral("Folder"), {});
    entries[1].action.hint = QStringLiteral("F2");
    entries[2].action.checked = true;
    // Without a parent there is no barrier to hold the card, so its size is set by hand before
    // grab() paints it unshown.
    MenuView menu(entries, nullptr);
    menu.resize(menu.sizeHint());
    const QImage image = menu.grab().toImage();
    EXPECT_FALSE(image.isNull());
    image.save(dir + (dark ? "/menu-dark.png" : "/menu-light.png"));
  }
}

}  // namespace
}  // namespace tuvo
