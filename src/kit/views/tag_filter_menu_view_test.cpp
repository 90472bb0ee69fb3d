/*
 * Drives the real menu with mouse and key events and checks the filters it reports and the rows it
 * then shows. The fixture plays the owner: it records each reported filter and sets it back,
 * without which no row would become checked. Widgets are looked up by name again after each
 * change, because a rebuild replaces the rows. The last test writes pictures of the menu in both
 * themes.
 */
#include "kit/views/tag_filter_menu_view.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <memory>

#include "testing/test_environment.h"
#include "kit/views/popover_card.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

namespace tuvo {
namespace {

// Makes ids t0, t1 and so on, with the index as count and a colour on every third entry. For n = 3
// only t0 has a colour. Names repeat after ten.
QList<TagFilterMenuEntry> entries(int n) {
  const QStringList names{"Read", "Work", "Recipes", "Travel", "Ideas", "Home", "Books", "Music", "Garden", "Film"};
  QList<TagFilterMenuEntry> out;
  for (int i = 0; i < n; ++i)
    out.append({QStringLiteral("t%1").arg(i), names[i % names.size()], i, i % 3 == 0 ? std::optional(TagColour(i % 8)) : std::nullopt});
  return out;
}

class TagFilterMenuViewTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Comes before the view, which reads theme colours while it is built.
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    view = std::make_unique<TagFilterMenuView>([this](const TagFilterSelection &f) {
      changes.append(f);
      view->setFilter(f);  // the owner hands the changed filter back
    });
    view->setEntries(entries(3), 4);
    view->show();
  }

  template <typename T = QAbstractButton>
  T *find(const QString &key) {
    return view->findChild<T *>(key);
  }

  QList<TagFilterSelection> changes;
  std::unique_ptr<TagFilterMenuView> view;
};

TEST_F(TagFilterMenuViewTest, RowsToggleTagsAndNoTagByPointerAndKeyboard) {
  EXPECT_EQ(view->objectName(), "tags-filter-menu");
  EXPECT_EQ(view->width(), 220);
  ASSERT_TRUE(find("tag-filter-t1"));
  EXPECT_FALSE(find("tag-filter-any")) << "no Match row below two choices";
  EXPECT_FALSE(find<QLineEdit>("tag-filter-find")->isVisible());

  QTest::mouseClick(find("tag-filter-t1"), Qt::LeftButton);
  ASSERT_EQ(changes.size(), 1);
  // The set holds the id, not the shown name "Work".
  EXPECT_EQ(changes.last().tags, QSet<QString>{"t1"});
  EXPECT_TRUE(find("tag-filter-t1")->isChecked());

  find("tag-filter-none")->setFocus();
  QTest::keyClick(find("tag-filter-none"), Qt::Key_Return);
  ASSERT_EQ(changes.size(), 2);
  EXPECT_TRUE(changes.last().untagged);
  ASSERT_TRUE(find("tag-filter-all")) << "one tag plus No tag shows Match";
  EXPECT_TRUE(find("tag-filter-any")->isChecked());
  QTest::mouseClick(find("tag-filter-all"), Qt::LeftButton);
  EXPECT_TRUE(changes.last().matchAll);
  // Changing the match mode must leave the chosen tags alone.
  EXPECT_EQ(changes.last().tags, QSet<QString>{"t1"});
}

TEST_F(TagFilterMenuViewTest, SearchFieldFromNineEntriesAndEmptyHint) {
  // Eight and nine entries stand on either side of the limit at which the search field appears.
  view->setEntries(entries(8), 0);
  EXPECT_FALSE(find<QLineEdit>("tag-filter-find")->isVisible());
  view->setEntries(entries(9), 0);
  auto *search = find<QLineEdit>("tag-filter-find");
  ASSERT_TRUE(search->isVisible());
  EXPECT_EQ(search->placeholderText(), "Find a tag");
  // The spaces and capitals show that the search ignores both around and in the text: "Read" and
  // "Recipes" match. Each key rebuilds the menu, yet `search` stays valid because the field is
  // kept.
  QTest::keyClicks(search, " RE ");
  EXPECT_TRUE(find("tag-filter-t0"));
  EXPECT_TRUE(find("tag-filter-t2"));
  EXPECT_FALSE(find("tag-filter-t1")) << "Work is hidden";

  view->setEntries({}, 0);
  QStringList texts;
  for (QLabel *l : view->findChildren<QLabel *>())
    if (!l->isHidden()) texts.append(l->text());
  EXPECT_TRUE(texts.contains("No tags yet"));
  EXPECT_TRUE(texts.contains("Open a note and choose + Tag next to its date."));
  // Without tags even the "No tag" row is absent.
  EXPECT_FALSE(find("tag-filter-none"));
}

TEST_F(TagFilterMenuViewTest, ScreenshotArtefactInLightAndDark) {
  const QString dir = QStringLiteral(TUVO_ARTEFACT_DIR);
  QDir().mkpath(dir);
  for (const bool dark : {false, true}) {
    // The palette is installed before the menu is made, since the magnifier and the hint colours
    // are fixed at build time.
    installToolkitPalette(toToolkitTheme(dark ? ThemePalettes::riverbankDark() : ThemePalettes::riverbankLight()));
    auto *menu = new TagFilterMenuView({});
    // Ten entries bring up the search field and a list tall enough to scroll.
    menu->setEntries(entries(10), 3);
    menu->setFilter({{"t0", "t3"}, true, false});
    PopoverCard card(menu, QMargins(4, 4, 4, 4), 144);
    card.resize(card.sizeHint());
    card.show();
    // Only the saving is checked; the picture is not compared with another.
    EXPECT_TRUE(card.grab().save(dir + (dark ? "/tag-filter-dark.png" : "/tag-filter-light.png")));
  }
}

}  // namespace
}  // namespace tuvo
