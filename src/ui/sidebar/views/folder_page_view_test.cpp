/*
 * Builds a folder's page from a small tree of folders and notes, sends it mouse, key, drag and
 * resize events, and checks the texts, geometry and callbacks that follow. The fixture's config()
 * turns its lists into a page config whose callbacks only record what the page asked for. Since
 * nothing carries those requests out, a test that needs the next state edits folders or filings
 * and hands the page a fresh config. Widgets are looked up by object name, so renaming one breaks
 * these tests.
 */
#include "ui/sidebar/views/folder_page_view.h"

#include "ui/sidebar/views/add_notes_panel.h"
#include "ui/sidebar/views/notes_list_view.h"

#include <QAccessible>
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include "testing/kit/menu_probe.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/toolkit_theme.h"
#include "kit/theme/views/toolkit_style.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Builds a folder that is not deleted; the test of a gone folder writes its Folder out by hand to
// turn the false flag to true.
Folder pageFolderOf(const QString &id, const std::optional<QString> &parent, const QString &name) {
  return Folder{id, {name, 1}, {parent, 1}, {false, 1}, 1, {}};
}

// The body repeats the id, so each note has its own text: l1 reads "Note l1".
Note pageNoteOf(const QString &id) {
  NoteData data;
  data.id = id;
  data.body = u"Note "_s + id + u"\n"_s;
  return Note(std::move(data));
}

// One recorded call of fileNotes. The tests expect added to be false for a drop and true for the
// Add notes panel.
struct Filing {
  QStringList ids;
  QString folder;
  bool added = false;
};

// The recording callbacks capture the fixture, so a page must not outlive it; the tests keep their
// pages inside the test body.
class FolderPageViewTest : public ::testing::Test {
protected:
  // Work > {Plans, Trips}; Plans holds p1, Work holds w1; l1 and l2 are loose.
  QList<Folder> folders{pageFolderOf(u"W"_s, {}, u"Work"_s), pageFolderOf(u"P"_s, u"W"_s, u"Plans"_s),
                        pageFolderOf(u"T"_s, u"W"_s, u"Trips"_s)};
  // Maps a note's id to its folder's id. A note is loose by having no entry, so inserting l1 later
  // is enough to file it.
  QHash<QString, QString> filings{{u"p1"_s, u"P"_s}, {u"w1"_s, u"W"_s}};
  QList<Note> notes{pageNoteOf(u"w1"_s), pageNoteOf(u"p1"_s), pageNoteOf(u"l1"_s), pageNoteOf(u"l2"_s)};
  QList<Filing> filed;
  QList<std::pair<QString, bool>> shown;
  QList<bool> panelSet;

  void SetUp() override { installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight())); }

  // Takes a snapshot: later edits to folders, filings or notes reach a page only through another
  // config() and setConfig(). Callbacks not set here stay empty, so cards and note rows have no
  // menu and nothing can be dragged out.
  FolderPageConfig config(const QString &folderId = u"W"_s, bool panel = false) {
    FolderPageConfig c;
    c.tree = FolderTree::build(folders, filings);
    c.folderId = folderId;
    c.allNotes = notes;
    // The same list as allNotes, as if no filter were on.
    c.shownNotes = notes;
    // An empty list gives no group at all, not one empty group; otherwise a single group holds the
    // notes in the order given.
    c.groupNotes = [](const QList<Note> &list) {
      return list.isEmpty() ? QList<NoteGroup>{} : QList<NoteGroup>{NoteGroup{std::nullopt, u"All"_s, list}};
    };
    c.showFolder = [this](const QString &id, bool newTab) { shown.append({id, newTab}); };
    // Records the call but leaves filings alone, so a note "moved" by a drop is still in its old
    // folder for the next drop.
    c.fileNotes = [this](const QStringList &ids, const QString &folder, bool added) {
      filed.append({ids, folder, added});
    };
    c.addNotesShown = panel;
    c.setAddNotesShown = [this](bool on) { panelSet.append(on); };
    c.noteDateLabel = [](const Note &) { return u"Today"_s; };
    // Must read what dropOn() writes: ids joined by commas under this format, so an id can't
    // contain a comma. Data without the format gives nullopt, meaning it is not a note drag.
    c.draggedNotes = [](const QMimeData *mime) -> std::optional<QStringList> {
      if (!mime->hasFormat(u"application/x-test-notes"_s)) return std::nullopt;
      return QString::fromUtf8(mime->data(u"application/x-test-notes"_s)).split(u',');
    };
    return c;
  }

  // Drags the notes over `target` and drops them; whether the enter was accepted.
  static bool dropOn(QWidget *target, const QStringList &ids) {
    // The events keep a pointer to this local. That works because sendEvent() delivers each one
    // before it returns.
    QMimeData mime;
    mime.setData(u"application/x-test-notes"_s, ids.join(u',').toUtf8());
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    // A refused enter ends the drag here, so no drop is sent. The result tells only about the
    // enter; what the drop did has to be read from filed.
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return true;
  }
};

