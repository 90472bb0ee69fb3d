// The notes list in the whole application, offscreen: 300 notes over five weeks on the recap
// timeline, walked with the arrow keys across the day headings of an unfolded week, and kept
// in place while another note changes.
#include "app/views/testdata/in_process_app.h"
#include "model/note_store.h"
#include "ui/home/home_workspace.h"
#include "ui/sidebar/views/notes_list_view.h"
#include "ui/sidebar/views/sidebar.h"

#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

constexpr int kNotes = 300;

class AppSidebarListTest : public InProcessAppTest {
protected:
  Instant now;

  Sidebar *openList() {
    now = Instant::fromDateTime(QDateTime::currentDateTimeUtc());
    QList<Note> notes;
    for (int i = 0; i < kNotes; ++i) {
      NoteData d;
      d.id = u"list-%1"_s.arg(i, 3, 10, QChar(u'0'));
      d.body = u"Note %1\nA line about note %1"_s.arg(i);
      // Three hours apart: about eight notes a day over five weeks.
      d.updatedAt = Instant::fromMillis(now.toMillis() - qint64(i) * 3 * 3'600'000 - 60'000);
      d.createdAt = d.updatedAt;
      notes.append(Note(std::move(d)));
    }
    app->notes().applyImport(notes);
    app->window()->resize(1200, 800);
    app->home()->setNotesListOpen(true);
    spinEvents(150);
    return app->window()->findChild<Sidebar *>();
  }
};

TEST_F(AppSidebarListTest, DownCrossesDayHeadingsAndAnEditKeepsScrollAndHover) {
  Sidebar *sidebar = openList();
  ASSERT_NE(sidebar, nullptr);
  ASSERT_TRUE(sidebar->isVisible());
  NotesListView *list = sidebar->list();
  ASSERT_TRUE(sidebar->model().timelineShown());
  // A note of two weeks ago unfolds its week: seven day headings with their notes.
  app->home()->openNote(u"list-112"_s);
  spinEvents(150);
  struct DayBlock {
    QString key;
    QStringList notes;
  };
  QList<DayBlock> days;
  for (const SidebarItem &item : sidebar->model().items()) {
    if (item.kind == SidebarItemKind::timelineHeading && item.entry && std::holds_alternative<RecapDayRow>(item.entry->row))
      days.append({item.key, {}});
    else if (item.kind == SidebarItemKind::row && !days.isEmpty())
      for (const QString &id : item.noteIds) days.last().notes.append(id);
    else if (item.kind != SidebarItemKind::row && !days.isEmpty() && !days.last().notes.isEmpty())
      days.append({QString(), {}});  // anything else ends a day's block
  }
  // Two day blocks one after the other, both with notes.
  qsizetype at = -1;
  for (qsizetype i = 0; i + 1 < days.size() && at < 0; ++i)
    if (!days[i].key.isEmpty() && !days[i].notes.isEmpty() && !days[i + 1].key.isEmpty() && !days[i + 1].notes.isEmpty())
      at = i;
  ASSERT_GE(at, 0) << "an unfolded week shows its days";
  const DayBlock day = days[at];
  const DayBlock next = days[at + 1];

  // The last note of one day, then Down: the next day's first note.
  app->home()->openNote(day.notes.last());
  spinEvents(80);
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Down);
  spinEvents(80);
  EXPECT_EQ(app->home()->activeNoteId(), next.notes.first());
  const int headingRow = sidebar->rows()->rowOfKey(next.key);
  ASSERT_GE(headingRow, 0);
  EXPECT_EQ(sidebar->rows()->rowOf(next.notes.first()), headingRow + 1) << "the heading lies between";
  QTest::keyClick(list, Qt::Key_Up);
  spinEvents(80);
  EXPECT_EQ(app->home()->activeNoteId(), day.notes.last());

  // Scrolled to the middle with the pointer on a row.
  list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() / 2);
  spinEvents(50);
  const QPoint pointer(list->viewport()->width() / 2, 200);
  QTest::mouseMove(list->viewport(), pointer);
  spinEvents(50);
  const QModelIndex under = list->indexAt(pointer);
  ASSERT_TRUE(under.isValid());
  const QString hovered = sidebar->rows()->hoverNoteId();
  const QString topKey = list->indexAt(QPoint(4, 1)).data(SidebarNoteRowModel::KeyRole).toString();
  const int scrollBefore = list->verticalScrollBar()->value();

  // An old note far below changes: it moves to Today, every item below the top shifts.
  const QString edited = u"list-%1"_s.arg(kNotes - 1, 3, 10, QChar(u'0'));
  app->notes().updateMany({edited}, [&](const Note &n) {
    return std::optional<Note>(n.copyWith({.body = n->body + u" changed"_s,
                                           .updatedAt = Instant::fromDateTime(QDateTime::currentDateTimeUtc())}));
  });
  spinEvents(150);
  EXPECT_EQ(sidebar->model().visibleNoteIds().value(0), edited) << "the edited note leads the list";
  EXPECT_EQ(list->indexAt(QPoint(4, 1)).data(SidebarNoteRowModel::KeyRole).toString(), topKey)
      << "the same item stays at the top";
  EXPECT_NE(list->verticalScrollBar()->value(), scrollBefore) << "the scroll moved with the item";
  EXPECT_EQ(sidebar->rows()->hoverNoteId(), hovered) << "hover stays on its note";
  EXPECT_EQ(sidebar->rows()->noteIdAt(list->indexAt(pointer).row(), list->visualRect(list->indexAt(pointer)), pointer),
            hovered)
      << "and that note is still under the pointer";
}

// In the real window, Tab from the list reaches the pinned heading's "View all", and Return
// follows it to the list of every pinned note.
TEST_F(AppSidebarListTest, TabFromTheListReachesViewAllAndReturnFollowsIt) {
  Sidebar *sidebar = openList();
  ASSERT_NE(sidebar, nullptr);
  QSet<QString> pinned;
  for (int i = 0; i < 6; ++i) pinned.insert(u"list-%1"_s.arg(i, 3, 10, QChar(u'0')));
  app->notes().setPinned(pinned, true);
  spinEvents(150);
  sidebar = app->window()->findChild<Sidebar *>();
  ASSERT_NE(sidebar, nullptr);
  NotesListView *list = sidebar->list();
  ASSERT_GE(sidebar->rows()->rowOfKey(u"sidebar-pinned-heading"_s), 0);
  ASSERT_FALSE(app->home()->pinnedOnly());
  list->setFocus();
  spinEvents(30);
  QTest::keyClick(list, Qt::Key_Tab);
  spinEvents(30);
  ASSERT_TRUE(list->viewAllFocused());
  QTest::keyClick(list, Qt::Key_Return);
  spinEvents(80);
  EXPECT_TRUE(app->home()->pinnedOnly());
}

}  // namespace
}  // namespace tuvo
