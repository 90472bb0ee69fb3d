/*
 * Drives the tag picker against a real TagStore loaded from the fixture, then checks both the
 * widgets and the store. The first two tests send key events to the search field of TagPickerList;
 * the third calls TagPickerPaletteBody directly and reads back the rows it draws. The tests make
 * their tags before building a picker and share one scope, which reads the store afresh whenever
 * its entries are asked for.
 */
#include "ui/sidebar/views/tag_picker_list.h"
#include "ui/sidebar/views/tag_picker_palette.h"

#include "model/records/tag_store.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "testing/model/record_store_fixture.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

class TagPickerListTest : public testing::RecordStoreFixture {
protected:
  std::unique_ptr<TagStore> store;
  QStringList notes{u"a"_s, u"b"_s};

  void SetUp() override {
    RecordStoreFixture::SetUp();
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    store = std::make_unique<TagStore>(*file, clock);
    (void)testing::waitFor(store->load());
  }

  TagPickerScope scope() {
    TagPickerScope s;
    s.store = store.get();
    // The list is built from the store at each call, with a count of 0 for each tag, so a tag made
    // while a picker is open turns up without a new scope.
    s.tagEntries = [this] {
      QList<TagFilterEntry> out;
      for (const Tag &t : store->tags()) out.append({0, t});
      return out;
    };
    return s;
  }

  QString make(const QString &name) {
    const auto t = store->createTag(name);
    return t ? t->id : QString();
  }
};

TEST_F(TagPickerListTest, KeysDriveTheControllerAndRowsShowTheStates) {
  const QString odd = make(u"<i>&x</i>"_s);
  const QString work = make(u"Work"_s);
  // Only note a gets Work, so over notes a and b the tag starts out on some of them.
  ASSERT_TRUE(store->setNoteTags(u"a"_s, {work}));
  bool closed = false;
  TagPickerList list(scope(), notes, [&] { closed = true; });
  list.show();
  auto *oddRow = list.findChild<QAbstractButton *>(u"tag-row-"_s + odd);
  ASSERT_TRUE(oddRow);
  EXPECT_EQ(oddRow->text(), u"<i>&x</i>"_s);  // drawn as text, never as markup
  ASSERT_TRUE(list.findChild<QAbstractButton *>(u"tag-row-"_s + work));

  QTest::keyClick(list.field(), Qt::Key_Down);
  EXPECT_EQ(list.controller().highlightIndex(), 1);
  // There are two rows, 0 and 1: the second Down stays on 1, as the highlight stops at the end and
  // does not wrap.
  QTest::keyClick(list.field(), Qt::Key_Down);
  EXPECT_EQ(list.controller().highlightIndex(), 1);
  QTest::keyClick(list.field(), Qt::Key_Return);  // Work: on some notes, room left: goes on all
  EXPECT_EQ(list.controller().stateOf(work), TagPickState::all);

  QTest::keyClicks(list.field(), u"<b>new</b>"_s);
  auto *create = list.findChild<QAbstractButton *>(u"tag-create"_s);
  ASSERT_TRUE(create);
  EXPECT_EQ(create->text(), u"Create “<b>new</b>”"_s);
  // Enter creates the tag and empties the search, so the full list returns and the new tag has a
  // row of its own.
  QTest::keyClick(list.field(), Qt::Key_Return);
  EXPECT_TRUE(list.field()->text().isEmpty());
  ASSERT_EQ(store->tags().size(), 3);
  EXPECT_EQ(store->tags().last().name.v, u"<b>new</b>"_s);
  EXPECT_TRUE(list.findChild<QAbstractButton *>(u"tag-row-"_s + store->tags().last().id));

  // Of the 40 characters typed the field keeps 32.
  QTest::keyClicks(list.field(), QString(40, u'y'));
  EXPECT_EQ(list.field()->text().size(), 32);

  QTest::keyClick(list.field(), Qt::Key_Escape);
  EXPECT_TRUE(closed);
}

TEST_F(TagPickerListTest, ProblemShowsUnderTheListAsText) {
  QStringList full;
  // Twenty tags fill the note, so Enter on a new name brings up the limit's message.
  for (int i = 0; i < 20; ++i) full.append(make(u"t"_s + QString::number(i)));
  ASSERT_TRUE(store->setNoteTags(u"a"_s, full));
  TagPickerList list(scope(), {u"a"_s}, {});
  list.show();
  QTest::keyClicks(list.field(), u"fresh"_s);
  QTest::keyClick(list.field(), Qt::Key_Return);
  auto *problem = list.findChild<QLabel *>(u"tag-picker-problem"_s);
  ASSERT_TRUE(problem);
  EXPECT_TRUE(problem->isVisible());
  EXPECT_EQ(problem->text(), u"A note takes at most 20 tags."_s);
  EXPECT_EQ(problem->textFormat(), Qt::PlainText);
}

TEST_F(TagPickerListTest, PaletteRowsTickAndNeverDash) {
  const QString work = make(u"Work"_s);
  const QString home = make(u"Home"_s);
  ASSERT_TRUE(store->setNoteTags(u"a"_s, {work}));
  TagPickerPaletteBody body(scope(), u"a"_s);
  // Declared after body and so destroyed before it: the built widgets, whose connections call into
  // body, go first.
  QWidget parent;
  QWidget *built = body.createBody(&parent);
  ASSERT_TRUE(built);
  QList<TagPickerRow> rows = paletteTagRows(body.controller());
  ASSERT_EQ(rows.size(), 2);
  EXPECT_TRUE(rows[0].ticked);
  EXPECT_FALSE(rows[1].ticked);
  // The highlight goes from Work in row 0 to Home in row 1, which the next call ticks.
  body.moveHighlight(1);
  body.chooseHighlighted();
  EXPECT_EQ(body.controller().stateOf(home), TagPickState::all);
  body.setText(u"new one"_s);
  rows = paletteTagRows(body.controller());
  ASSERT_EQ(rows.size(), 1);
  EXPECT_TRUE(rows[0].isCreate());
  EXPECT_EQ(rows[0].key(), u"tag-create"_s);
  body.chooseHighlighted();
  EXPECT_EQ(store->tags().size(), 3);
  auto *rowsView = built->findChild<TagPickerRows *>(u"tag-picker-body"_s);
  ASSERT_TRUE(rowsView);
  // The search is empty again after the create, so the new tag stands third, behind Work and Home.
  EXPECT_EQ(rowsView->indexOfKey(u"tag-row-"_s + store->tags().last().id), 2);
}

}  // namespace
}  // namespace tuvo