TEST_F(FolderPageViewTest, ColumnsSummaryAndPanelPlacementFollowTheWidth) {
  FolderPage page(config());
  page.resize(800, 600);
  // Qt holds back resize events while a widget is hidden, so the page is shown before the widths
  // are checked.
  page.show();
  // Three cards of 224 with two gaps of 12 need 696, which fits in 800; four would need 932.
  EXPECT_EQ(page.cardColumns(), 3);
  page.resize(300, 600);
  // Two cards would need 460, more than the 300 there is.
  EXPECT_EQ(page.cardColumns(), 1);
  auto *holds = page.findChild<QLabel *>(u"folder-page-holds"_s);
  ASSERT_TRUE(holds);
  // The two notes are w1, filed in Work itself, and p1 from Plans below it: the summary counts the
  // whole subtree.
  EXPECT_EQ(holds->text(), u"2 notes and 2 folders, in My notes"_s);
  // isHidden() reads the widget's own flag, so the answer doesn't depend on whether its parents
  // are visible.
  EXPECT_TRUE(page.findChild<QLabel *>(u"folder-page-empty"_s)->isHidden());
  ASSERT_TRUE(page.findChild<QWidget *>(u"folder-card-P"_s));
  ASSERT_TRUE(page.findChild<QWidget *>(u"folder-card-T"_s));

  // The Add notes button opens the panel through the workspace's flag.
  auto *add = page.findChild<QPushButton *>(u"folder-page-add-notes"_s);
  ASSERT_TRUE(add);
  EXPECT_FALSE(add->isHidden());
  QTest::mouseClick(add, Qt::LeftButton);
  // The click only asks for the panel. It appears once a config with addNotesShown set comes back,
  // as in the next step.
  EXPECT_EQ(panelSet, QList<bool>{true});

  page.setConfig(config(u"W"_s, true));
  // The pointer found before setConfig() is used again, so the button has to survive a rebuild.
  EXPECT_TRUE(add->isHidden());
  ASSERT_TRUE(page.addNotesSheet());
  QWidget *panel = page.addNotesSheet()->parentWidget();
  // 680 is the narrowest width that docks the panel: it takes 320 at the right and leaves 360 for
  // the content. One pixel less and it floats, with the content getting the full 679.
  page.resize(680, 600);
  EXPECT_TRUE(page.addNotesDocked());
  EXPECT_EQ(panel->geometry().left(), 680 - 320);
  EXPECT_EQ(page.findChild<QWidget *>(u"folder-page-content"_s)->width(), 680 - 320);
  page.resize(679, 600);
  EXPECT_FALSE(page.addNotesDocked());
  EXPECT_EQ(page.findChild<QWidget *>(u"folder-page-content"_s)->width(), 679);
}

TEST_F(FolderPageViewTest, EmptyFoldersAndGoneFoldersShowTheirTexts) {
  FolderPage page(config(u"T"_s, true));
  page.resize(900, 600);
  page.show();
  // Trips holds neither notes nor folders, so the summary drops the counts and names only the
  // parent.
  EXPECT_EQ(page.findChild<QLabel *>(u"folder-page-holds"_s)->text(), u"In Work"_s);
  EXPECT_FALSE(page.findChild<QLabel *>(u"folder-page-empty"_s)->isHidden());
  EXPECT_EQ(page.findChild<QLabel *>(u"folder-page-empty-hint"_s)->text(),
            u"Tick notes on the right and add them, or drag notes here."_s);
  // The folder was deleted while shown: nothing is drawn.
  folders[2] = Folder{u"T"_s, {u"Trips"_s, 1}, {u"W"_s, 1}, {true, 2}, 1, {}};
  // The page is still asked for T, so it has to cope with an id whose folder is marked deleted.
  page.setConfig(config(u"T"_s, true));
  EXPECT_TRUE(page.findChild<QWidget *>(u"folder-page-content"_s)->isHidden());
}

