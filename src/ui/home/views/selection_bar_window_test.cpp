/*
 * Drives the notes list, its selection bar, the row menus and note drags inside a whole workspace
 * window. Each window test calls startWithSidebar, sends mouse events to the list's viewport, lets
 * the work settle, and then checks the sidebar, the home selection and the library. The scheduler
 * and the drag execution are supplied by the fixture, so long presses, hover delays and drops run
 * without real waiting or a real system drag. The last test needs no window and tries the folder
 * hover target on a bare widget.
 */
#include "ui/home/home_workspace.h"
#include "ui/home/views/home_sidebar_binding.h"
#include "ui/home/views/note_drag_mime.h"
#include "ui/home/views/note_draggable.h"
#include "kit/views/menu_view.h"
#include "kit/views/popover.h"
#include "ui/sidebar/views/notes_list_view.h"
#include "ui/sidebar/views/selection_bar_view.h"
#include "ui/sidebar/views/sidebar.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

#include "testing/kit/menu_probe.h"
#include "testing/test_environment.h"
#include "ui/home/views/testdata/workspace_view_fixture.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace tuvo {
namespace {

using namespace tuvo::testing;

// The workspace window with the real notes list; notes a..d, none opened yet.
class ListSelectWindowTest : public WorkspaceViewFixture {
protected:
  Sidebar *sidebar = nullptr;
  // Read when a drag starts, not when the window is built, so a test may set it after
  // startWithSidebar but must do so before its mouse moves.
  NoteDragExec dragExec;  // how a note drag out of the list is carried out
  // Copied into the service while the window starts; a value set after startWithSidebar has no
  // effect.
  std::optional<double> sidebarWidth;  // the stored width, when a test needs the full selection bar

  void startWithSidebar() {
    // This hook has to be in place before start(), which runs it; the sidebar pointer it sets is
    // used right afterwards.
    moreServices = [this](HomeViewServices &services) {
      if (sidebarWidth) services.sidebarWidth = [width = *sidebarWidth] { return width; };
      HomeSidebarServices s;
      s.notes = [](const QStringList &ids) {
        QList<Note> out;
        for (const QString &id : ids) {
          NoteData d;
          d.id = id;
          d.body = u"Note "_s + id + u"\nsecond line"_s;
          // Each note is an hour older than the one before: the first id gets the same instant as
          // s.now, the second 3,600,000 ms less. Newest first is therefore the order of the ids.
          d.updatedAt = Instant::fromMillis(1'800'000'000'000 - qint64(out.size()) * 3'600'000);
          out.append(Note(std::move(d)));
        }
        return out;
      };
      s.now = [] { return Instant::fromMillis(1'800'000'000'000); };
      s.foldersPresent = [] { return true; };  // picked notes drag only when they can be filed
      s.dragNotes = [this](const NoteDragData &data, QWidget *source) { runNoteDrag(source, data, dragExec); };
      sidebar = static_cast<Sidebar *>(HomeSidebarBinding::create(*home, std::move(s)));
      services.notesList = sidebar;
    };
    start();
    // Without this, a change in the library would not reach home, and checks of the visible ids
    // after archiving would see the old list.
    library.changed = [this] { home->onNotesChanged(); };  // as the store announces its changes
    settle();
    // The list exists only after start(). Sharing the fixture's scheduler lets a test step through
    // the long press delay with advance().
    sidebar->list()->setScheduler(&scheduler);
  }
  // Scheduled work runs first, as it may post Qt events, which are then handled. A test that needs
  // time to pass calls scheduler.advance itself.
  void settle() {
    scheduler.runDue();
    QCoreApplication::processEvents();
  }
  NotesListView *list() { return sidebar->list(); }
  // The rectangle is worked out from the current rows, so ask again after the list changes instead
  // of keeping an old one. The note must be in the list.
  QRect rowRect(const QString &id) {
    return list()->visualRect(list()->model()->index(sidebar->rows()->rowOf(id), 0));
  }
  void click(const QString &id, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, mods, rowRect(id).center());
    settle();
  }
  // Sends one raw event, so a gesture can be built step by step. For a move, button is NoButton
  // while held keeps the left button; for a release it is the other way round. It does not settle,
  // so the caller decides when pending work runs.
  void mouse(QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons held) {
    QWidget *viewport = list()->viewport();
    QMouseEvent event(type, QPointF(pos), QPointF(viewport->mapToGlobal(pos)), button, held, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
  }
  MenuView *openMenu() {
    return tuvo::testing::shownMenuIn(*view->window());
  }
  // Chooses the entry with this key in the open menu.
  void choose(MenuView *menu, const QString &key) {
    // A missing entry marks the test as failed but does not stop it, so later checks may fail as a
    // result.
    if (!tuvo::testing::pressMenuEntry(*menu, key)) ADD_FAILURE() << "no entry " << key.toStdString();
    settle();
  }
  // Gives null when the bar has no button with this key at the moment, so callers check before
  // clicking. Look the button up again after the bar's mode changes.
  QAbstractButton *barButton(const QString &key) {
    return sidebar->selectionBar()->findChild<QAbstractButton *>(key);
  }
};

TEST_F(ListSelectWindowTest, PickedNotesAreArchivedFromTheSelectionBar) {
  startWithSidebar();
  ASSERT_EQ(sidebar->visibleNoteIds(), (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s}));
  home->selection().clear();
  settle();
  EXPECT_FALSE(sidebar->selectionBar()->isVisible()) << "no bar outside selection in the normal view";

