/*
 * Drives the View button's popover with clicks, key presses and mouse buttons, and checks the
 * outcome through recorded callbacks and the button's accessors. In the first fixture SetUp fills
 * the inputs, a test may alter them, place() hands a copy to a new button, open() shows the
 * popover and row() finds rows by object name. The second fixture puts the Tags submenu over a
 * loaded TagStore, so that a rename meets the store's own check.
 */
#include "ui/home/views/view_menu_button.h"

#include "ui/home/views/notes_filter_chip.h"
#include "ui/home/views/notes_filter_menu.h"
#include "kit/views/tag_filter_menu_view.h"
#include "ui/home/views/view_menu_slot.h"
#include "model/records/tag_store.h"
#include "testing/model/record_store_fixture.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// A window with the View button at a chosen place, and inputs that record each callback.
class ViewMenuButtonTest : public ::testing::Test {
protected:
  // Parent of the button or slot under test, which is deleted with it; `button` is a plain pointer
  // into this tree.
  QWidget window;
  ViewMenuButton *button = nullptr;
  // One entry per callback, as "kind:value". For media and tags the value is the size of the set,
  // so "media:3" means three kinds. Comparing the whole list also catches a call too many.
  QStringList calls;
  // The button gets a copy, so a change made here after place() has no effect until it is passed
  // to setInputs again. The callbacks only record: a choice made in the menu is not written back
  // here.
  ViewMenuInputs in;

  void SetUp() override {
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    in.today = QDate(2027, 3, 4);
    in.onShow = [this](NotesShow s) { calls.append(u"show:"_s + notesShowName(s)); };
    in.onWhen = [this](NotesWhen w) { calls.append(u"when:"_s + notesWhenName(w)); };
    in.onMedia = [this](const QSet<NoteMedia> &m) { calls.append(u"media:"_s + QString::number(m.size())); };
    in.onTags = [this](const TagFilterSelection &t) { calls.append(u"tags:"_s + QString::number(t.tags.size())); };
    in.grouping = NotesGrouping::byDate;
    in.onGrouping = [this](NotesGrouping g) { calls.append(u"group:"_s + notesGroupingName(g)); };
    in.offerHidden = true;
    // The first name holds both markup and an ampersand, which a rich-text label or a mnemonic
    // would swallow. The second tag has no colour.
    in.tagEntries = {{u"t1"_s, u"<i>&x</i>"_s, 2, TagColour::teal}, {u"t2"_s, u"Work"_s, 1, std::nullopt}};
  }

  void place(QSize size, QPoint at) {
    window.resize(size);
    button = new ViewMenuButton(&window);
    button->setInputs(in);
    button->move(at);
    window.show();
    QApplication::processEvents();
  }
  // A fatal assertion here returns from open() only; the calling test goes on after it.
  void open() {
    button->click();
    QApplication::processEvents();  // the height is fitted after the first frame
    ASSERT_TRUE(button->isOpen());
  }
  // Searches the main panel alone: the menu's rows, or those of a submenu in its place. A submenu
  // beside the menu must be searched through submenuPanel(). Rows are looked up afresh each time
  // because the panels are rebuilt.
  QAbstractButton *row(const QString &key) const {
    QWidget *panel = button->menuPanel();
    return panel ? panel->findChild<QAbstractButton *>(key) : nullptr;
  }
};

TEST_F(ViewMenuButtonTest, AMenuWithLittleRoomIsStill160TallAndScrolls) {
  // The button's top at 250 in a window 300 tall leaves less than 50 px beneath it, far short of
  // the minimum height.
  place({500, 300}, {440, 250});
  open();
  // 160 px, then cut across the middle of the row there, so that the menu shows it scrolls.
  EXPECT_LE(button->maxHeight(), kViewMenuMinHeight);
  // The cut may take less than 32 px off the minimum: with 160, a height over 128 and up to 160
  // passes.
  EXPECT_GT(button->maxHeight(), kViewMenuMinHeight - 32);
  NotesFilterMenu *menu = button->filterMenu();
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->scroll()->height(), int(button->maxHeight()));
  // Content taller than the scroll area proves that there is something to scroll to.
  EXPECT_GT(menu->column()->height(), menu->scroll()->height());
  EXPECT_TRUE(button->isSelected());
}

TEST_F(ViewMenuButtonTest, ChoosingTheCurrentShowClosesWithoutCallingAndAnotherCalls) {
  place({900, 700}, {840, 10});
  open();
  QTest::mouseClick(row(u"notes-filter-all"_s), Qt::LeftButton);
  EXPECT_FALSE(button->isOpen());
  EXPECT_TRUE(calls.isEmpty());
  // Choosing closed the popover, so it is opened again before the next choice.
  open();
  QTest::mouseClick(row(u"notes-filter-archive"_s), Qt::LeftButton);
  EXPECT_FALSE(button->isOpen());
  EXPECT_EQ(calls, QStringList{u"show:archive"_s});
  // The stored grouping chosen again writes nothing.
  open();
  // SetUp stored byDate, so this is the current grouping; a "group:" entry would make the list
  // below two long.
  QTest::mouseClick(row(u"notes-grouping-byDate"_s), Qt::LeftButton);
  EXPECT_EQ(calls, QStringList{u"show:archive"_s});
}

