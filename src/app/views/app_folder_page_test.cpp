// Notes filed through the folder picker, and folder pages, in the running application.
#include "app/views/app_entry.h"
#include "app/views/testdata/in_process_app.h"
#include "model/note_store.h"
#include "model/records/folder_store.h"
#include "settings/app_settings.h"
#include "ui/home/home_workspace.h"
#include "ui/home/views/home_workspace_view.h"
#include "kit/toast_center.h"
#include "kit/views/toast_view.h"
#include "ui/sidebar/views/add_notes_panel.h"
#include "ui/sidebar/views/folder_page_view.h"
#include "ui/sidebar/views/folder_picker.h"
#include "ui/sidebar/views/notes_list_view.h"
#include "ui/sidebar/views/notes_page_header.h"
#include "ui/sidebar/views/sidebar_note_row.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include "testing/kit/menu_probe.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// The helpers that make notes and folders write straight to the application's stores, so a test
// drives the interface only for the step it is about and then reads the result back from the
// folder tree.
class AppFolderPageTest : public InProcessAppTest {
protected:
  QString makeNote(const QString &body) { return app->notes().createNote(body)->id; }
  // A refused folder comes back as an empty id. Without a parent the folder is made at the top
  // level.
  QString makeFolder(const QString &name, const std::optional<QString> &parent = std::nullopt) {
    const auto node = app->folders()->createFolder(name, parent);
    return node ? node->id : QString();
  }
  // An empty answer means the note is in no folder, which the picker shows as "My notes".
  std::optional<QString> folderOf(const QString &noteId) {
    return app->folders()->tree().shownFolderOfNote(noteId);
  }
  FolderPicker *shownPicker() {
    for (FolderPicker *picker : app->window()->findChildren<FolderPicker *>()) {
      // The search goes through the whole window, and a picker that has been closed may still be
      // among its children, so only a visible one counts.
      if (picker->isVisible()) return picker;
    }
    return nullptr;
  }
  ToastCenter *toasts() { return toastCenterFor(app->window()); }
  // The window as a person would see it, for a person to look at.
  void saveArtefact(const QString &name) {
    // The directory is a string literal fixed when the test is built. The result of the save is
    // dropped, so a picture that can't be written does not fail the test.
    const QString dir = QStringLiteral(TUVO_ARTEFACT_DIR);
    QDir().mkpath(dir);
    (void)app->window()->grab().toImage().save(dir + u"/"_s + name + u".png"_s);
  }
};

TEST_F(AppFolderPageTest, MoreMovesTheActiveNoteToAPickedFolderAndUndoPutsItBack) {
  const QString id = makeNote(u"Quarterly plan\n"_s);
  const QString work = makeFolder(u"Work"_s);
  // The inner call runs first, so School is made at the top and Homework inside it. "Homework"
  // also contains the text typed later, which is why the row to press is found by the folder's id
  // and not by its place.
  makeFolder(u"Homework"_s, makeFolder(u"School"_s));
  app->home()->openNote(id);
  spinEvents();
  HomeWorkspaceView *view = app->homeView();
  ASSERT_TRUE(view);
  // The entry must be on offer before its callback is run, since calling onMore directly opens no
  // menu that would show it missing.
  QStringList ids;
  for (const MenuAction &action : view->header()->config().moreActions) ids << action.id;
  ASSERT_TRUE(ids.contains(u"folder"_s));
  // Where the More menu stood, near the right edge.
  const QRectF anchor(view->mapToGlobal(QPoint(view->width() - 300, 40)), QSizeF(240, 200));
  view->header()->config().onMore(u"folder"_s, anchor);
  spinEvents();
  FolderPicker *picker = shownPicker();
  ASSERT_TRUE(picker);
  // A note in no folder: "My notes" carries the tick.
  EXPECT_TRUE(picker->findChild<QAbstractButton *>(u"folder-pick-top"_s)->isChecked());
  saveArtefact(u"folder-picker"_s);
  QTest::keyClicks(picker->field(), u"work"_s);
  auto *row = picker->findChild<QAbstractButton *>(u"folder-pick-"_s + work);
  ASSERT_TRUE(row);
  QTest::mouseClick(row, Qt::LeftButton);
  EXPECT_EQ(folderOf(id), work);
  // Both pointers are checked before the lines below read through them; a missing toast ends the
  // test here.
  ASSERT_TRUE(toasts() && toasts()->current());
  EXPECT_EQ(toasts()->current()->message, u"Moved to \u201CWork\u201D"_s);
  EXPECT_EQ(toasts()->current()->actionLabel, u"Undo"_s);
  toasts()->pressAction(toasts()->current()->id);
  // The note was in no folder before the move, so undoing it leaves no folder, not some default
  // one.
  EXPECT_EQ(folderOf(id), std::nullopt);
  spinEvents();
  EXPECT_FALSE(shownPicker());
}