// For the page, inside includes subfolders: p1 sits in Plans, below Work, so Work refuses it. The
// Trips card takes the same note because p1 is not in Trips.
TEST_F(FolderPageViewTest, DropsFileOnlyNotesFromOutsideTheTarget) {
  FolderPage page(config());
  page.resize(900, 600);
  page.show();
  QWidget *content = page.findChild<QWidget *>(u"folder-page-content"_s);
  // A note of a subfolder is already inside the page's folder.
  EXPECT_FALSE(dropOn(content, {u"p1"_s}));
  EXPECT_TRUE(filed.isEmpty());
  // On another subfolder's card it moves there.
  auto *trips = page.findChild<FolderCard *>(u"folder-card-T"_s);
  ASSERT_TRUE(trips);
  EXPECT_TRUE(dropOn(trips, {u"p1"_s}));
  ASSERT_EQ(filed.size(), 1);
  EXPECT_EQ(filed[0].ids, QStringList{u"p1"_s});
  EXPECT_EQ(filed[0].folder, u"T"_s);
  EXPECT_FALSE(filed[0].added);
  // Of two notes only the outsider is filed into the page's folder.
  EXPECT_TRUE(dropOn(content, {u"w1"_s, u"l1"_s}));
  ASSERT_EQ(filed.size(), 2);
  // w1 is already in Work and is dropped from the list, while l1 is loose and stays. One insider
  // doesn't refuse the whole drag.
  EXPECT_EQ(filed[1].ids, QStringList{u"l1"_s});
  EXPECT_EQ(filed[1].folder, u"W"_s);
}

TEST_F(FolderPageViewTest, CardsOpenTheirFolderInThisOrANewTab) {
  FolderPage page(config());
  page.resize(900, 600);
  page.show();
  auto *plans = page.findChild<FolderCard *>(u"folder-card-P"_s);
  ASSERT_TRUE(plans);
  QTest::mouseClick(plans, Qt::LeftButton);
  QTest::mouseClick(plans, Qt::LeftButton, Qt::ControlModifier);
  QTest::mouseClick(plans, Qt::MiddleButton);
  // In click order: a plain click opens in this tab, Ctrl and the middle button in a new one.
  EXPECT_EQ(shown, (QList<std::pair<QString, bool>>{{u"P"_s, false}, {u"P"_s, true}, {u"P"_s, true}}));
  // A screen reader meets a button that opens the folder in this tab.
  QAccessibleInterface *node = QAccessible::queryAccessibleInterface(plans);
  ASSERT_TRUE(node);
  EXPECT_EQ(node->role(), QAccessible::Button);
  // Only the start is compared, because the spoken text goes on with the note count.
  EXPECT_TRUE(node->text(QAccessible::Name).startsWith(u"Plans"_s)) << node->text(QAccessible::Name).toStdString();
  ASSERT_NE(node->actionInterface(), nullptr);
  // The press action arrives without a mouse event, so it needs its own way to onOpen.
  node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(shown.size(), 4);
  EXPECT_EQ(shown.last(), (std::pair<QString, bool>{u"P"_s, false}));
}

