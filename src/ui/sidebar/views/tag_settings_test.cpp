/*
 * Checks the settings list of tags from the plain ordering function up to drags and typed names.
 * The first test needs no widgets; the others build a TagSettings over a loaded store through
 * start() and compare what it shows with the store's order. Rebuilds after a store change or a
 * finished edit wait for the event loop, so the tests process events before they look at the rows
 * again, while openNewTag and startRename take effect at once.
 */
#include "ui/sidebar/views/tag_settings.h"

#include "model/records/tag_store.h"
#include "ui/sidebar/tag_settings_model.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "testing/model/record_store_fixture.h"
#include "testing/wait_for.h"

namespace tuvo {
namespace {

TEST(TagOrder, AMoveAmongShownTagsLeavesTheOthersInPlace) {
  const QStringList all = {"a", "b", "c", "d", "e"};
  struct Case {
    QStringList shown;
    int from, to;
    QStringList out;
  };
  // In the first case b, d and e hold slots 1, 3 and 4. Moving e to the front makes them e, b, d,
  // which go back into the same slots: a, e, c, b, d.
  const Case cases[] = {
      {{"b", "d", "e"}, 2, 0, {"a", "e", "c", "b", "d"}},  // to the top of the shown rows
      {{"b", "d", "e"}, 0, 2, {"a", "d", "c", "e", "b"}},
      {{"a", "b", "c", "d", "e"}, 4, 0, {"e", "a", "b", "c", "d"}},
      {{"b", "d"}, 0, 0, {"a", "b", "c", "d", "e"}},
      {{"b", "d"}, 5, 0, {"a", "b", "c", "d", "e"}},  // out of range: nothing moves
  };
  for (const Case &c : cases) EXPECT_EQ(tagOrderAfterMove(all, c.shown, c.from, c.to), c.out) << c.shown.join(',').toStdString();
  EXPECT_EQ(tagNoteCountText(0), "0 notes");
  EXPECT_EQ(tagNoteCountText(1), "1 note");
  EXPECT_EQ(tagNoteCountText(7), "7 notes");
}

class TagSettingsTest : public testing::RecordStoreFixture {
protected:
  std::unique_ptr<TagStore> store;
  QWidget window;
  QStringList listed;  // empty: every tag
  std::unique_ptr<TagSettings> settings;