  click(u"a"_s, Qt::ControlModifier);
  click(u"b"_s, Qt::ControlModifier);
  // Shift extends from the last picked note, b, to c, and keeps a, which makes three.
  click(u"c"_s, Qt::ShiftModifier);
  ASSERT_EQ(home->selection().selectedSet(), (QSet<QString>{u"a"_s, u"b"_s, u"c"_s}));
  ASSERT_TRUE(sidebar->selectionBar()->isVisible());
  EXPECT_EQ(sidebar->selectionBar()->plan().title, u"3 selected"_s);

  QAbstractButton *archive = barButton(u"picked-archive"_s);
  ASSERT_NE(archive, nullptr);
  EXPECT_EQ(archive->toolTip(), u"Archive"_s);
  // Only growth is checked later, so toasts shown earlier do not matter.
  const qsizetype toastsBefore = toasts.shown.size();
  QTest::mouseClick(archive, Qt::LeftButton);
  settle();
  for (const QString &id : {u"a"_s, u"b"_s, u"c"_s}) EXPECT_TRUE(library.notes[id].archived) << id.toStdString();
  EXPECT_FALSE(library.notes[u"d"_s].archived);
  EXPECT_GT(toasts.shown.size(), toastsBefore) << "an undo toast";
  EXPECT_FALSE(home->selection().active()) << "the action ends selecting";
  EXPECT_EQ(sidebar->visibleNoteIds(), QStringList{u"d"_s});
  EXPECT_FALSE(sidebar->selectionBar()->isVisible());
}