TEST_F(FolderPageViewTest, AddNotesPanelAddsThePicksWithTheAddedFlag) {
  FolderPage page(config(u"W"_s, true));
  page.resize(900, 600);
  page.show();
  AddNotesToFolderSheet *sheet = page.addNotesSheet();
  ASSERT_TRUE(sheet);
  auto *count = sheet->findChild<QLabel *>(u"add-notes-count"_s);
  ASSERT_TRUE(count);
  // l1 and l2; w1 and p1 already have a folder and are not offered.
  EXPECT_EQ(count->text(), u"2 not in a folder"_s);
  EXPECT_FALSE(sheet->addButton()->isEnabled());
  EXPECT_EQ(sheet->addButton()->text(), u"Add notes"_s);
  QTest::mouseClick(sheet->findChild<QAbstractButton *>(u"add-note-l2"_s), Qt::LeftButton);
  QTest::keyClicks(sheet->field(), u"l1"_s);
  // Typing in the field leaves this count alone: it covers all loose notes, not the matches.
  EXPECT_EQ(count->text(), u"2 not in a folder"_s);
  QTest::mouseClick(sheet->findChild<QAbstractButton *>(u"add-note-l1"_s), Qt::LeftButton);
  // The l2 pick outlives the search for l1, so both count.
  EXPECT_EQ(sheet->addButton()->text(), u"Add 2 notes"_s);
  QTest::mouseClick(sheet->addButton(), Qt::LeftButton);
  ASSERT_EQ(filed.size(), 1);
  // l2 was ticked first, yet l1 comes first: the ids follow the order of the notes, not of the
  // clicks.
  EXPECT_EQ(filed[0].ids, (QStringList{u"l1"_s, u"l2"_s}));
  EXPECT_EQ(filed[0].folder, u"W"_s);
  EXPECT_TRUE(filed[0].added);
  // Adding clears the picks at once, although the recording callback has filed nothing.
  EXPECT_TRUE(sheet->picks().pickedInOrder().isEmpty());

  // Once every note is filed the panel says so and offers nothing else.
  filings.insert(u"l1"_s, u"W"_s);
  filings.insert(u"l2"_s, u"W"_s);
  page.setConfig(config(u"W"_s, true));
  // setConfig() updates the open panel instead of replacing it, which keeps the earlier pointers
  // valid.
  ASSERT_EQ(page.addNotesSheet(), sheet);
  EXPECT_FALSE(sheet->findChild<QWidget *>(u"add-notes-all-filed"_s)->isHidden());
  EXPECT_TRUE(sheet->field()->parentWidget()->isHidden());
  // isHidden() ignores hidden parents, so the button and its parent are both asked.
  EXPECT_TRUE(sheet->addButton()->isHidden() || sheet->addButton()->parentWidget()->isHidden());
  QTest::mouseClick(sheet->findChild<QAbstractButton *>(u"add-notes-close"_s), Qt::LeftButton);
  EXPECT_EQ(panelSet, QList<bool>{false});
}

TEST_F(FolderPageViewTest, AddNotesMakesRowsAsTheListScrollsToThem) {
  AddNotesSheetInputs in;
  in.folder = FolderNode{u"W"_s, u"Work"_s, std::nullopt, 1, 1};
  // Ids are padded to three digits, n000 to n149.
  for (int i = 0; i < 150; ++i) in.candidates.append(pageNoteOf(u"n%1"_s.arg(i, 3, 10, QLatin1Char('0'))));
  AddNotesToFolderSheet sheet(in);
  sheet.resize(320, 600);
  sheet.show();
  // Counts the rows that exist at the time of the call. The hyphen after "note" keeps names such
  // as add-notes-list out.
  const auto made = [&] { return sheet.findChildren<QAbstractButton *>(QRegularExpression(u"^add-note-n"_s)).size(); };
  const qsizetype first = made();
  EXPECT_LT(first, 150);
  EXPECT_GT(first, 0);
  auto *list = sheet.findChild<QScrollArea *>(u"add-notes-list"_s);
  ASSERT_TRUE(list);
  // Each pass lets pending events run, then jumps to the current end of the list, which moves down
  // as rows are made. The limit of ten makes a list that stops growing fail below instead of
  // looping forever.
  for (int i = 0; i < 10 && made() < 150; ++i) {
    QCoreApplication::processEvents();
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
  }
  EXPECT_EQ(made(), 150);
  // Select all picks every match, made or not.
  QTest::mouseClick(sheet.findChild<QPushButton *>(u"add-notes-select-all"_s), Qt::LeftButton);
  EXPECT_EQ(sheet.addButton()->text(), u"Add 150 notes"_s);
}

