// The sidebar's folder tree in the running application: making, renaming, filing into and
// deleting a folder, each with what the person is told and Undo.
#include "app/views/app_entry.h"
#include "app/views/testdata/in_process_app.h"
#include "model/note_store.h"
#include "model/records/folder_store.h"
#include "settings/app_settings.h"
#include "testing/kit/menu_probe.h"
#include "ui/home/home_workspace.h"
#include "ui/home/views/home_workspace_view.h"
#include "ui/home/views/note_drag_mime.h"
#include "ui/home/views/note_tab_strip.h"
#include "kit/toast_center.h"
#include "kit/views/menu_view.h"
#include "kit/views/toast_view.h"
#include "ui/sidebar/views/folder_name_field.h"
#include "ui/sidebar/views/folder_tree_view.h"
#include "ui/sidebar/views/folder_tree_view_switch.h"
#include "ui/sidebar/views/notes_page_header.h"
#include "ui/sidebar/views/sidebar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// The fixture drives the real window of the `app` that its base class starts, and reads results
// back from the folder store, the tree's rows, the workspace and the current toast. The input
// helpers end by spinning the event loop, so a check after one sees the work it queued. A failed
// ASSERT inside a void helper leaves only that helper; the test body runs on, so tests check the
// outcome themselves.
class AppFoldersTest : public InProcessAppTest {
protected:
  Sidebar *sidebar() { return app->window()->findChild<Sidebar *>(); }
  FolderStore &folders() { return *app->folders(); }
  const ToastCenter *toasts() { return toastCenterFor(app->window()); }
  // Gives an empty string when there is no toast centre or no current toast, so a comparison with
  // the expected words fails instead of dereferencing null.
  QString toastText() {
    const ToastCenter *center = toasts();
    return center && center->current() ? center->current()->message : QString();
  }
  // Acts on whichever toast is current at the call, so it has to follow the step it should undo
  // before another step puts up its own toast.
  void pressToastAction() {
    ToastCenter *center = toastCenterFor(app->window());
    ASSERT_TRUE(center && center->current());
    center->pressAction(center->current()->id);
    spinEvents();
  }
  MenuView *openMenu() {
    return tuvo::testing::shownMenuIn(*app->window());
  }
  // Picks the entry by key, not by its label. The keys end in the id of the folder or note, such
  // as "rename-folder-" plus the folder's id, so a menu opened for the wrong row has no match and
  // is reported.
  void choose(const QString &key) {
    MenuView *menu = openMenu();
    ASSERT_TRUE(menu);
    if (!tuvo::testing::pressMenuEntry(*menu, key)) ADD_FAILURE() << "no entry " << key.toStdString();
    spinEvents();
  }
  // Selects what the field holds before typing, so the new name replaces it: in a field prefilled
  // with "Work", typing "Office" gives "Office" and not a mix of both. Return then submits the
  // name.
  void typeName(QLineEdit *edit, const QString &name) {
    ASSERT_TRUE(edit);
    edit->selectAll();
    QTest::keyClicks(edit, name);
    QTest::keyClick(edit, Qt::Key_Return);
    spinEvents();
  }
  // Shows the folder tree through the switch at the sidebar's foot.
  FolderTreeView *showFolders() {
    app->window()->resize(1200, 800);
    app->home()->setNotesListOpen(true);
    spinEvents(150);
    Sidebar *bar = sidebar();
    if (!bar || !bar->foldersSwitch()) return nullptr;
    NotesFoldersSwitch *toggle = bar->foldersSwitch();
    // Clicks the middle of the segment for folders; the switch draws both choices in one widget,
    // so the position decides which one is chosen.
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->segmentRect(true).center());
    spinEvents(100);
    // Null unless the click really brought the folders up, which is why callers assert the pointer
    // before using the tree.
    return bar->showingFolders() ? bar->folderTree() : nullptr;
  }
  // Plays a drag by sending the enter, move and drop events straight to the viewport, with no drag
  // loop running. The list must hold at least one id, since the first stands for the dragged note.
  void dropNotes(FolderTreeView *tree, const QString &folderId, const QStringList &ids) {
    const int row = tree->rowIndexOf(u"folder-"_s + folderId);
    // A missing row is -1, which has no useful rectangle to aim at.
    ASSERT_GE(row, 0);
    // The events keep only a bare pointer to this data, so it has to live until the drop has been
    // handled.
    std::unique_ptr<QMimeData> mime(noteDragMimeData({ids.first(), u"Note"_s, ids}));
    const QPointF at = tree->rowRect(row).center();
    QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, mime.get(), Qt::LeftButton, {});
    // Qt passes later move and drop events to the widget that accepted the enter event, so this
    // one must come first.
    QApplication::sendEvent(tree->viewport(), &enter);
    QDragMoveEvent move(at.toPoint(), Qt::MoveAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(tree->viewport(), &move);
    // A real drag could not drop where its last move was refused, so the drop is sent only after
    // the move is accepted.
    ASSERT_TRUE(move.isAccepted());
    QDropEvent drop(at, Qt::MoveAction, mime.get(), Qt::LeftButton, {});
    QApplication::sendEvent(tree->viewport(), &drop);
    spinEvents();
  }
};