TEST_F(ListSelectWindowTest, ArchiveAtRestOffersToStartSelecting) {
  // Set before the window starts, so the first load already sees it and no change has to be
  // announced.
  library.notes[u"c"_s].archived = true;
  startWithSidebar();
  home->showCollection(NotesShow::archive);
  settle();
  ASSERT_EQ(sidebar->visibleNoteIds(), QStringList{u"c"_s});
  ASSERT_TRUE(sidebar->selectionBar()->isVisible()) << "Archive shows the bar without selection mode";
  QAbstractButton *start = barButton(u"archive-start-selecting"_s);
  ASSERT_NE(start, nullptr);
  EXPECT_NE(barButton(u"archive-delete-all"_s), nullptr);
  QTest::mouseClick(start, Qt::LeftButton);
  settle();
  // Selecting is now on although nothing is picked, which is why the title is a prompt and not a
  // count.
  EXPECT_TRUE(home->selection().isExplicit());
  EXPECT_EQ(sidebar->selectionBar()->plan().title, u"Select notes"_s);
  QAbstractButton *all = barButton(u"pick-all"_s);
  ASSERT_NE(all, nullptr);
  ASSERT_NE(barButton(u"pick-done"_s), nullptr);
  // Picks just the notes on show: c alone, as a, b and d are not in the archive.
  QTest::mouseClick(all, Qt::LeftButton);
  settle();
  EXPECT_EQ(home->selection().selected(), QStringList{u"c"_s});
  QTest::mouseClick(barButton(u"pick-done"_s), Qt::LeftButton);
  settle();
  EXPECT_FALSE(home->selection().active());
}

TEST_F(ListSelectWindowTest, RightPressOpensTheRowMenuAndRunsTheChoice) {
  startWithSidebar();
  home->selection().clear();
  settle();
  // A press without a release is enough to open the menu.
  QTest::mousePress(list()->viewport(), Qt::RightButton, Qt::NoModifier, rowRect(u"c"_s).center());
  settle();
  MenuView *menu = openMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->navigator().entries().first().kind, MenuEntry::Kind::action) << "the one-note menu has no header";
  choose(menu, u"archive-note-c"_s);
  EXPECT_TRUE(library.notes[u"c"_s].archived);
  EXPECT_EQ(sidebar->visibleNoteIds(), (QStringList{u"a"_s, u"b"_s, u"d"_s}));

  // A choice that arrives after its row left the list does nothing.
  QTest::mousePress(list()->viewport(), Qt::RightButton, Qt::NoModifier, rowRect(u"d"_s).center());
  settle();
  menu = openMenu();
  ASSERT_NE(menu, nullptr);
  // Archives d behind its open menu. The row's absence is asserted before the choice, so the check
  // on pinned really covers a late choice.
  home->archiveNotes({u"d"_s});
  settle();
  ASSERT_EQ(sidebar->rows()->rowOf(u"d"_s), -1);
  choose(menu, u"pin-note-d"_s);
  EXPECT_FALSE(library.notes[u"d"_s].pinned);
}

TEST_F(ListSelectWindowTest, InSelectionModeTheMenuCountsTheRowItWasOpenedOn) {
  startWithSidebar();
  home->selection().clear();
  click(u"a"_s, Qt::ControlModifier);
  click(u"b"_s, Qt::ControlModifier);
  ASSERT_EQ(home->selection().count(), 2);
  // The two picked notes and the row under the pointer make the three that the header counts.
  QTest::mousePress(list()->viewport(), Qt::RightButton, Qt::NoModifier, rowRect(u"d"_s).center());
  settle();
  EXPECT_TRUE(home->selection().contains(u"d"_s)) << "the unselected row joins first";
  MenuView *menu = openMenu();
  ASSERT_NE(menu, nullptr);
  const MenuEntry &header = menu->navigator().entries().first();
  EXPECT_EQ(header.kind, MenuEntry::Kind::header);
  EXPECT_EQ(header.headerText, u"3 notes"_s);
  // The key ends with the id of the row the menu was opened on, yet the action covers all three
  // selected notes.
  choose(menu, u"picked-pin-note-d"_s);
  for (const QString &id : {u"a"_s, u"b"_s, u"d"_s}) EXPECT_TRUE(library.notes[id].pinned) << id.toStdString();
  EXPECT_FALSE(library.notes[u"c"_s].pinned);
  EXPECT_FALSE(home->selection().active());
}

