/*
 * Drives a real Sidebar with mouse clicks and key presses and checks what it shows and which
 * callbacks it runs. The fixture fills one SidebarConfig whose callbacks write short words into
 * the shared calls list, so a test reads an action back as text such as "open b". Tests change
 * config, build the widget with show(), then hand over later changes through setConfig and clear
 * calls between steps. Row texts are read through the row model, which works out dates against the
 * fixed time in config.rows.now.
 */
#include "ui/sidebar/views/notes_list_header.h"
#include "ui/sidebar/views/notes_list_view.h"
#include "ui/sidebar/views/sidebar.h"
#include "ui/sidebar/views/sidebar_search_box.h"

#include "kit/views/app_icon_button.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "testing/test_environment.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// The base instant is the same number that SetUp stores in config.rows.now, so minutesAgo is the
// note's age as the sidebar sees it: 90 puts it one and a half hours back, 3000 a little over two
// days. Both dates are equal, so sorting by either gives the same order.
Note makeNote(const QString &id, const QString &body, qint64 minutesAgo = 0) {
  NoteData d;
  d.id = id;
  d.body = body;
  d.updatedAt = Instant::fromMillis(1'800'000'000'000 - minutesAgo * 60'000);
  d.createdAt = d.updatedAt;
  return Note(std::move(d));
}

// The callbacks capture the fixture and only record, so nothing a test triggers changes config by
// itself. A test that needs a new active note or query must set it and call setConfig.
class SidebarListTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The palette is in place before a test builds its sidebar, so the widgets are created with
    // the theme's colours and fonts available.
    installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
    window.resize(340, 600);
    config.notes = {makeNote(u"a"_s, u"Groceries\nmilk and bread"_s), makeNote(u"b"_s, u"Ideas\n## Big one"_s, 90),
                    makeNote(u"c"_s, u"Plans\n- [x] done\n- [ ] open"_s, 3000)};
    config.rows.now = Instant::fromMillis(1'800'000'000'000);
    config.header.title = u"My notes"_s;
    config.header.count = 3;
    config.openFinder = [this] { calls << u"finder"_s; };
    config.clearSearch = [this] { calls << u"clear"_s; };
    config.openNote = [this](const QString &id) { calls << u"open "_s + id; };
    config.previewNote = [this](const QString &id) { calls << u"preview "_s + id; };
    config.commitPreview = [this] { calls << u"commit"_s; };
    config.openPreviewInNewTab = [this] { calls << u"newTab"_s; };
    config.archive = [this](const QString &id) { calls << u"archive "_s + id; };
  }

  // The window owns the sidebar as its parent, so tests never delete the returned pointer. Changes
  // to config that the first build should see must be made before this call.
  Sidebar *show() {
    auto *sidebar = new Sidebar(config, &window);
    sidebar->resize(window.size());
    window.show();
    sidebar->show();
    // Focus checks and key handling need an active window, and the pending show and layout events
    // must run before row rectangles can be used for clicks.
    QApplication::setActiveWindow(&window);
    QCoreApplication::processEvents();
    return sidebar;
  }

  QWidget window;
  SidebarConfig config;
  QStringList calls;
};

TEST_F(SidebarListTest, RowsShowAndAClickOpensTheNote) {
  Sidebar *sidebar = show();
  NotesListView *list = sidebar->list();
  ASSERT_EQ(sidebar->visibleNoteIds(), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
  ASSERT_EQ(list->model()->rowCount(), 5) << "two day headings";
  // Headings take up rows too, so a note's place among the ids is not its model row; rowOf does
  // the translation.
  const auto at = [&](const char16_t *id) { return list->model()->index(sidebar->rows()->rowOf(QString::fromUtf16(id)), 0); };
  EXPECT_FALSE(sidebar->emptyState()->isVisible());
  // The date part is taken from the model rather than spelled out, which leaves this check to the
  // order of the parts: title, row text, preview.
  EXPECT_EQ(at(u"a").data(Qt::AccessibleTextRole).toString(),
            u"Groceries, "_s + sidebar->rows()->texts(at(u"a").row()).rowText + u", milk and bread"_s);
  EXPECT_EQ(sidebar->rows()->texts(at(u"b").row()).preview.text, u"Big one"_s);
  // Counts both checklist lines of note c, the ticked one and the open one.
  EXPECT_EQ(sidebar->rows()->texts(at(u"c").row()).summary.checklistCount, 2);

  // visualRect gives viewport coordinates, so the click has to go to the viewport and not to the
  // list itself.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(at(u"b")).center());
  EXPECT_EQ(calls, QStringList{u"open b"_s});
  EXPECT_TRUE(list->hasFocus()) << "a click makes the keys act on the list";
  calls.clear();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                    list->visualRect(at(u"c")).center());
  EXPECT_TRUE(calls.isEmpty()) << "a modified click is the selection's, not an open";
}