// One note and one folder go through the whole sequence, and each step relies on the last: the
// rename decides the name in both later toasts, and the second drop gives the deletion a note to
// move and Undo a note to put back.
TEST_F(AppFoldersTest, AFolderIsMadeRenamedFiledIntoAndDeletedWithUndoInTheWindow) {
  const QString noteId = app->notes().createNote(u"Groceries\n"_s)->id;
  FolderTreeView *tree = showFolders();
  ASSERT_TRUE(tree);
  EXPECT_TRUE(tree->emptyState()->isVisible());

  // New folder: the field replaces the empty state; Enter makes the folder and opens its page.
  QTest::mouseClick(sidebar()->newFolderButton(), Qt::LeftButton);
  spinEvents();
  ASSERT_TRUE(tree->nameField());
  EXPECT_FALSE(tree->emptyState()->isVisible());
  typeName(tree->nameField()->edit(), u"Work"_s);
  // Stops here if the folder was not made, because the next line takes the first of the list.
  ASSERT_EQ(folders().tree().topLevel().size(), 1);
  const QString workId = folders().tree().topLevel().first().id;
  EXPECT_FALSE(tree->nameField());
  EXPECT_GE(tree->rowIndexOf(u"folder-"_s + workId), 0);
  EXPECT_EQ(app->home()->folderPage(), workId);

  // Rename in place from the row's menu.
  tree->openFolderMenu(tree->viewport()->mapToGlobal(QPoint(40, 10)), *folders().tree().node(workId));
  spinEvents();
  choose(u"rename-folder-"_s + workId);
  ASSERT_TRUE(tree->nameField());
  typeName(tree->nameField()->edit(), u"Projects"_s);
  EXPECT_EQ(folders().tree().node(workId)->name, u"Projects"_s);

  // A note dropped on the row is filed there; Undo takes it out again.
  dropNotes(tree, workId, {noteId});
  EXPECT_EQ(folders().tree().shownFolderOfNote(noteId), workId);
  EXPECT_EQ(toastText(), u"Moved to “Projects”"_s);
  pressToastAction();
  // No value means that the note is in no folder, which is where it began.
  EXPECT_EQ(folders().tree().shownFolderOfNote(noteId), std::nullopt);
  // Undo has just taken the note out, so it is filed again for the deletion below.
  dropNotes(tree, workId, {noteId});
  ASSERT_EQ(folders().tree().shownFolderOfNote(noteId), workId);

  // Delete asks first; Undo brings the folder back with its note.
  tree->openFolderMenu(tree->viewport()->mapToGlobal(QPoint(40, 10)), *folders().tree().node(workId));
  spinEvents();
  choose(u"delete-folder-"_s + workId);
  auto *confirm = app->window()->findChild<QAbstractButton *>(u"folder-delete-confirm"_s);
  ASSERT_TRUE(confirm);
  auto *body = app->window()->findChild<QWidget *>(u"delete-folder-body"_s);
  ASSERT_TRUE(body);
  // The text is read as a Qt property, so the test needs no knowledge of the label's class. With
  // one note in the folder the sentence is in the singular.
  EXPECT_EQ(body->property("text").toString(), u"Its note moves to My notes."_s);
  QTest::mouseClick(confirm, Qt::LeftButton);
  spinEvents();
  EXPECT_FALSE(folders().tree().node(workId));
  EXPECT_EQ(tree->rowIndexOf(u"folder-"_s + workId), -1);
  EXPECT_EQ(toastText(), u"Deleted “Projects”"_s);
  pressToastAction();
  // The lookup uses the old id, so Undo has to restore the same folder and not make another with
  // the same name.
  ASSERT_TRUE(folders().tree().node(workId));
  EXPECT_EQ(folders().tree().shownFolderOfNote(noteId), workId);
  EXPECT_GE(tree->rowIndexOf(u"folder-"_s + workId), 0);
}

TEST_F(AppFoldersTest, ACtrlClickOpensThePageInABackgroundTabAndLeavesTheFolderClosed) {
  const auto work = folders().createFolder(u"Work"_s, std::nullopt);
  ASSERT_TRUE(work);
  ASSERT_TRUE(folders().createFolder(u"Inside"_s, work->id));
  const QString noteId = app->notes().createNote(u"Groceries\n"_s)->id;
  // Opens a note first so that there is an active tab whose id can be compared after the click.
  app->home()->openNote(noteId);
  spinEvents();
  FolderTreeView *tree = showFolders();
  ASSERT_TRUE(tree);
  const int activeBefore = app->home()->workspace().activeTab()->id;
  const qsizetype tabsBefore = app->home()->workspace().tabs().size();
  const int row = tree->rowIndexOf(u"folder-"_s + work->id);
  ASSERT_GE(row, 0);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier, tree->rowRect(row).center());
  spinEvents();
  EXPECT_EQ(app->home()->workspace().tabs().size(), tabsBefore + 1);
  EXPECT_GE(app->home()->workspace().tabIndexOfFolder(work->id), 0);
  EXPECT_EQ(app->home()->workspace().activeTab()->id, activeBefore);
  // The tree's open folders are kept in the settings, so the check reads them there and not from
  // the rows.
  EXPECT_FALSE(app->settings().openFolders().contains(work->id));
  // A plain click shows it in place and opens it in the tree.
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->rowRect(tree->rowIndexOf(u"folder-"_s + work->id)).center());
  spinEvents();
  EXPECT_EQ(app->home()->folderPage(), work->id);
  EXPECT_TRUE(app->settings().openFolders().contains(work->id));
}