  void SetUp() override {
    RecordStoreFixture::SetUp();
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    store = std::make_unique<TagStore>(*file, clock);
    (void)testing::waitFor(store->load());
  }
  void TearDown() override {
    // The widget refers to the store and is a child of window, so it is deleted here, ahead of
    // both and of the fixture's own cleanup.
    settings.reset();
    RecordStoreFixture::TearDown();
  }
  QStringList storeOrder() const {
    QStringList names;
    for (const Tag &t : store->tags()) names.append(t.name.v);
    return names;
  }
  // The name must exist, as the result of the lookup is used unchecked.
  QString idOf(const QString &name) const { return store->findByName(name)->id; }
  void start() {
    settings = std::make_unique<TagSettings>(
        *store,
        [this] {
          // listed is read at each rebuild and filters by name, which stands in for a list that
          // shows only part of the tags.
          QList<TagFilterEntry> out;
          for (const Tag &t : store->tags()) {
            if (listed.isEmpty() || listed.contains(t.name.v)) out.append({0, t});
          }
          return out;
        },
        TagSettings::ShowActions{}, &window);
    // Size and show give the rows real positions, which the drag test depends on.
    window.resize(500, 400);
    window.show();
    QApplication::setActiveWindow(&window);
    // A failed assertion here leaves start() only; the calling test goes on.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
};

TEST_F(TagSettingsTest, ReorderingAShownSubsetKeepsUnlistedTagsInPlace) {
  for (const char *name : {"work", "home", "ideas", "travel", "music"}) ASSERT_TRUE(store->createTag(QString(name)));
  listed = {"home", "travel", "music"};
  start();
  ASSERT_EQ(settings->shownIds().size(), 3);
  EXPECT_NE(settings->row(idOf("home")), nullptr);
  EXPECT_EQ(settings->row(idOf("work")), nullptr);
  EXPECT_EQ(settings->findChild<QLabel *>("settings-tag-count-" + idOf("home"))->text(), "0 notes");
  settings->moveRow(2, 0);  // music to the top of the shown rows
  // home, travel and music held slots 1, 3 and 4 and share them out anew; work and ideas stay at 0
  // and 2.
  EXPECT_EQ(storeOrder(), (QStringList{"work", "music", "ideas", "home", "travel"}));
  // The store has the new order already, but the rows follow only when the queued rebuild runs.
  QApplication::processEvents();
  EXPECT_EQ(settings->shownIds(), (QStringList{idOf("music"), idOf("home"), idOf("travel")})) << "rebuilt";
}

TEST_F(TagSettingsTest, DraggingARowByItsHandleMovesIt) {
  for (const char *name : {"a1", "b2", "c3"}) ASSERT_TRUE(store->createTag(QString(name)));
  start();
  QWidget *grip = settings->findChild<QWidget *>("settings-tag-grip-" + idOf("c3"));
  ASSERT_NE(grip, nullptr);
  QWidget *top = settings->row(idOf("a1"));
  // The target is 2 pixels below the top edge of the first row, above its middle, so the drop
  // index is 0. It is turned into the grip's coordinates because the mouse events take those.
  const QPoint above = grip->mapFrom(settings.get(), top->mapTo(settings.get(), QPoint(5, 2)));
  QTest::mousePress(grip, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseRelease(grip, Qt::LeftButton, {}, above);
  EXPECT_EQ(storeOrder(), (QStringList{"c3", "a1", "b2"}));
}

TEST_F(TagSettingsTest, NewTagRefusesAnExistingNameAndLongNames) {
  start();
  EXPECT_FALSE(settings->divider()->isVisibleTo(settings.get())) << "no tags, no divider";
  ASSERT_TRUE(store->createTag(QStringLiteral("Work")));
  // Lets the rebuild queued by createTag run before the button is pressed.
  QApplication::processEvents();
  settings->findChild<QPushButton *>("settings-new-tag")->click();
  EXPECT_TRUE(settings->divider()->isVisibleTo(settings.get()));
  // The click rebuilt the rows directly, so the field exists without another turn of the event
  // loop.
  TagNameField *field = settings->newTagField();
  ASSERT_NE(field, nullptr);
  // Refused although only Work exists: case and outer spaces do not make a name different.
  QTest::keyClicks(field->field(), " work ");
  QTest::keyClick(field->field(), Qt::Key_Return);
  EXPECT_TRUE(field->refused());
  EXPECT_TRUE(field->refusal()->isVisibleTo(field));
  EXPECT_EQ(field->refusal()->text(), "Choose another name");
  EXPECT_EQ(field->refusal()->objectName(), "tag-name-refused");
  EXPECT_EQ(field->field()->text(), " work ") << "the typed text stays";
  EXPECT_EQ(store->tags().size(), 1);
  // Backspace counts as a user's edit, so it clears the refusal even though the name left over
  // would be refused again.
  QTest::keyClick(field->field(), Qt::Key_Backspace);
  EXPECT_FALSE(field->refused()) << "the next edit clears the refusal";

  field->field()->clear();
  QTest::keyClicks(field->field(), QString(40, QLatin1Char('x')));
  EXPECT_EQ(field->field()->text().size(), 32) << "the 33rd character is refused";
  QTest::keyClick(field->field(), Qt::Key_Return);
  // The store has the tag since Enter; the row closes with the rebuild one turn later.
  QApplication::processEvents();
  EXPECT_EQ(storeOrder(), (QStringList{"Work", QString(32, QLatin1Char('x'))}));
  EXPECT_EQ(settings->newTagField(), nullptr) << "an accepted name closes the row";
}

TEST_F(TagSettingsTest, EscapeEndsARenameWithoutAChange) {
  ASSERT_TRUE(store->createTag(QStringLiteral("Work")));
  ASSERT_TRUE(store->createTag(QStringLiteral("Home")));
  start();
  const QString work = idOf("Work");
  settings->startRename(work);
  TagNameField *field = settings->renameField();
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->field()->text(), "Work");
  EXPECT_EQ(field->field()->selectedText(), "Work") << "all selected at first";
  // The typing replaces the selected text, so the field now holds the name of the other tag.
  QTest::keyClicks(field->field(), "Home");
  QTest::keyClick(field->field(), Qt::Key_Return);
  EXPECT_TRUE(field->refused()) << "a refused rename keeps the field";
  QTest::keyClick(field->field(), Qt::Key_Escape);
  // Escape clears the renaming id at once, but the field goes only with the deferred rebuild.
  QApplication::processEvents();
  EXPECT_TRUE(settings->renamingId().isEmpty());
  EXPECT_EQ(settings->renameField(), nullptr);
  EXPECT_EQ(settings->findChild<QLabel *>("settings-tag-name-" + work)->text(), "Work");
  EXPECT_EQ(storeOrder(), (QStringList{"Work", "Home"}));

  // The second round uses a free name: the tag keeps its id and its place in the order, and only
  // its name changes.
  settings->startRename(work);
  QTest::keyClicks(settings->renameField()->field(), "Office");
  QTest::keyClick(settings->renameField()->field(), Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(storeOrder(), (QStringList{"Office", "Home"}));
  EXPECT_EQ(settings->findChild<QLabel *>("settings-tag-name-" + work)->text(), "Office");
}

}  // namespace
}  // namespace tuvo
