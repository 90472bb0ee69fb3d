/*
 * Drives the tag menu and the delete confirmation through real widgets and checks the outcome in a
 * TagStore built on the fixture's file and clock. Each test starts with a loaded store and a shown
 * window, because menus are looked up in that window and a hidden context stops a menu's result
 * from acting. The toast is replaced by a recorder, so a test can read its text and run its undo
 * action itself.
 */
#include "ui/sidebar/views/tag_actions_menu_view.h"

#include "model/records/tag_store.h"
#include "kit/views/menu_view.h"
#include "kit/views/popover.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "testing/kit/menu_probe.h"
#include "testing/model/record_store_fixture.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

class TagActionsMenuViewTest : public testing::RecordStoreFixture {
protected:
  std::unique_ptr<TagStore> store;
  QWidget window;
  QString toastText;
  std::function<void()> undo;

  void SetUp() override {
    RecordStoreFixture::SetUp();
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    store = std::make_unique<TagStore>(*file, clock);
    (void)testing::waitFor(store->load());
    window.resize(800, 600);
    window.show();
  }

  // The returned function captures the fixture and overwrites the last text and undo action, so
  // only the latest toast can be checked.
  UndoToast toast() {
    return [this](const QString &text, std::function<void()> action) {
      toastText = text;
      undo = std::move(action);
    };
  }

  // The open menu, with its entries' keys.
  MenuView *openMenu() const {
    return tuvo::testing::shownMenuIn(window);
  }
  static void choose(MenuView *menu, const QString &key) {
    if (!tuvo::testing::pressMenuEntry(*menu, key)) ADD_FAILURE() << "no entry " << key.toStdString();
  }
};

TEST_F(TagActionsMenuViewTest, ColourMenuTicksTheStoredColourAndNoColourRemovesIt) {
  const auto tag = store->createTag(u"Work"_s);
  ASSERT_TRUE(tag);
  showTagActionsMenu(&window, {*tag, 0}, {}, window.mapToGlobal(QPoint(100, 100)), *store, toast());
  MenuView *menu = openMenu();
  ASSERT_TRUE(menu);
  choose(menu, u"tag-action-colour"_s);
  // Lets pending events run before the next lookup, so that openMenu() finds the colour menu and
  // not the one just used.
  QApplication::processEvents();
  MenuView *colours = openMenu();
  ASSERT_TRUE(colours);
  // The count is needed beside the key check: the loop alone would pass with no tick at all.
  int ticked = 0;
  for (const MenuEntry &e : colours->navigator().entries()) {
    if (e.action.checked.value_or(false)) {
      ++ticked;
      EXPECT_EQ(e.key, u"tag-colour-"_s + tag->colour.v);
    }
  }
  EXPECT_EQ(ticked, 1);
  // Entry keys carry a prefix that the stored colour lacks, so this key ends up in the store as
  // "none".
  choose(colours, u"tag-colour-none"_s);
  EXPECT_EQ(store->tags().value(0).colour.v, u"none"_s);
}

TEST_F(TagActionsMenuViewTest, DeleteAsksWithTheNoteCountAndUndoBringsTheTagBack) {
  // The name holds tags and an ampersand, so the title and toast checks fail if either text is
  // escaped or loses characters.
  const auto tag = store->createTag(u"<i>&x</i>"_s);
  ASSERT_TRUE(tag);
  QPointer<PopoverRoute> route = confirmTagDeletion(&window, *store, {*tag, 0}, toast());
  ASSERT_TRUE(route);
  QWidget *panel = route->panel();
  ASSERT_TRUE(panel);
  auto *title = panel->findChild<QLabel *>(u"delete-tag-title"_s);
  auto *body = panel->findChild<QLabel *>(u"delete-tag-body"_s);
  ASSERT_TRUE(title && body);
  EXPECT_EQ(title->text(), u"Delete “<i>&x</i>”?"_s);
  EXPECT_EQ(title->textFormat(), Qt::PlainText);
  EXPECT_TRUE(body->text().startsWith(u"It's on 0 notes."_s));
  auto *confirm = panel->findChild<QPushButton *>(u"tag-delete-confirm"_s);
  ASSERT_TRUE(confirm);
  QTest::mouseClick(confirm, Qt::LeftButton);
  EXPECT_TRUE(store->tags().isEmpty());
  EXPECT_EQ(toastText, u"Deleted “<i>&x</i>”"_s);
  ASSERT_TRUE(undo);
  undo();
  ASSERT_EQ(store->tags().size(), 1);
  // The id must match too; a new tag with the same name would not be the one deleted.
  EXPECT_EQ(store->tags().first().id, tag->id);
}

TEST_F(TagActionsMenuViewTest, RenameIsTheCallersAndAMenuForAViewGoneDoesNothing) {
  const auto tag = store->createTag(u"Work"_s);
  ASSERT_TRUE(tag);
  int renames = 0;
  showTagActionsMenu(&window, {*tag, 1}, [&] { ++renames; }, window.mapToGlobal(QPoint(50, 50)), *store, toast());
  choose(openMenu(), u"tag-action-rename"_s);
  EXPECT_EQ(renames, 1);

  auto *row = new QWidget(&window);
  row->show();
  showTagActionsMenu(row, {*tag, 1}, [&] { ++renames; }, window.mapToGlobal(QPoint(50, 50)), *store, toast());
  MenuView *menu = openMenu();
  ASSERT_TRUE(menu);
  // The menu is already open when its context is hidden, so the visibility test in the result
  // callback is what keeps the count at 1.
  row->hide();
  choose(menu, u"tag-action-rename"_s);
  EXPECT_EQ(renames, 1);
}

}  // namespace
}  // namespace tuvo
