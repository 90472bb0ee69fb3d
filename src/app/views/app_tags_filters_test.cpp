// Tags put on the active note and the notes list narrowed, in the running application.
#include "app/views/app_entry.h"
#include "editor/note/views/editor_info_row.h"
#include "editor/note/views/note_editor.h"
#include "app/views/testdata/in_process_app.h"
#include "model/note_store.h"
#include "model/records/tag_store.h"
#include "ui/home/home_workspace.h"
#include "ui/home/views/home_workspace_view.h"
#include "ui/home/views/panes_area.h"
#include "ui/home/views/notes_filter_chip.h"
#include "ui/home/views/view_menu_button.h"
#include "ui/home/views/view_menu_slot.h"
#include "ui/sidebar/views/notes_page_header.h"
#include "ui/sidebar/views/note_tag_row.h"
#include "ui/sidebar/views/sidebar.h"
#include "ui/sidebar/views/tag_chip.h"
#include "ui/sidebar/views/tag_picker_list.h"

#include <QAbstractButton>
#include <QEnterEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// Drives tagging and filtering through the widgets of the running application and checks the
// outcome in the tag store, the workspace and the sidebar. Tags get onto a note through a
// TagPickerList, reached from the header's command or from the button in the editor's tag row. The
// list is narrowed through the view menu or by clicking a tag's chip. Widgets may appear, change
// or go some time after the action, so the tests wait on a condition or run events before looking
// at them.
class AppTagsFiltersTest : public InProcessAppTest {
protected:
  QString makeNote(const QString &body) {
    return app->notes().createNote(body)->id;
  }
  // Reads the store and not the chips, so a test can tell a saved tag from one that is merely
  // shown.
  QStringList tagNamesOf(const QString &noteId) {
    QStringList names;
    for (const Tag &t : app->tags().tagsOf(noteId)) names.append(t.name.v);
    return names;
  }
};

TEST_F(AppTagsFiltersTest, TheTagsCommandOfTheMoreMenuTagsTheActiveNote) {
  const QString id = makeNote(u"Groceries\n"_s);
  const auto work = app->tags().createTag(u"Work"_s);
  ASSERT_TRUE(work);
  app->home()->openNote(id);
  spinEvents();
  // The command below is given no note id, so the note has to be the active one before it runs.
  ASSERT_EQ(app->home()->activeNoteId(), id);
  HomeWorkspaceView *view = app->homeView();
  ASSERT_TRUE(view);
  // A one-pixel rectangle in screen coordinates, 40 in from the view's right edge and 40 down: in
  // a view 1200 wide it lies at x 1160 of the view.
  const QRectF anchor(view->mapToGlobal(QPoint(view->width() - 40, 40)), QSizeF(1, 1));
  // Calls the header's handler directly with the command's key, so the menu itself is not opened
  // here.
  view->header()->config().onMore(u"tags"_s, anchor);
  spinEvents();
  auto *picker = app->window()->findChild<TagPickerList *>();
  ASSERT_TRUE(picker);
  EXPECT_TRUE(picker->isVisible());
  auto *row = picker->findChild<QAbstractButton *>(u"tag-row-"_s + work->id);
  ASSERT_TRUE(row);
  QTest::mouseClick(row, Qt::LeftButton);
  EXPECT_EQ(tagNamesOf(id), QStringList{u"Work"_s});
  // Closing may hide the picker or destroy it. The QPointer turns null in the second case, and the
  // check accepts either.
  const QPointer<TagPickerList> shown(picker);
  QTest::keyClick(picker->field(), Qt::Key_Escape);
  spinEvents();
  EXPECT_TRUE(shown.isNull() || !shown->isVisible());
}