TEST_F(SidebarListTest, ArrowsPreviewAndWrapEnterCommits) {
  struct Case {
    QString active;
    Qt::Key key;
    QString expected;  // empty: nothing happens
  };
  // With no active note, Down starts at the first note and Up at the last. From c, Down wraps
  // round to a, and from a, Up wraps to c; Right commits just as Return does.
  const QList<Case> cases{
      {QString(), Qt::Key_Down, u"preview a"_s}, {QString(), Qt::Key_Up, u"preview c"_s},
      {u"c"_s, Qt::Key_Down, u"preview a"_s},    {u"a"_s, Qt::Key_Up, u"preview c"_s},
      {u"b"_s, Qt::Key_Down, u"preview c"_s},    {u"b"_s, Qt::Key_Return, u"commit"_s},
      {u"b"_s, Qt::Key_Right, u"commit"_s},
  };
  Sidebar *sidebar = show();
  for (const Case &c : cases) {
    config.rows.activeNoteId = c.active;
    // The active note is set afresh for each case, because the preview callback only records and
    // moves nothing.
    sidebar->setConfig(config);
    calls.clear();
    QTest::keyClick(sidebar->list(), c.key);
    // Joining the list makes a second, unwanted callback visible as well: two entries would read
    // "preview a,commit" and fail the comparison.
    EXPECT_EQ(calls.join(','), c.expected) << c.active.toStdString() << " key " << int(c.key);
  }
  calls.clear();
  QTest::keyClick(sidebar->list(), Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(calls, QStringList{u"newTab"_s});

  // One note that is already active: nothing to move to.
  config.notes = {config.notes.first()};
  // Wrapping from the sole note would land on itself, and that must not count as a preview.
  config.rows.activeNoteId = u"a"_s;
  sidebar->setConfig(config);
  calls.clear();
  QTest::keyClick(sidebar->list(), Qt::Key_Down);
  EXPECT_TRUE(calls.isEmpty());
}

TEST_F(SidebarListTest, RemoveBindingArchivesTheActiveNoteOutsideCollections) {
  config.deleteNoteBinding = QKeySequence(Qt::Key_Delete);
  config.rows.activeNoteId = u"b"_s;
  Sidebar *sidebar = show();
  // The binding has to match with its modifiers, so the same key with Shift held is tried first
  // and must leave calls empty for the next check.
  QTest::keyClick(sidebar->list(), Qt::Key_Delete, Qt::ShiftModifier);
  EXPECT_TRUE(calls.isEmpty()) << "Shift+Delete is not the binding";
  QTest::keyClick(sidebar->list(), Qt::Key_Delete);
  EXPECT_EQ(calls, QStringList{u"archive b"_s});
}

TEST_F(SidebarListTest, SearchBoxOpensTheFinderAndClears) {
  config.findShortcut = u"Ctrl + K"_s;
  Sidebar *sidebar = show();
  SidebarSearchBox *box = sidebar->searchBox();
  EXPECT_EQ(box->box()->accessibleName(), u"Search"_s);
  EXPECT_EQ(box->clearButton(), nullptr);
  EXPECT_EQ(box->shortcutHint(), nullptr) << "the hint waits for the pointer";
  // Hover is set directly, which keeps the check independent of where the real pointer is. The
  // hint's text drops the spaces of the configured "Ctrl + K".
  box->setHovered(true);
  ASSERT_NE(box->shortcutHint(), nullptr);
  EXPECT_TRUE(box->shortcutHint()->isVisible());
  EXPECT_EQ(box->shortcutHint()->text(), u"Ctrl+K"_s);
  QTest::mouseClick(box->box(), Qt::LeftButton);
  EXPECT_EQ(calls, QStringList{u"finder"_s});

  config.rows.query = u"milk"_s;
  // The same box object is kept across setConfig, so the pointer taken at the start stays in use
  // for the checks that follow.
  sidebar->setConfig(config);
  EXPECT_EQ(box->box()->accessibleName(), u"Search, milk"_s);
  ASSERT_NE(box->clearButton(), nullptr);
  ASSERT_TRUE(box->clearButton()->isVisible());
  EXPECT_EQ(box->shortcutHint(), nullptr);
  calls.clear();
  QTest::mouseClick(box->clearButton(), Qt::LeftButton);
  EXPECT_EQ(calls, QStringList{u"clear"_s}) << "clearing does not open the finder";
  EXPECT_EQ(sidebar->rows()->texts(sidebar->rows()->rowOf(u"a"_s)).preview.text.contains(u"milk"_s), true) << "rows show the search snippet";

  // A narrow box has no room for the hint.
  config.rows.query.clear();
  sidebar->setConfig(config);
  sidebar->resize(120, 600);
  QCoreApplication::processEvents();
  // Hover is switched off and on again after the resize so that the hint is decided anew at a
  // width of 120.
  box->setHovered(false);
  box->setHovered(true);
  EXPECT_EQ(box->shortcutHint(), nullptr);
}

TEST_F(SidebarListTest, EmptyStatesReplaceTheList) {
  config.notes.clear();
  Sidebar *sidebar = show();
  EXPECT_FALSE(sidebar->list()->isVisible());
  auto *title = sidebar->emptyState()->findChild<QLabel *>(u"sidebar-empty-title"_s);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text(), u"No notes yet"_s);

  config.whenPhrase = u"changed today"_s;
  // The phrase completes the title, "No notes" plus "changed today", and the callback is what the
  // empty state's button runs.
  config.setAnyTime = [this] { calls << u"anyTime"_s; };
  sidebar->setConfig(config);
  QCoreApplication::processEvents();
  // The label is looked up again instead of reusing the earlier pointer, since a new config may
  // have rebuilt the empty state.
  title = sidebar->emptyState()->findChild<QLabel *>(u"sidebar-empty-title"_s);
  EXPECT_EQ(title->text(), u"No notes changed today"_s);
  auto *anyTime = sidebar->emptyState()->findChild<QPushButton *>(u"sidebar-empty-action"_s);
  ASSERT_NE(anyTime, nullptr);
  anyTime->click();
  EXPECT_EQ(calls, QStringList{u"anyTime"_s});

  // The phrase is still set here, so one note is enough to bring the list back whatever the filter
  // wording says.
  config.notes = {makeNote(u"x"_s, u"Back"_s)};
  sidebar->setConfig(config);
  EXPECT_TRUE(sidebar->list()->isVisible());
}