TEST_F(AppFolderPageTest, ThePalettesMovePickOpensThePickerThatCreatesAFolder) {
  const QString id = makeNote(u"Reading list\n"_s);
  app->home()->openNote(id);
  spinEvents();
  const std::optional<Note> note = app->notes().findLiveNote(id);
  ASSERT_TRUE(note);
  app->home()->runFinderPick(MoveToFolderTarget{*note});
  spinEvents();
  FolderPicker *picker = shownPicker();
  ASSERT_TRUE(picker);
  // Where the palette stood: centred in the window.
  const QPoint at = picker->mapTo(app->window(), QPoint(0, 0));
  // If the window were 1001 wide and the picker 400, integer division would give 300 for a true
  // centre of 300.5; the tolerance of 2 absorbs such rounding.
  EXPECT_NEAR(at.x(), (app->window()->width() - FolderPicker::kWidth) / 2, 2);
  // The spaces around the name are deliberate: the folder must come out as "Ideas" without them.
  // This test makes no folder beforehand, so Return has to create one.
  QTest::keyClicks(picker->field(), u"  Ideas "_s);
  QTest::keyClick(picker->field(), Qt::Key_Return);
  const std::optional<QString> filed = folderOf(id);
  ASSERT_TRUE(filed);
  const FolderNode *made = app->folders()->tree().node(*filed);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->name, u"Ideas"_s);
}

TEST_F(AppFolderPageTest, AFolderTabShowsItsPageWhoseAddNotesPanelFilesLooseNotesWithUndo) {
  const QString filed = makeNote(u"Budget\n"_s);
  const QString loose = makeNote(u"Loose idea\n"_s);
  makeNote(u"Another loose one\n"_s);
  const QString work = makeFolder(u"Work"_s);
  const QString plans = makeFolder(u"Plans"_s, work);
  // fileNotes gives a value that tests false when the filing worked, hence the ASSERT_FALSE.
  ASSERT_FALSE(app->folders()->fileNotes({filed}, plans));
  app->window()->resize(1200, 800);
  HomeWorkspaceView *view = app->homeView();
  ASSERT_TRUE(view);
  view->openFolder(work, false);
  spinEvents(150);
  ASSERT_EQ(app->home()->folderPage(), work);
  auto *page = app->window()->findChild<FolderPage *>(u"folder-page-"_s + work);
  ASSERT_TRUE(page);
  ASSERT_TRUE(page->isVisible());
  // Budget is filed in Plans, not directly in Work, so the one note counted here shows that the
  // line includes notes in nested folders.
  EXPECT_EQ(page->findChild<QLabel *>(u"folder-page-holds"_s)->text(), u"1 note and 1 folder, in My notes"_s);
  ASSERT_TRUE(page->findChild<FolderCard *>(u"folder-card-"_s + plans));
  AddNotesToFolderSheet *sheet = page->addNotesSheet();
  ASSERT_TRUE(sheet) << "the panel is open by default";
  EXPECT_TRUE(page->addNotesDocked());
  auto *count = sheet->findChild<QLabel *>(u"add-notes-count"_s);
  ASSERT_TRUE(count);
  // The two loose notes made here, with whatever the first start wrote.
  const int loose0 = count->text().section(u' ', 0, 0).toInt();
  // toInt gives 0 when the label's first word is not a number, so this check also catches a label
  // that doesn't begin with its count.
  EXPECT_GE(loose0, 2);
  EXPECT_EQ(count->text(), addNotesCountText(loose0));
  auto *row = sheet->findChild<QAbstractButton *>(u"add-note-"_s + loose);
  ASSERT_TRUE(row);
  // The press on the row only chooses the note; it is filed when the add button is pressed.
  QTest::mouseClick(row, Qt::LeftButton);
  saveArtefact(u"folder-page"_s);
  QTest::mouseClick(sheet->addButton(), Qt::LeftButton);
  // The tree is read before any events are spun, so the filing has to happen within the click. The
  // labels are read only after spinEvents.
  EXPECT_EQ(folderOf(loose), work);
  ASSERT_TRUE(toasts() && toasts()->current());
  EXPECT_EQ(toasts()->current()->message, u"Added to \u201CWork\u201D"_s);
  spinEvents();
  EXPECT_EQ(page->findChild<QLabel *>(u"folder-page-holds"_s)->text(), u"2 notes and 1 folder, in My notes"_s);
  // The label follows the filing and its undo: with three loose notes at the start it goes from 3
  // to 2 here, and back to 3 after Undo.
  EXPECT_EQ(count->text(), addNotesCountText(loose0 - 1));
  toasts()->pressAction(toasts()->current()->id);
  spinEvents();
  EXPECT_EQ(folderOf(loose), std::nullopt);
  EXPECT_EQ(count->text(), addNotesCountText(loose0));

  // Closing the panel is remembered; the page offers Add notes again.
  QTest::mouseClick(sheet->findChild<QAbstractButton *>(u"add-notes-close"_s), Qt::LeftButton);
  spinEvents();
  EXPECT_FALSE(app->settings().addNotesShown());
  // The page no longer has a sheet from here on, so the sheet and count pointers taken earlier
  // must not be used below.
  EXPECT_FALSE(page->addNotesSheet());
  EXPECT_TRUE(page->findChild<QPushButton *>(u"folder-page-add-notes"_s)->isVisible());

  // A card opens its folder's page in the same tab.
  QTest::mouseClick(page->findChild<FolderCard *>(u"folder-card-"_s + plans), Qt::LeftButton);
  spinEvents(150);
  EXPECT_EQ(app->home()->folderPage(), plans);
}