TEST_F(ListSelectWindowTest, HoverButtonLongPressAndAssistiveActions) {
  startWithSidebar();
  home->selection().clear();
  settle();
  QTest::mouseMove(list()->viewport(), rowRect(u"b"_s).center());
  settle();
  QWidget *button = list()->actionsButton();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->objectName(), u"note-actions-b"_s);
  EXPECT_EQ(button->toolTip(), u"Note actions"_s);
  // The button's top right corner, moved one pixel inwards, must fall within the row it belongs
  // to.
  EXPECT_TRUE(rowRect(u"b"_s).contains(button->geometry().topRight() + QPoint(-1, 1)));

  // A long press opens the menu after half a second, not before.
  mouse(QEvent::MouseButtonPress, rowRect(u"c"_s).center(), Qt::LeftButton, Qt::LeftButton);
  // 400 ms is still too short; the further 100 ms below reach the half second exactly.
  scheduler.advance(400ms);
  QCoreApplication::processEvents();
  EXPECT_EQ(openMenu(), nullptr);
  scheduler.advance(100ms);
  QCoreApplication::processEvents();
  MenuView *menu = openMenu();
  ASSERT_NE(menu, nullptr);
  // The button is released only after the menu is up, as happens with a real long press; the list
  // must not take this for a click on c.
  mouse(QEvent::MouseButtonRelease, rowRect(u"c"_s).center(), Qt::LeftButton, Qt::NoButton);
  settle();
  EXPECT_NE(home->activeNoteId(), u"c"_s) << "the release after a long press opens nothing";
  menu->dismiss();
  settle();

  // Every entry is an action of the row for assistive technology.
  QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(list());
  ASSERT_NE(accessible, nullptr);
  // The accessible child index is the same as the row number in the list.
  QAccessibleInterface *row = accessible->child(sidebar->rows()->rowOf(u"b"_s));
  ASSERT_NE(row, nullptr);
  ASSERT_NE(row->actionInterface(), nullptr);
  const QStringList actions = row->actionInterface()->actionNames();
  for (const QString &label : {u"Open in new tab"_s, u"Pin note"_s, u"Move to Hidden Notes"_s, u"Archive note"_s})
    EXPECT_TRUE(actions.contains(label)) << label.toStdString();
  const QString active = home->activeNoteId();
  ASSERT_FALSE(active.isEmpty());
  // Outside selection mode, "selected" means the note being edited. Once selection mode is on,
  // further down, it also holds for a picked note.
  EXPECT_TRUE(accessible->child(sidebar->rows()->rowOf(active))->state().selected) << "the edited note";
  EXPECT_FALSE(row->state().selected);
  row->actionInterface()->doAction(u"Pin note"_s);
  settle();
  EXPECT_TRUE(library.notes[u"b"_s].pinned);

  // In selection mode the hover button stays away.
  click(u"c"_s, Qt::ControlModifier);
  ASSERT_TRUE(home->selection().active());
  EXPECT_TRUE(accessible->child(sidebar->rows()->rowOf(u"c"_s))->state().selected) << "a picked note";
  QTest::mouseMove(list()->viewport(), rowRect(u"d"_s).center());
  settle();
  EXPECT_EQ(list()->actionsButton(), nullptr);
}