TEST_F(ViewMenuButtonTest, ArrowKeysMoveThroughTheRowsAndEnterChooses) {
  place({900, 700}, {840, 10});
  open();
  QWidget *panel = button->menuPanel();
  // The first key goes to the panel itself, later ones to the row that has taken the focus. Three
  // presses of Down go from the "all" row past one other to "archive".
  QTest::keyClick(panel, Qt::Key_Down);
  QWidget *first = QApplication::focusWidget();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->objectName(), u"notes-filter-all"_s);
  QTest::keyClick(first, Qt::Key_Down);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  ASSERT_TRUE(QApplication::focusWidget());
  EXPECT_EQ(QApplication::focusWidget()->objectName(), u"notes-filter-archive"_s);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(calls, QStringList{u"show:archive"_s});
  EXPECT_FALSE(button->isOpen());
}

TEST_F(ViewMenuButtonTest, MediaNeverBecomesEmptyAndTheMenuStaysOpen) {
  // With voice as the only kind on, switching it off would leave an empty set, so the click must
  // report nothing.
  in.media = QSet<NoteMedia>{NoteMedia::voice};
  place({900, 700}, {840, 10});
  open();
  QTest::mouseClick(row(u"media-filter-voice"_s), Qt::LeftButton);
  EXPECT_TRUE(calls.isEmpty());
  EXPECT_TRUE(button->isOpen());
  QTest::mouseClick(row(u"media-filter-all"_s), Qt::LeftButton);
  EXPECT_EQ(calls, QStringList{u"media:3"_s});
  EXPECT_TRUE(button->isOpen());
}

TEST_F(ViewMenuButtonTest, InANarrowWindowTheSubmenuReplacesTheMenuAndTheMouseStepsBackAndForth) {
  // At 320 px wide there is no room for the menu and a submenu side by side.
  place({320, 600}, {260, 10});
  open();
  QTest::mouseClick(row(u"notes-filter-when"_s), Qt::LeftButton);
  ASSERT_TRUE(button->submenuReplacesMenu());
  // filterMenu() is null while a submenu takes the menu's place; the rest of the test uses this to
  // tell which panel shows.
  EXPECT_FALSE(button->filterMenu());
  ASSERT_TRUE(button->menuPanel()->findChild<QWidget *>(u"notes-when-menu"_s));
  auto *back = row(u"notes-view-back"_s);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->text(), u"When"_s);
  QTest::mouseClick(back, Qt::LeftButton);
  ASSERT_TRUE(button->filterMenu());

  // The submenu is entered a second time, so that the mouse's back button has a step to undo and
  // the forward button one to repeat.
  QTest::mouseClick(row(u"notes-filter-when"_s), Qt::LeftButton);
  ASSERT_FALSE(button->filterMenu());
  QTest::mousePress(button->menuPanel(), Qt::BackButton);
  ASSERT_TRUE(button->filterMenu());
  QTest::mousePress(button->menuPanel(), Qt::ForwardButton);
  EXPECT_FALSE(button->filterMenu());
  EXPECT_TRUE(button->menuPanel()->findChild<QWidget *>(u"notes-when-menu"_s));
  EXPECT_TRUE(button->isOpen());
  // row() finds this entry because the submenu is now the main panel. Choosing a period closes the
  // whole popover, unlike a choice of media or tags.
  QTest::mouseClick(row(u"notes-filter-when-lastWeek"_s), Qt::LeftButton);
  EXPECT_EQ(calls, QStringList{u"when:lastWeek"_s});
  EXPECT_FALSE(button->isOpen());
}

TEST_F(ViewMenuButtonTest, AWideWindowShowsTheSubmenuBesideAndItsRowClosesIt) {
  place({1200, 700}, {500, 10});
  open();
  QTest::mouseClick(row(u"notes-filter-tags"_s), Qt::LeftButton);
  EXPECT_FALSE(button->submenuReplacesMenu());
  ASSERT_TRUE(button->submenuPanel());
  auto *workRow = button->submenuPanel()->findChild<QAbstractButton *>(u"tag-filter-t2"_s);
  ASSERT_TRUE(workRow);
  QTest::mouseClick(workRow, Qt::LeftButton);
  // The entry counts the tags selected after the click: none before, one now.
  EXPECT_EQ(calls, QStringList{u"tags:1"_s});
  EXPECT_TRUE(button->isOpen());
  // The row that opened the submenu also closes it, while the menu stays.
  QTest::mouseClick(row(u"notes-filter-tags"_s), Qt::LeftButton);
  EXPECT_FALSE(button->navigation().open());
}