TEST_F(FolderPageViewTest, NoteRowsOpenTheNotesListMenuByPointerAndByKeys) {
  // The callbacks write here by reference, so it is declared before the window and outlives the
  // page inside it.
  QStringList ran;
  SidebarConfig menu;
  menu.foldersPresent = true;
  menu.askBeforeDeleting = true;
  menu.togglePinned = [&](const QString &id) { ran << u"pin:"_s + id; };
  menu.openInNewTab = [&](const QString &id) { ran << u"tab:"_s + id; };
  menu.openToTheSide = [&](const QString &id) { ran << u"side:"_s + id; };
  menu.archive = [&](const QString &id) { ran << u"archive:"_s + id; };
  menu.deleteNote = [&](const QString &id) { ran << u"delete:"_s + id; };
  menu.runPickedAction = [&](PickedAction, const QStringList &ids) { ran << u"picked:"_s + ids.join(u','); };
  menu.moveNotesToFolder = [&](const QStringList &ids, const MenuGeometry &) { ran << u"folder:"_s + ids.join(u','); };
  FolderPageConfig c = config();
  c.noteMenu = menu;
  // w1 is the note the menu key acts on; p1 is pinned, so its menu offers to unpin it.
  c.rows.activeNoteId = u"w1"_s;
  c.rows.pinnedIds = {u"p1"_s};
  QWidget window;
  window.resize(800, 600);
  // The window owns the page and deletes it. Menus are looked up in the window too, not in the
  // page.
  auto *page = new FolderPage(std::move(c), &window);
  page->resize(800, 600);
  window.show();
  NotesListView *list = page->notesList();
  const auto *rows = qobject_cast<const SidebarNoteRowModel *>(list->model());
  ASSERT_TRUE(rows);
  const auto labels = [](const MenuView *shown) {
    QStringList out = testing::menuLabels(shown);
    out.removeAll(QString());  // separators
    return out;
  };

  // A right press on a row that is not the active note: every entry of the notes list.
  const QRect p1 = list->visualRect(list->model()->index(rows->rowOf(u"p1"_s), 0));
  // Only the press is sent, so the menu must open on it. The release follows after an entry is
  // chosen and must not bring the menu back.
  QTest::mousePress(list->viewport(), Qt::RightButton, {}, p1.center());
  // This local hides the fixture's list of the same name.
  MenuView *shown = testing::shownMenuIn(window);
  ASSERT_TRUE(shown);
  EXPECT_EQ(labels(shown), (QStringList{u"Open in new tab"_s, u"Open to the side"_s, u"Unpin note"_s,
                                        u"Move to folder…"_s, u"Move to Hidden Notes"_s, u"Archive note"_s,
                                        u"Delete note…"_s}));
  // The entry is named pin-note even while its label reads "Unpin note".
  ASSERT_TRUE(testing::pressMenuEntry(*shown, u"pin-note-p1"_s));
  QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, p1.center());
  QCoreApplication::processEvents();
  EXPECT_EQ(ran, QStringList{u"pin:p1"_s});
  EXPECT_EQ(testing::shownMenuIn(window), nullptr);

  // The menu key acts on the active note, which cannot open beside itself.
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Menu);
  shown = testing::shownMenuIn(window);
  ASSERT_TRUE(shown);
  EXPECT_FALSE(labels(shown).contains(u"Open to the side"_s));
  ASSERT_TRUE(testing::pressMenuEntry(*shown, u"hide-note-w1"_s));
  QCoreApplication::processEvents();
  // Hiding has no callback of its own for a single note: it runs as a picked action on a list of
  // one.
  EXPECT_EQ(ran.last(), u"picked:w1"_s);

  // So does Shift+F10; a follow-up picker gets the note alone.
  QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
  shown = testing::shownMenuIn(window);
  ASSERT_TRUE(shown);
  ASSERT_TRUE(testing::pressMenuEntry(*shown, u"folder-note-w1"_s));
  QCoreApplication::processEvents();
  EXPECT_EQ(ran.last(), u"folder:w1"_s);

  // Without the workspace's menu the rows have none.
  page->setConfig(config());
  // config() sets no noteMenu, and the new config replaces the old one whole, so neither the
  // pointer nor the key may open anything.
  QTest::mousePress(list->viewport(), Qt::RightButton, {}, p1.center());
  QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, p1.center());
  QTest::keyClick(list, Qt::Key_Menu);
  EXPECT_EQ(testing::shownMenuIn(window), nullptr);
  // Still the pin, the hide and the folder request from above.
  EXPECT_EQ(ran.size(), 3);
}

}  // namespace
}  // namespace tuvo