TEST_F(ListSelectWindowTest, TagsAndFoldersOpenTheirPickersForTheRightNotes) {
  // Wide enough for every button of two picked notes beside their whole title.
  sidebarWidth = 400;
  startWithSidebar();
  QList<QStringList> tagged;
  // Stands in for the tags picker: it records the ids it is asked about and returns no widget. It
  // is made after the window because it needs the view as its parent.
  new TagsScope(
      [&](const QStringList &ids, std::function<void()>) -> QWidget * {
        tagged << ids;
        return nullptr;
      },
      view.get());
  home->selection().clear();
  settle();
  QTest::mousePress(list()->viewport(), Qt::RightButton, Qt::NoModifier, rowRect(u"b"_s).center());
  settle();
  MenuView *menu = openMenu();
  ASSERT_NE(menu, nullptr);
  choose(menu, u"tags-note-b"_s);
  ASSERT_EQ(tagged.size(), 1);
  EXPECT_EQ(tagged.first(), QStringList{u"b"_s});

  QTest::mousePress(list()->viewport(), Qt::RightButton, Qt::NoModifier, rowRect(u"c"_s).center());
  settle();
  menu = openMenu();
  ASSERT_NE(menu, nullptr);
  choose(menu, u"folder-note-c"_s);
  ASSERT_TRUE(dialogs.folderPick);
  EXPECT_EQ(dialogs.folderPick->noteIds, QStringList{u"c"_s});

  // The bar's tags button reads "Tags" and takes the picked notes.
  click(u"b"_s, Qt::ControlModifier);
  click(u"d"_s, Qt::ControlModifier);
  QAbstractButton *tags = barButton(u"picked-tags"_s);
  ASSERT_NE(tags, nullptr);
  EXPECT_EQ(tags->toolTip(), u"Tags"_s);
  QTest::mouseClick(tags, Qt::LeftButton);
  settle();
  ASSERT_EQ(tagged.size(), 2);
  // Compared as sets, so the order of the ids is left open. The next check makes sure that a
  // picked note is really among them.
  EXPECT_EQ(QSet<QString>(tagged.last().cbegin(), tagged.last().cend()), home->selection().selectedSet());
  EXPECT_TRUE(tagged.last().contains(u"d"_s));
}

