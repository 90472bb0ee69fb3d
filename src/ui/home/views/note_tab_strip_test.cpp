// The note tab strip, its tabs, the tab menu and the "more" list, with a fake measurer.
#include "testing/home/home_fixture.h"
#include "testing/kit/menu_probe.h"
#include "ui/home/note_tab_items.h"
#include "ui/home/views/animated_reveal.h"
#include "ui/home/views/note_tab_strip.h"
#include "kit/views/popover_card.h"
#include "kit/views/menu_view.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QAccessible>
#include <QVariantAnimation>
#include <QCoreApplication>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "testing/test_environment.h"

namespace tuvo {
namespace {

using namespace tuvo::testing;

// Every character 10 px wide.
double tenPxPerChar(const QString &text) { return 10.0 * double(text.size()); }

// The strip sees the workspace only through rebuild(), so a test changes the tabs first, rebuilds,
// and then looks up its views. Layout, size and click checks run on the strip itself; a few tests
// make a NoteTabView by hand or call the item functions directly.
class NoteTabStripTest : public HomeFixture {
protected:
  void SetUp() override {
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    window.resize(1000, 200);
    strip = new NoteTabStrip(&window);
    // Fixed measurers turn layouts into plain sums: a title of 7 characters measures 70 px, and
    // with the 58 px a tab adds around its title the tab is 128 px wide.
    strip->setMeasurers(tenPxPerChar, tenPxPerChar);
    window.show();
  }
  // Menus and lists that a test left open are found as descendants of the window and closed first,
  // before the base fixture takes down its own state.
  void TearDown() override {
    for (MenuView *m : window.findChildren<MenuView *>()) m->dismiss();
    for (MoreTabsList *l : window.findChildren<MoreTabsList *>()) l->close();
    HomeFixture::TearDown();
  }
  // The width is set before the inputs, so the tabs are chosen for the final width. A view looked
  // up before a rebuild should be looked up again after it.
  void rebuild(int width) {
    strip->setGeometry(0, 0, width, 40);
    strip->setInputs(noteTabStripInputs(*home, library, QStringLiteral("Ctrl + W")));
    // Nothing runs the event loop between the steps of a test, so widgets dropped with
    // deleteLater() would linger. This delivers their pending deletes, for all objects at once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Finds shown tabs only: a tab that went to the "more" list gives nullptr, just as an unknown id
  // does.
  NoteTabView *tabNamed(const QString &id) const {
    for (NoteTabView *t : strip->tabViews()) {
      if (t->inputs().item.id == id) return t;
    }
    return nullptr;
  }
  // The index counts the workspace's tabs, hidden ones included, and is not checked. Workspace ids
  // are numbers while item ids are strings, hence the conversion.
  QString tabIdOf(int index) { return QString::number(ws().tabs()[index].id); }

  QWidget window;
  // The window is this widget's parent and deletes it, so the pointer is never deleted here.
  NoteTabStrip *strip = nullptr;
};

TEST_F(NoteTabStripTest, MiddlePressClosesWithoutSelecting) {
  start();
  ws().openInNewTab("b");
  ws().openInNewTab("c");
  rebuild(1000);
  ASSERT_EQ(strip->tabViews().size(), 3);
  // Copied before the press, because closing a tab changes the workspace that the inputs describe.
  const QString active = *strip->inputs().activeTabId;
  NoteTabView *third = tabNamed(tabIdOf(2));
  ASSERT_TRUE(third);
  // Only a press is sent and no release follows, so the test also fixes that the tab closes on the
  // press itself.
  QTest::mousePress(third, Qt::MiddleButton, {}, QPoint(5, 20));
  EXPECT_EQ(tabs(), "a b");
  EXPECT_EQ(QString::number(ws().activeTab()->id), active) << "the closed tab was never selected";

  // A middle press on the close button closes that tab once.
  rebuild(1000);
  // Index 1 is now b, since c was closed above.
  NoteTabView *second = tabNamed(tabIdOf(1));
  ASSERT_TRUE(second);
  const QPoint onClose = second->closeButton()->geometry().center();
  // Qt hands a mouse press that a child ignores on to its parent, so a press here could reach the
  // tab as well as its button.
  QTest::mousePress(second->closeButton(), Qt::MiddleButton, {}, second->closeButton()->rect().center());
  EXPECT_EQ(tabs(), "a");
  (void)onClose;
}

TEST_F(NoteTabStripTest, TabSizesTooltipsAndMenus) {
  start();
  // Each view takes its inputs by value. Later changes to this object reach only the views made
  // after them, which is why one object can serve the whole test.
  NoteTabView::Inputs in;
  in.item = {QStringLiteral("7"), QString(), NoteTabGlyph::note, std::nullopt};
  in.onClose = [] {};
  // With no title and a shown width of 0, what remains is the fixed part of a tab, 58 px.
  NoteTabView empty(in, &window);
  EXPECT_EQ(empty.width(), 58);

  in.item.title = QStringLiteral("Sixteen chars xx");
  in.shownWidth = 160;
  NoteTabView whole(in, &window);
  // 160 px of title plus the fixed 58 px. The view uses the shown width it is given and does not
  // measure the title again.
  EXPECT_EQ(whole.width(), 218);
  EXPECT_TRUE(whole.toolTip().isEmpty());
  // The flag alone decides the tooltip: the title and the width stay the same, and only now does
  // the full title appear on hover.
  in.titleCut = true;
  NoteTabView cut(in, &window);
  EXPECT_EQ(cut.width(), 218);
  EXPECT_EQ(cut.toolTip(), in.item.title);

  // The close hint only on the tab given one (the strip gives it to the active tab).
  EXPECT_EQ(cut.closeButton()->toolTip(), "Close tab");
  EXPECT_EQ(cut.closeButton()->objectName(), "close-tab-7");
  EXPECT_EQ(cut.objectName(), "note-tab-7");
  in.closeHint = QStringLiteral("Ctrl+W");
  NoteTabView hinted(in, &window);
  EXPECT_EQ(hinted.closeButton()->toolTip(), "Close tab  Ctrl+W");

  // No pin toggle: two entries and no pin.
  QStringList ids;
  for (const MenuAction &a : NoteTabView::menuActions(in)) ids.append(a.id);
  EXPECT_EQ(ids, (QStringList{"close", "others"}));
  // The two inputs do different jobs: the toggle being set adds the entry, and the pinned flag
  // picks its wording.
  in.item.pinned = true;
  in.onTogglePin = [] {};
  const QList<MenuAction> pinned = NoteTabView::menuActions(in);
  ASSERT_EQ(pinned.size(), 3);
  EXPECT_EQ(pinned[0].label, "Unpin tab");
  // The pin entry comes first, so "Close tab" has moved from index 0 to 1 and carries the hint
  // with it.
  EXPECT_EQ(pinned[1].hint, QStringLiteral("Ctrl+W"));
}

TEST_F(NoteTabStripTest, StripGivesTheHintToTheActiveTabOnlyAndNoPinWithoutADay) {
  start();
  ws().openInNewTab("b");
  rebuild(1000);
  ASSERT_EQ(strip->tabViews().size(), 2);
  // openInNewTab() leaves the first tab active, so that one has the hint. The shortcut goes in as
  // "Ctrl + W" and comes out without its spaces.
  EXPECT_EQ(strip->tabViews()[0]->closeButton()->toolTip(), "Close tab  Ctrl+W");
  EXPECT_EQ(strip->tabViews()[1]->closeButton()->toolTip(), "Close tab");
  // An empty std::function tests false, and that is how a tab says it cannot be pinned.
  for (NoteTabView *t : strip->tabViews()) EXPECT_FALSE(t->inputs().onTogglePin);

  home->splitPane();
  rebuild(1000);
  EXPECT_EQ(strip->tabViews()[0]->closeButton()->toolTip(), "Close tab") << "no hint while the tab is split";
}

TEST_F(NoteTabStripTest, CloseOthersFromATabAndFromTheMoreList) {
  // Titles "Title a" etc. are 7 chars: tabs of 128 px.
  start();
  ws().openInNewTab("b");
  ws().openInNewTab("c");
  ws().openInNewTab("d");
  home->focusTab(tabIdOf(1));  // b is active
  rebuild(1000);
  // From an inactive tab's menu: that tab stays, the active one goes too.
  MenuView *menu = tabNamed(tabIdOf(2))->showTabMenu(window.mapToGlobal(QPoint(10, 10)));
  ASSERT_TRUE(menu);
  // These tabs have no pin entry, so index 0 is "Close tab" and index 1 is "Close other tabs".
  // With a pin entry in front, the same index would close a single tab.
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->entryRect(1).center());
  EXPECT_EQ(tabs(), "c");