TEST_F(SidebarListTest, HeaderCountsAndLeadsBackFromPinned) {
  int back = 0;
  config.header.count = 1;
  config.header.newShortcut = u"Ctrl + N"_s;
  config.header.onNew = [this] { calls << u"new"_s; };
  Sidebar *sidebar = show();
  NotesListHeader *header = sidebar->header();
  EXPECT_EQ(header->titleBlock()->toolTip(), u"1 note"_s);
  EXPECT_EQ(header->newButton()->toolTip(), u"New note  Ctrl + N"_s);
  EXPECT_EQ(header->newButton()->accessibleName(), u"New note"_s);
  EXPECT_EQ(header->askButton(), nullptr);
  header->newButton()->click();
  EXPECT_EQ(calls, QStringList{u"new"_s});

  config.header.title = u"Pinned"_s;
  config.header.count = 2;
  // The noun is given in the singular and the header forms the plural itself: a count of 1 reads
  // "1 note", a count of 2 here "2 drawings".
  config.header.noun = u"drawing"_s;
  config.header.onBack = [&] { ++back; };
  sidebar->setConfig(config);
  EXPECT_EQ(header->titleBlock()->toolTip(), u"2 drawings"_s);
  ASSERT_NE(header->backButton(), nullptr);
  QCoreApplication::processEvents();
  // Focus is given some turns of the event loop to arrive before it is checked and Escape is sent.
  QTest::qWait(10);
  EXPECT_TRUE(header->hasFocus()) << "the pinned view takes the keys so that Escape leads back";
  QTest::keyClick(header, Qt::Key_Escape);
  EXPECT_EQ(back, 1);
}

TEST_F(SidebarListTest, FiveThousandNotesSummariseOnlyTheRowsOnScreen) {
  QList<Note> many;
  // Each note is one minute older than the one before, which gives a fixed order and puts note
  // 4000 far below the first screen.
  for (int i = 0; i < 5000; ++i) many.append(makeNote(QString::number(i), u"Note %1\nsecond line"_s.arg(i), i));
  config.notes = many;
  config.rows.activeNoteId = u"4000"_s;
  Sidebar *sidebar = show();
  // repaint() draws at once, where update() would wait for the event loop. Texts are summarised
  // when a row is drawn, so the count is meaningful right after it.
  sidebar->list()->viewport()->repaint();
  EXPECT_GT(sidebar->rows()->summarisedCount(), 0);
  EXPECT_LT(sidebar->rows()->summarisedCount(), 60);
  EXPECT_TRUE(sidebar->list()->viewport()->rect().intersects(
      sidebar->list()->visualRect(sidebar->list()->model()->index(sidebar->rows()->rowOf(u"4000"_s), 0))))
      << "the active row is scrolled into view";

  // A rebuild with the same notes keeps their summaries.
  const qsizetype before = sidebar->rows()->summarisedCount();
  // The note objects are unchanged, so the model's cached texts still match by identity and
  // drawing again must not add to the count.
  sidebar->setConfig(config);
  sidebar->list()->viewport()->repaint();
  EXPECT_EQ(sidebar->rows()->summarisedCount(), before);
}

}  // namespace
}  // namespace tuvo