TEST_F(ListSelectWindowTest, AMouseDragOverRowsSelectsARange) {
  startWithSidebar();
  home->selection().clear();
  settle();
  const QPoint start = rowRect(u"a"_s).center();
  mouse(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
  // The first small move goes straight down, which makes this a range selection. The later 30
  // pixels sideways must not turn it into a note drag.
  mouse(QEvent::MouseMove, start + QPoint(0, 2), Qt::NoButton, Qt::LeftButton);
  mouse(QEvent::MouseMove, rowRect(u"c"_s).center() + QPoint(30, 0), Qt::NoButton, Qt::LeftButton);
  settle();
  EXPECT_EQ(home->selection().selectedSet(), (QSet<QString>{u"a"_s, u"b"_s, u"c"_s}));
  // Going back up to b drops c again, so the range is worked out from the starting row each time
  // and does not just grow.
  mouse(QEvent::MouseMove, rowRect(u"b"_s).center(), Qt::NoButton, Qt::LeftButton);
  settle();
  EXPECT_EQ(home->selection().selectedSet(), (QSet<QString>{u"a"_s, u"b"_s})) << "the range follows the pointer";
  mouse(QEvent::MouseButtonRelease, rowRect(u"b"_s).center(), Qt::LeftButton, Qt::NoButton);
  settle();
  EXPECT_EQ(home->selection().selectedSet(), (QSet<QString>{u"a"_s, u"b"_s})) << "the release is no click";
}

TEST_F(ListSelectWindowTest, ARowDraggedOntoAPaneOpensItThere) {
  startWithSidebar();
  click(u"a"_s);
  ASSERT_EQ(panes().size(), 1);
  QSet<QString> dimmedDuring;
  // Runs in place of the system drag, while the drag is under way, so this is where the dimmed
  // rows can be seen. It then plays enter, move and drop on the pane in the order Qt delivers
  // them.
  dragExec = [&](QDrag &drag) {
    settle();
    dimmedDuring = sidebar->rows()->context().draggedIds;
    PaneDropTargets *target = panes().first();
    // Two pixels from the right edge, halfway down: the drop there adds a second pane after the
    // first, so c is expected at index 1.
    const QPoint at(target->width() - 2, target->height() / 2);
    QDragEnterEvent enter(at, Qt::MoveAction, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::MoveAction, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), Qt::MoveAction, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return Qt::MoveAction;
  };
  // Sideways from the row: a note drag, not a drag selection.
  const QPoint start = rowRect(u"c"_s).center();
  mouse(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
  mouse(QEvent::MouseMove, start + QPoint(4, 0), Qt::NoButton, Qt::LeftButton);
  mouse(QEvent::MouseMove, start + QPoint(40, 1), Qt::NoButton, Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, start + QPoint(40, 1), Qt::LeftButton, Qt::NoButton);
  settle();
  EXPECT_EQ(dimmedDuring, QSet<QString>{u"c"_s});
  ASSERT_EQ(panes().size(), 2);
  EXPECT_EQ(home->workspace().activePanes().at(1).noteId, u"c"_s);
  EXPECT_TRUE(sidebar->rows()->context().draggedIds.isEmpty()) << "the rows brighten after the drop";
  EXPECT_FALSE(home->selection().active()) << "no drag selection";
}

TEST_F(ListSelectWindowTest, DraggingPickedNotesDimsThemAllUntilCancelled) {
  startWithSidebar();
  home->selection().clear();
  click(u"a"_s, Qt::ControlModifier);
  click(u"b"_s, Qt::ControlModifier);
  click(u"c"_s, Qt::ControlModifier);
  ASSERT_EQ(home->selection().count(), 3);
  // The starting values, an empty set and full opacity, differ from the expected ones, so the test
  // fails if the drag never runs.
  QSet<QString> dimmed;
  double opacity = 1;
  dragExec = [&](QDrag &drag) {
    settle();
    dimmed = sidebar->rows()->context().draggedIds;
    opacity = noteRowOpacity(sidebar->rows()->context(), u"b"_s);
    EXPECT_EQ(noteDragFromMime(drag.mimeData())->dragged().size(), 3);
    return Qt::IgnoreAction;  // cancelled
  };
  // A press on a picked note drags the picked notes, even straight down.
  const QPoint start = rowRect(u"b"_s).center();
  mouse(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
  // Straight down on a row that is not picked would select a range. Starting on a picked note, the
  // same movement carries all three.
  mouse(QEvent::MouseMove, start + QPoint(0, 30), Qt::NoButton, Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, start + QPoint(0, 30), Qt::LeftButton, Qt::NoButton);
  settle();
  EXPECT_EQ(dimmed, (QSet<QString>{u"a"_s, u"b"_s, u"c"_s}));
  EXPECT_DOUBLE_EQ(opacity, 0.45);
  EXPECT_TRUE(sidebar->rows()->context().draggedIds.isEmpty());
  EXPECT_DOUBLE_EQ(noteRowOpacity(sidebar->rows()->context(), u"b"_s), 1.0);
  EXPECT_EQ(home->selection().count(), 3) << "the picks stay";
}

TEST_F(ListSelectWindowTest, AFolderRowOpensAfterHalfASecondOfHover) {
  QWidget row;
  row.resize(200, 30);
  int opened = 0;
  new FolderHoverTarget(&row, [&] { ++opened; }, &scheduler);
  // The events below only borrow the mime data, so it is kept here for as long as they are sent.
  std::unique_ptr<QMimeData> mime(noteDragMimeData({u"a"_s, u"A"_s, {}}));
  const auto enter = [&] {
    QDragEnterEvent event(QPoint(10, 10), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&row, &event);
  };
  const auto leave = [&] {
    QDragLeaveEvent event;
    QApplication::sendEvent(&row, &event);
  };
  enter();
  scheduler.advance(400ms);
  EXPECT_EQ(opened, 0);
  // Leaving cancels the wait. The two stretches of 400 ms add up to 800 and still open nothing,
  // and the next enter starts from zero: 400 ms is too early, 500 opens the folder once.
  leave();
  scheduler.advance(400ms);
  EXPECT_EQ(opened, 0) << "passing over quickly opens nothing";
  enter();
  scheduler.advance(400ms);
  EXPECT_EQ(opened, 0);
  scheduler.advance(100ms);
  EXPECT_EQ(opened, 1);
}

}  // namespace
}  // namespace tuvo