  ws().openInNewTab("a");
  ws().openInNewTab("b");
  ws().openInNewTab("d");
  home->focusTab(tabIdOf(0));  // c
  // Room for two tabs and the "more" pill (7 chars: 70 + 34): 56 + 128 * 2 + 2 + 104.
  rebuild(56 + 256 + 2 + 104);
  ASSERT_TRUE(strip->moreButton());
  ASSERT_EQ(strip->layoutChoice().hidden.size(), 2);
  EXPECT_EQ(strip->moreButton()->accessibleName(), "2 more tabs");
  // Held in a QPointer because the list may be deleted once it has given its result.
  QPointer<MoreTabsList> list = strip->openMoreList();
  ASSERT_TRUE(list);
  auto *others = list->findChild<QToolButton *>("more-tab-close-others");
  ASSERT_TRUE(others && others->isEnabled());
  others->click();
  EXPECT_EQ(tabs(), "c") << "the more list keeps the active tab";
}

TEST_F(NoteTabStripTest, MoreListOpensAndClosesHiddenTabs) {
  // Qt reads an ampersand as a shortcut mark in some widget texts. The title has one so that the
  // row is seen to keep it, neither dropped nor doubled.
  library.notes["b"].title = "Fish & chips";
  start();
  ws().openInNewTab("b");
  ws().openInNewTab("c");
  // The sum is 288 px. The active tab takes 128 of them; "Fish & chips" has 12 characters and
  // would need a tab of 178.
  rebuild(56 + 128 + 34 + 70);  // only the active tab fits
  ASSERT_EQ(strip->tabViews().size(), 1);
  ASSERT_EQ(strip->layoutChoice().hidden.size(), 2);
  QPointer<MoreTabsList> list = strip->openMoreList();
  ASSERT_TRUE(list);
  QWidget *row = list->findChild<QWidget *>("more-tab-" + tabIdOf(1));
  ASSERT_TRUE(row);
  QStringList texts;
  for (QLabel *l : row->findChildren<QLabel *>()) texts.append(l->text());
  EXPECT_TRUE(texts.contains("Fish & chips")) << texts.join('|').toStdString();

  // The row's close button closes that tab and selects nothing.
  const QString activeBefore = QString::number(ws().activeTab()->id);
  auto *close = list->findChild<QToolButton *>("close-more-tab-" + tabIdOf(2));
  ASSERT_TRUE(close);
  QTest::mouseClick(close, Qt::LeftButton);
  EXPECT_EQ(tabs(), "a b");
  EXPECT_EQ(QString::number(ws().activeTab()->id), activeBefore);

  // A tap on the row selects its tab.
  rebuild(56 + 128 + 34 + 70);
  // A list stands for one choice, so the second step opens a new one. It is built after the
  // rebuild and holds b, as c is closed.
  list = strip->openMoreList();
  ASSERT_TRUE(list);
  row = list->findChild<QWidget *>("more-tab-" + tabIdOf(1));
  ASSERT_TRUE(row);
  QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(home->activeNoteId(), "b");
}

// Two of the four open tabs have nothing behind them: b is removed after its tab was opened, and
// the folder "gone" was never in the library. Both must drop out where the items are made, before
// any layout.
TEST_F(NoteTabStripTest, TabsOfGoneNotesAndFoldersAreAbsent) {
  library.folders = {"f"};
  start();
  ws().openInNewTab("b");
  ws().openFolderInNewTab("f");
  ws().openFolderInNewTab("gone");
  library.remove("b");
  const QList<NoteTabItem> items = noteTabItems(*home, library);
  QStringList titles;
  for (const NoteTabItem &i : items) titles.append(i.title);
  EXPECT_EQ(titles, (QStringList{"Title a", "Folder f"}));
  // The folder has index 1 because the tab of b, which stood between the two, is left out.
  EXPECT_EQ(items[1].glyph, NoteTabGlyph::folder);
}

TEST_F(NoteTabStripTest, PathLinkSplitsOnlyWithControl) {
  start();
  // Without the flag the note replaces the one in the only pane; with it, below, the note gets a
  // second pane, which becomes the active one.
  openNotePathLink(*home, "c", false);
  EXPECT_EQ(ws().activePanes().size(), 1);
  EXPECT_EQ(home->activeNoteId(), "c");
  openNotePathLink(*home, "d", true);
  EXPECT_EQ(ws().activePanes().size(), 2);
  EXPECT_EQ(home->activeNoteId(), "d");
}

TEST_F(NoteTabStripTest, TabsOfferSelectPinAndCloseToAssistiveTechnology) {
  start();
  // The lambdas below hold these counters by reference. The views are declared later and so are
  // destroyed before them.
  int selected = 0, closed = 0, toggled = 0;
  NoteTabView::Inputs in;
  in.item = {QStringLiteral("7"), QStringLiteral("Groceries & more"), NoteTabGlyph::note, std::nullopt};
  in.shownWidth = 100;
  in.onSelect = [&] { ++selected; };
  in.onClose = [&] { ++closed; };
  NoteTabView plain(in, &window);
  QAccessibleInterface *face = QAccessible::queryAccessibleInterface(&plain);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->role(), QAccessible::Button);
  EXPECT_EQ(face->text(QAccessible::Name), in.item.title);
  EXPECT_FALSE(face->state().selected);
  QAccessibleActionInterface *actions = face->actionInterface();
  ASSERT_NE(actions, nullptr);
  // Without a pin toggle: press and close only.
  EXPECT_EQ(actions->actionNames(), (QStringList{QAccessibleActionInterface::pressAction(), "Close tab"}));
  // Actions are run by name, and the press action stands for selecting the tab.
  actions->doAction(QAccessibleActionInterface::pressAction());
  actions->doAction(QStringLiteral("Close tab"));
  // No toggle is set, so this name is not on offer. It must do nothing: calling an empty
  // std::function would throw, and the counts below show that it did not fall through to another
  // action.
  actions->doAction(QStringLiteral("Pin tab"));
  EXPECT_EQ(selected, 1);
  EXPECT_EQ(closed, 1);