TEST_F(AppTagsFiltersTest, TheViewMenuNarrowsTheListToArchivedNotesOfATagAndTheChipClearsIt) {
  const QString archivedWork = makeNote(u"Archived work\n"_s);
  const QString archivedOther = makeNote(u"Archived other\n"_s);
  const QString liveWork = makeNote(u"Live work\n"_s);
  const auto work = app->tags().createTag(u"Work"_s);
  ASSERT_TRUE(work);
  ASSERT_TRUE(app->tags().setNoteTags(archivedWork, {work->id}));
  ASSERT_TRUE(app->tags().setNoteTags(liveWork, {work->id}));
  // Each filter alone would leave two notes: the archive holds both archived ones, and Work is on
  // archivedWork and liveWork. Only the two filters together give archivedWork alone, so the list
  // checked below proves that both apply.
  app->home()->archiveNotes({archivedWork, archivedOther});
  app->window()->resize(1200, 800);
  app->home()->setNotesListOpen(true);
  spinEvents(150);
  auto *sidebar = app->window()->findChild<Sidebar *>();
  ASSERT_TRUE(sidebar);
  // Kept to compare with the list at the end, which must match it in order as well as content.
  const QStringList before = sidebar->visibleNoteIds();
  EXPECT_TRUE(before.contains(liveWork));
  EXPECT_FALSE(before.contains(archivedWork));
  auto *button = app->window()->findChild<ViewMenuButton *>();
  ASSERT_TRUE(button);
  // Looks the slot up on each use instead of holding a pointer to it across changes of the
  // filters.
  const auto slot = [&] { return app->window()->findChild<ViewMenuSlot *>(); };
  ASSERT_TRUE(slot());
  EXPECT_FALSE(slot()->chip());

  button->click();
  ASSERT_TRUE(button->isOpen());
  auto *archive = button->menuPanel()->findChild<QAbstractButton *>(u"notes-filter-archive"_s);
  ASSERT_TRUE(archive);
  QTest::mouseClick(archive, Qt::LeftButton);
  waitUntil([&] { return slot() && slot()->chip(); });
  EXPECT_FALSE(button->isOpen());
  EXPECT_EQ(app->home()->currentCollection(), NotesShow::archive);

  button->click();
  ASSERT_TRUE(button->isOpen());
  auto *tagsRow = button->menuPanel()->findChild<QAbstractButton *>(u"notes-filter-tags"_s);
  ASSERT_TRUE(tagsRow);
  QTest::mouseClick(tagsRow, Qt::LeftButton);
  // The tag rows are either in the menu's own panel, when the submenu takes its place, or in a
  // panel of their own, so the search starts in whichever is in use.
  QWidget *submenu = button->submenuReplacesMenu() ? button->menuPanel() : button->submenuPanel();
  ASSERT_TRUE(submenu);
  auto *workRow = submenu->findChild<QAbstractButton *>(u"tag-filter-"_s + work->id);
  ASSERT_TRUE(workRow);
  QTest::mouseClick(workRow, Qt::LeftButton);
  // A chip is already there for the archive, so its presence proves nothing; the wait is for its
  // text to change from "Archive".
  waitUntil([&] { return slot()->chip() && slot()->chip()->text() != u"Archive"_s; });
  EXPECT_TRUE(button->isOpen()) << "tag choices leave the menu open";
  EXPECT_EQ(sidebar->visibleNoteIds(), QStringList{archivedWork});
  ActiveFiltersChip *chip = slot()->chip();
  ASSERT_TRUE(chip);
  EXPECT_EQ(chip->text(), u"Archive · Work"_s);
  button->closePopover();
  spinEvents();

  QTest::mouseClick(chip, Qt::LeftButton);
  waitUntil([&] { return !slot()->chip(); });
  // One click on the chip clears both the collection and the tag.
  EXPECT_EQ(app->home()->currentCollection(), NotesShow::all);
  EXPECT_EQ(sidebar->visibleNoteIds(), before);
  EXPECT_FALSE(slot()->chip());
}