TEST_F(ViewMenuButtonTest, TagNamesShowLiterallyInTheMenuAndTheChip) {
  in.show = NotesShow::archive;
  in.media = QSet<NoteMedia>{NoteMedia::voice, NoteMedia::image};
  in.tagFilter = {{u"t1"_s}, false, false};
  in.onClear = [this] { calls.append(u"clear"_s); };
  window.resize(900, 700);
  // The slot makes its own button, so place() is not used here and `button` is pointed at the
  // slot's.
  auto *slot = new ViewMenuSlot(&window);
  slot->setInputs(in);
  window.show();
  ActiveFiltersChip *chip = slot->chip();
  ASSERT_TRUE(chip);
  // The kinds come in a fixed order, although a QSet has none of its own. The parts are joined by
  // a middle dot, kinds by a comma.
  EXPECT_EQ(chip->text(), u"Archive · Voice notes, Images · <i>&x</i>"_s);
  EXPECT_EQ(chip->accessibleName(), u"Archive · Voice notes, Images · <i>&x</i>, back to All notes"_s);
  button = slot->button();
  open();
  auto *tags = qobject_cast<MenuRowFrame *>(row(u"notes-filter-tags"_s));
  ASSERT_TRUE(tags);
  EXPECT_EQ(tags->look().trailing, u"<i>&x</i>"_s);
  EXPECT_TRUE(tags->look().trailingDotShown);
  button->closePopover();
  QTest::mouseClick(chip, Qt::LeftButton);
  EXPECT_EQ(calls, QStringList{u"clear"_s});
  // All three media kinds and nothing else: no chip.
  in = ViewMenuInputs{};
  slot->setInputs(in);
  // The slot clears its pointer at once, so this holds before the old chip is really deleted.
  EXPECT_FALSE(slot->chip());
}

// The Tags submenu over a real tag store: the actions button on hover and renaming in place.
class ViewMenuTagRowsTest : public testing::RecordStoreFixture {
protected:
  // Declared before the window, so it is destroyed after it: the widgets are given a plain pointer
  // to this store.
  std::unique_ptr<TagStore> store;
  QWidget window;

  // The base SetUp must run first, as the store is built on the inherited file and clock.
  void SetUp() override {
    RecordStoreFixture::SetUp();
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    store = std::make_unique<TagStore>(*file, clock);
    (void)testing::waitFor(store->load());
  }
};

TEST_F(ViewMenuTagRowsTest, HoverOffersTheActionsAndARenameIsCheckedByTheStore) {
  const auto work = store->createTag(u"Work"_s);
  const auto home = store->createTag(u"Home"_s);
  ASSERT_TRUE(work && home);
  ViewMenuInputs in;
  // The store makes the ids, so the object names below are put together from them.
  in.tagEntries = {{work->id, u"Work"_s, 1, TagColour::teal}, {home->id, u"Home"_s, 0, std::nullopt}};
  in.tagStore = store.get();
  window.resize(1200, 700);
  auto *button = new ViewMenuButton(&window);
  button->setInputs(in);
  button->move(500, 10);
  window.show();
  button->click();
  QApplication::processEvents();
  QTest::mouseClick(button->menuPanel()->findChild<QAbstractButton *>(u"notes-filter-tags"_s), Qt::LeftButton);
  QWidget *submenu = button->submenuPanel();
  ASSERT_TRUE(submenu);
  // Saves a picture of the open submenu for people to look at; nothing is asserted on it, and it
  // is skipped when the folder can't be made.
  if (const QString dir = QStringLiteral(TUVO_ARTEFACT_DIR); QDir().mkpath(dir)) {
    window.grab().save(dir + u"/view_menu_tags.png"_s);
  }
  EXPECT_FALSE(submenu->findChild<QWidget *>(u"tag-filter-more-none"_s));
  auto *workRow = submenu->findChild<QAbstractButton *>(u"tag-filter-"_s + work->id);
  ASSERT_TRUE(workRow);
  auto *more = workRow->findChild<QAbstractButton *>(u"tag-filter-more-"_s + work->id);
  ASSERT_TRUE(more);
  EXPECT_FALSE(more->isVisible());
  // The enter event is sent by hand, so the test doesn't depend on where the real pointer is.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(workRow, &enter);
  EXPECT_TRUE(more->isVisible());
  EXPECT_FALSE(submenu->findChild<QAbstractButton *>(u"tag-filter-none"_s)->findChild<QAbstractButton *>());

  auto *tags = submenu->findChild<TagFilterMenuView *>();
  ASSERT_TRUE(tags);
  tags->setRenaming(work->id, true);
  auto *field = submenu->findChild<QLineEdit *>(u"tag-name-field"_s);
  ASSERT_TRUE(field);
  // Differs from "Home" only in case, so the store must compare names without regard to case. The
  // refused rename leaves the field open for another try.
  field->setText(u"home"_s);  // taken by another tag
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(tags->renamingTagId(), work->id);
  field->setText(u"Office"_s);
  QTest::keyClick(field, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_TRUE(tags->renamingTagId().isEmpty());
  // The lookup ignores case too, and the unchanged id shows that the tag was renamed, not
  // replaced.
  EXPECT_EQ(store->findByName(u"office"_s)->id, work->id);
}

}  // namespace
}  // namespace tuvo
