#include "ui/home/home_workspace.h"
#include "ui/home/views/home_sidebar_binding.h"
#include "ui/sidebar/views/notes_list_view.h"
#include "ui/sidebar/views/sidebar.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "testing/test_environment.h"
#include "ui/home/views/testdata/workspace_view_fixture.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

using namespace tuvo::testing;

class SelectionGesturesTest : public WorkspaceViewFixture {
protected:
  Sidebar *sidebar = nullptr;

  void startWithSidebar() {
    for (const QString &id : {u"a"_s, u"b"_s, u"c"_s, u"d"_s}) library.notes[id].title = u"Note "_s + id;
    moreServices = [this](HomeViewServices &services) {
      HomeSidebarServices s;
      s.notes = [](const QStringList &ids) {
        QList<Note> out;
        for (const QString &id : ids) {
          NoteData d;
          d.id = id;
          d.body = u"Note "_s + id + u"\nsecond line"_s;
          d.updatedAt = Instant::fromMillis(1'800'000'000'000 - qint64(out.size()) * 3'600'000);
          out.append(Note(std::move(d)));
        }
        return out;
      };
      s.now = [] { return Instant::fromMillis(1'800'000'000'000); };
      sidebar = static_cast<Sidebar *>(HomeSidebarBinding::create(*home, std::move(s)));
      services.notesList = sidebar;
    };
    start();
    settle();
  }
  void settle() {
    scheduler.runDue();
    QCoreApplication::processEvents();
  }
  void click(int row, Qt::KeyboardModifiers mods) {
    NotesListView *list = sidebar->list();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, mods, list->visualRect(list->model()->index(row, 0)).center());
    settle();
  }
};

TEST_F(SelectionGesturesTest, ClicksAndKeysDriveTheWorkspaceSelection) {
  settings.selectedId = u"a"_s;
  startWithSidebar();
  ASSERT_NE(sidebar, nullptr);
  ASSERT_EQ(sidebar->visibleNoteIds(), (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s}));

  click(2, Qt::ControlModifier);
  EXPECT_EQ(home->selection().selected(), (QStringList{u"a"_s, u"c"_s})) << "the active note is the seed";
  EXPECT_TRUE(sidebar->config().rows.selectionActive);
  click(1, Qt::NoModifier);
  EXPECT_EQ(home->selection().selected(), (QStringList{u"a"_s, u"c"_s, u"b"_s})) << "a click in selection mode picks";
  EXPECT_EQ(home->activeNoteId(), u"a"_s) << "and opens nothing";

  click(3, Qt::ShiftModifier);
  EXPECT_EQ(home->selection().selected(), (QStringList{u"a"_s, u"c"_s, u"b"_s, u"d"_s}));

  QTest::keyClick(sidebar->list(), Qt::Key_Escape);
  settle();
  EXPECT_FALSE(home->selection().active());

  QTest::keyClick(sidebar->list(), Qt::Key_Down, Qt::ShiftModifier);
  settle();
  EXPECT_EQ(home->selection().selected(), (QStringList{u"a"_s, u"b"_s}));
  QTest::keyClick(sidebar->list(), Qt::Key_A, Qt::ControlModifier);
  settle();
  EXPECT_EQ(home->selection().count(), 4);
}

}  // namespace
}  // namespace tuvo