TEST_F(AppTagsFiltersTest, TheEditorsTagRowAddsATagThroughThePickerShowsItsChipAndRemovesIt) {
  const QString id = makeNote(u"Groceries\nmilk\n"_s);
  app->window()->resize(1200, 800);
  app->home()->openNote(id);
  spinEvents(150);
  auto *editor = qobject_cast<NoteEditor *>(app->homeView()->panesArea()->editorOf(id));
  ASSERT_TRUE(editor);
  auto *info = editor->findChild<EditorInfoRow *>();
  ASSERT_TRUE(info);
  waitUntil([&] { return info->tagRow() && info->tagRow()->isVisible(); });
  auto *add = editor->findChild<AddTagButton *>(u"note-add-tag"_s);
  ASSERT_TRUE(add);
  EXPECT_TRUE(add->isVisible());
  EXPECT_TRUE(editor->findChildren<TagChip *>().isEmpty()) << "an untagged note shows the button alone";

  QTest::mouseClick(add, Qt::LeftButton);
  ASSERT_TRUE(add->isOpen());
  TagPickerList *picker = add->picker();
  ASSERT_TRUE(picker);
  EXPECT_TRUE(picker->isVisible());
  const QWidget *panel = add->overlayPanel();
  // The panel's position is relative to its parent, so the button's corner is taken through screen
  // coordinates into that parent's before the two are compared.
  const QPoint below = panel->parentWidget()->mapFromGlobal(add->mapToGlobal(add->rect().bottomLeft()));
  EXPECT_EQ(panel->x(), below.x()) << "the picker opens under the button's left edge";
  // bottomLeft() is the button's last pixel row, not the one after it. If that row is at 123, the
  // panel may start at 123 or lower down, but not at 122.
  EXPECT_GT(panel->y(), below.y() - 1);
  // No tag has this name yet, so Return has to create the tag and put it on the note in one go.
  QTest::keyClicks(picker->field(), u"Errands"_s);
  QTest::keyClick(picker->field(), Qt::Key_Return);
  ASSERT_EQ(tagNamesOf(id), QStringList{u"Errands"_s});
  EXPECT_TRUE(picker->field()->text().isEmpty());
  // The picker made the tag, so its id comes from the store. value(0) gives a default Tag for an
  // empty list where an index would be out of range.
  const QString tagId = app->tags().tagsOf(id).value(0).id;
  add->click();
  spinEvents();
  EXPECT_FALSE(add->isOpen()) << "the button closes the picker it opened";

  waitUntil([&] {
    auto *chip = editor->findChild<TagChip *>(u"tag-chip-"_s + tagId);
    return chip && chip->isVisible();
  });
  auto *chip = editor->findChild<TagChip *>(u"tag-chip-"_s + tagId);
  ASSERT_TRUE(chip);
  EXPECT_EQ(chip->tag().name.v, u"Errands"_s);
  // The button follows the chips once the row has laid out its new chip.
  waitUntil([&] { return add->mapTo(editor, QPoint(0, 0)).x() > chip->mapTo(editor, QPoint(chip->width(), 0)).x(); });
  if (qEnvironmentVariableIsSet("TUVO_SAVE_PNG")) editor->grab().save(u"/tmp/editor-tag-row.png"_s);

  // Clicks near the chip's left end, away from removeRect(), since a click there takes the tag off
  // the note instead of filtering by it.
  QTest::mouseClick(chip, Qt::LeftButton, {}, QPoint(6, chip->height() / 2));
  spinEvents();
  EXPECT_EQ(app->home()->filters().tags.tags, QSet<QString>{tagId}) << "a chip lists the notes with its tag";

  // The enter event is sent by hand to put the chip into its hovered state, which is asserted
  // before the click on the remove area.
  QEnterEvent enter(QPointF(chip->removeRect().center()), QPointF(chip->removeRect().center()),
                    QPointF(chip->mapToGlobal(chip->removeRect().center())));
  QCoreApplication::sendEvent(chip, &enter);
  ASSERT_TRUE(chip->hovered());
  QTest::mouseClick(chip, Qt::LeftButton, {}, chip->removeRect().center());
  EXPECT_TRUE(tagNamesOf(id).isEmpty());
  // The store is already checked, but the chip widget may go later. The chip pointer is not used
  // from here on, as the widget may be destroyed.
  waitUntil([&] { return editor->findChildren<TagChip *>().isEmpty(); });
  EXPECT_TRUE(add->isVisible()) << "the button stays for the next tag";
}

}  // namespace
}  // namespace tuvo