  // An active, pinned tab: selected, with "Unpin tab".
  in.active = true;
  in.item.pinned = true;
  in.onTogglePin = [&] { ++toggled; };
  // A second view is needed because the first keeps the inputs it was made with.
  NoteTabView pinned(in, &window);
  QAccessibleInterface *pinnedFace = QAccessible::queryAccessibleInterface(&pinned);
  ASSERT_NE(pinnedFace, nullptr);
  EXPECT_TRUE(pinnedFace->state().selected);
  EXPECT_EQ(pinnedFace->actionInterface()->actionNames(),
            (QStringList{QAccessibleActionInterface::pressAction(), "Unpin tab", "Close tab"}));
  pinnedFace->actionInterface()->doAction(QStringLiteral("Unpin tab"));
  EXPECT_EQ(toggled, 1);
  in.item.pinned = false;
  // The list of actions comes from the inputs alone, so no third view is made for the unpinned
  // wording.
  EXPECT_TRUE(NoteTabView::accessibleActions(in).contains(QStringLiteral("Pin tab")));
}

class AnimatedRevealTest : public ::testing::Test {
protected:
  void SetUp() override {
    // TearDown turns animations off again, so the tests that run after this one see reveals finish
    // at once.
    setAnimationsDisabled(false);
    window.resize(400, 200);
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    child = new QWidget;
    child->setFixedHeight(40);
    reveal = new AnimatedReveal(child, false, &window);
    column->addWidget(reveal);
    // The stretch takes the spare height of the window. Without it the layout could give that
    // height to the reveal, whose own height is under test.
    column->addStretch();
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
  }
  void TearDown() override { setAnimationsDisabled(true); }
  // Moves the running animation to a time of its run, whatever the clock says.
  void at(int ms) { reveal->animation()->setCurrentTime(ms); }