TEST_F(AppFolderPageTest, AFolderPagesMoveToPicksTheNewParentInTheFolderPicker) {
  const QString work = makeFolder(u"Work"_s);
  const QString plans = makeFolder(u"Plans"_s, work);
  makeFolder(u"Q3"_s, plans);
  HomeWorkspaceView *view = app->homeView();
  ASSERT_TRUE(view);
  view->openFolder(plans, false);
  spinEvents(150);
  ASSERT_EQ(app->home()->folderPage(), plans);
  const QRectF anchor(view->mapToGlobal(QPoint(view->width() - 300, 40)), QSizeF(240, 200));
  view->header()->config().onMore(u"move"_s, anchor);
  spinEvents();
  FolderPicker *picker = shownPicker();
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->field()->placeholderText(), u"Find a folder"_s);
  // The tick marks the folder's present parent. The folder being moved is listed but disabled, as
  // it can't be put inside itself.
  EXPECT_TRUE(picker->findChild<QAbstractButton *>(u"folder-pick-"_s + work)->isChecked());
  EXPECT_FALSE(picker->findChild<QAbstractButton *>(u"folder-pick-"_s + plans)->isEnabled());
  EXPECT_FALSE(picker->findChild<QAbstractButton *>(u"folder-pick-new"_s));
  QTest::mouseClick(picker->findChild<QAbstractButton *>(u"folder-pick-top"_s), Qt::LeftButton);
  spinEvents();
  const FolderNode *moved = app->folders()->tree().node(plans);
  ASSERT_TRUE(moved);
  // A folder at the top level has no parent value at all.
  EXPECT_FALSE(moved->parent);
}

TEST_F(AppFolderPageTest, AFolderPagesNoteRowsOfferTheNoteMenuByPointerAndByTheMenuKey) {
  const QString budget = makeNote(u"Budget\n"_s);
  const QString work = makeFolder(u"Work"_s);
  const QString plans = makeFolder(u"Plans"_s, work);
  ASSERT_FALSE(app->folders()->fileNotes({budget}, work));
  app->window()->resize(1200, 800);
  HomeWorkspaceView *view = app->homeView();
  ASSERT_TRUE(view);
  view->openFolder(work, false);
  spinEvents(150);
  auto *page = app->window()->findChild<FolderPage *>(u"folder-page-"_s + work);
  ASSERT_TRUE(page && page->isVisible());
  NotesListView *list = page->notesList();
  const auto *rows = qobject_cast<const SidebarNoteRowModel *>(list->model());
  ASSERT_TRUE(rows);
  const int row = rows->rowOf(budget);
  // A negative row would mean the note is not in the list, and its index would have no rectangle
  // to press.
  ASSERT_GE(row, 0);

  // A right press on the row: the notes list's menu; Pin pins the note.
  const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
  // Only the press is sent, and the menu must already be up when it is looked for on the next
  // line. The release follows once an entry has been chosen.
  QTest::mousePress(list->viewport(), Qt::RightButton, {}, at);
  MenuView *menu = testing::shownMenuIn(*app->window());
  ASSERT_TRUE(menu);
  const QStringList labels = testing::menuLabels(menu);
  EXPECT_TRUE(labels.contains(u"Pin note"_s)) << labels.join(u", "_s).toStdString();
  EXPECT_TRUE(labels.contains(u"Move to folder…"_s));
  EXPECT_TRUE(labels.contains(u"Archive note"_s));
  saveArtefact(u"folder-page-note-menu"_s);
  // Entry keys end in the note's id, so the press also proves that the menu was built for this
  // note.
  ASSERT_TRUE(testing::pressMenuEntry(*menu, u"pin-note-"_s + budget));
  QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, at);
  spinEvents();
  const std::optional<HomeNote> pinned = app->home()->visibleNote(budget);
  ASSERT_TRUE(pinned);
  EXPECT_TRUE(pinned->pinned);

  // The menu key opens it from the keyboard; "Move to folder…" files the note in the picker.
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Menu);
  // The menu is looked up afresh, because the pointer from the right press belongs to a menu that
  // has already been used.
  menu = testing::shownMenuIn(*app->window());
  ASSERT_TRUE(menu);
  // The label has turned from "Pin note" to "Unpin note" because of the pin made above, so the
  // second half depends on the first.
  EXPECT_TRUE(testing::menuLabels(menu).contains(u"Unpin note"_s));
  ASSERT_TRUE(testing::pressMenuEntry(*menu, u"folder-note-"_s + budget));
  spinEvents();
  FolderPicker *picker = shownPicker();
  ASSERT_TRUE(picker);
  QTest::mouseClick(picker->findChild<QAbstractButton *>(u"folder-pick-"_s + plans), Qt::LeftButton);
  spinEvents();
  EXPECT_EQ(folderOf(budget), plans);
}

}  // namespace
}  // namespace tuvo