TEST_F(AppFoldersTest, AFolderPagesMoreMenuRenamesTheFolderInAPopover) {
  const auto work = folders().createFolder(u"Work"_s, std::nullopt);
  ASSERT_TRUE(work);
  app->window()->resize(1200, 800);
  HomeWorkspaceView *view = app->homeView();
  ASSERT_TRUE(view);
  view->openFolder(work->id, false);
  spinEvents(100);
  ASSERT_EQ(app->home()->folderPage(), work->id);
  // A one-pixel anchor in global coordinates, 40 pixels in from the view's right edge and 40 down:
  // in a view 900 wide it starts at x = 860.
  const QRectF anchor(view->mapToGlobal(QPoint(view->width() - 40, 40)), QSizeF(1, 1));
  // Calls the header's handler with the entry's key, as choosing "rename" would, without opening
  // the menu itself.
  view->header()->config().onMore(u"rename"_s, anchor);
  spinEvents();
  auto *popover = app->window()->findChild<QWidget *>(u"folder-name-popover"_s);
  ASSERT_TRUE(popover);
  auto *field = popover->findChild<FolderNameDialog *>();
  ASSERT_TRUE(field);
  EXPECT_EQ(field->edit()->text(), u"Work"_s);
  // A taken name stays on show under the field; another closes the popover.
  ASSERT_TRUE(folders().createFolder(u"Home"_s, std::nullopt));
  // "home" is refused although the other folder is "Home", so names that differ only in case count
  // as the same.
  typeName(field->edit(), u"home"_s);
  // This has to stop the test on failure: had the name been accepted, the popover would be closing
  // and the next line would type into its field.
  ASSERT_EQ(field->refusal(), FolderRefusal::nameTaken);
  typeName(field->edit(), u"Office"_s);
  EXPECT_EQ(folders().tree().node(work->id)->name, u"Office"_s);
  // The folder's tab takes the new name.
  ASSERT_GE(app->home()->workspace().tabIndexOfFolder(work->id), 0);
  spinEvents();
  // Titles are gathered from every tab strip in the window, so the test does not depend on which
  // strip holds the folder's tab.
  QStringList titles;
  for (const NoteTabStrip *strip : app->window()->findChildren<NoteTabStrip *>()) {
    for (const NoteTabView *tab : strip->tabViews()) titles.append(tab->inputs().item.title);
  }
  EXPECT_TRUE(titles.contains(u"Office"_s)) << titles.join(u", "_s).toStdString();
  // The old title must be gone too, which shows that the tab was renamed and not joined by a
  // second one.
  EXPECT_FALSE(titles.contains(u"Work"_s));
}

TEST_F(AppFoldersTest, AFiledNoteInTheTreeOpensTheNotesListMenu) {
  const auto work = folders().createFolder(u"Work"_s, std::nullopt);
  ASSERT_TRUE(work);
  const QString noteId = app->notes().createNote(u"Groceries\n"_s)->id;
  // Filing returns a refusal, so an empty result is success.
  ASSERT_FALSE(folders().fileNotes({noteId}, work->id));
  // The folder is marked open before the tree is shown, so that the note inside it has a row to
  // find.
  app->settings().setOpenFolders(work->id, true);
  FolderTreeView *tree = showFolders();
  ASSERT_TRUE(tree);
  const int row = tree->rowIndexOf(u"note-"_s + noteId);
  ASSERT_GE(row, 0);
  QTest::mousePress(tree->viewport(), Qt::RightButton, {}, tree->rowRect(row).center());
  QTest::mouseRelease(tree->viewport(), Qt::RightButton, {}, tree->rowRect(row).center());
  MenuView *menu = openMenu();
  ASSERT_TRUE(menu);
  const QStringList labels = tuvo::testing::menuLabels(menu);
  EXPECT_TRUE(labels.contains(u"Move to folder…"_s)) << labels.join(u", "_s).toStdString();
  choose(u"pin-note-"_s + noteId);
  // Read again after the choice, since this is the note as the workspace now shows it.
  const std::optional<HomeNote> pinned = app->home()->visibleNote(noteId);
  ASSERT_TRUE(pinned);
  EXPECT_TRUE(pinned->pinned);
}

}  // namespace
}  // namespace tuvo