  QWidget window;
  QWidget *child = nullptr;
  AnimatedReveal *reveal = nullptr;
};

// Checks one run through three turns: opening to the middle, closing from there, and opening again
// from zero. Times are set by hand through at(), so the test does not wait for real ones.
TEST_F(AnimatedRevealTest, OpensClosesAndTurnsRoundFromWhereItIs) {
  // Closed: nothing shown, no room taken.
  EXPECT_FALSE(reveal->isVisible());
  EXPECT_EQ(reveal->sizeHint().height(), 0);

  reveal->setRevealed(true);
  EXPECT_TRUE(reveal->isVisible());
  EXPECT_TRUE(reveal->running());
  at(60);
  // Linear progress: 60 of 120 ms gives 0.5. The eased value is shownFraction(), which sets the
  // visible height.
  const double midway = reveal->value();
  EXPECT_NEAR(midway, 0.5, 0.05) << "opening takes 120 ms";
  // Eased: more of the height shows than the time that passed.
  EXPECT_GT(reveal->shownFraction(), midway);
  EXPECT_LT(reveal->sizeHint().height(), 40);

  // Closing midway turns round from there, without a jump, at the closing speed: half of
  // 160 ms brings it down.
  reveal->setRevealed(false);
  EXPECT_NEAR(reveal->value(), midway, 0.01);
  // The time follows the way left to go: a whole close takes 160 ms, so from 0.5 it takes 80.
  EXPECT_EQ(reveal->animation()->duration(), 80);
  at(40);
  EXPECT_TRUE(reveal->running());
  // Half of those 80 ms covers half of the remaining 0.5, so the value falls by 0.25 to about
  // 0.25.
  EXPECT_NEAR(reveal->value(), midway - 0.25, 0.01);
  at(80);
  EXPECT_FALSE(reveal->running());
  EXPECT_EQ(reveal->value(), 0);
  EXPECT_FALSE(reveal->isVisible());

  reveal->setRevealed(true);
  EXPECT_TRUE(reveal->isVisible()) << "opening shows it at once";
  // From 0 the whole way is ahead again, so the full 120 ms apply and nothing is left over from
  // the shortened close.
  EXPECT_EQ(reveal->animation()->duration(), 120);
  at(120);
  EXPECT_FALSE(reveal->running());
  EXPECT_EQ(reveal->value(), 1);
  // Layout requests are posted events. Until they are delivered, the reveal's real height can lag
  // behind its size hint.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(reveal->height(), 40);
  EXPECT_EQ(child->geometry(), QRect(0, 0, reveal->width(), 40));
}

// SetUp has turned animations on, so they are switched off before the first change. The end state
// must then hold right after the call, with no events processed between.
TEST_F(AnimatedRevealTest, WithAnimationsOffItShowsAndHidesAtOnce) {
  setAnimationsDisabled(true);
  reveal->setRevealed(true);
  EXPECT_FALSE(reveal->running());
  EXPECT_EQ(reveal->value(), 1);
  EXPECT_EQ(reveal->sizeHint().height(), 40);
  reveal->setRevealed(false);
  EXPECT_FALSE(reveal->running());
  EXPECT_FALSE(reveal->isVisible());
}

}  // namespace
}  // namespace tuvo
