/*
 * Exercises the sidebar binding through a real workspace and view instead of calling it directly.
 * The fixture supplies four notes and a finder counter and puts the sidebar into the view's
 * services; the tests then click, type or change the workspace and read back the sidebar's config.
 * The binding applies changes after a batch of events, so checks after a change run
 * processEvents() first, and those on note selection also run the scheduler's due work.
 */
#include "ui/home/views/home_sidebar_binding.h"

#include "ui/home/home_workspace.h"
#include "ui/sidebar/views/notes_list_view.h"
#include "ui/sidebar/views/sidebar.h"
#include "ui/sidebar/views/sidebar_search_box.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include "testing/test_environment.h"
#include "ui/home/views/testdata/workspace_view_fixture.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

using namespace tuvo::testing;

class HomeSidebarBindingTest : public WorkspaceViewFixture {
protected:
  // The last body is only white space, so the list also gets a note whose title, its first line,
  // is just two spaces.
  QMap<QString, QString> bodies{{u"a"_s, u"Groceries\noat milk, lemons and flour"_s},
                                {u"b"_s, u"Plan for Friday\nCall the plumber at 9."_s},
                                {u"c"_s, u"Reading list\n- [x] Dune\n- [ ] Piranesi\n- [ ] Middlemarch"_s},
                                {u"d"_s, u"  \n"_s}};
  Sidebar *sidebar = nullptr;
  int finder = 0;

  // Set moreServices before start(), which builds on it. The lambda dereferences home, so the
  // workspace has to exist by the time it runs.
  void startWithSidebar() {
    for (const QString &id : bodies.keys()) library.notes[id].title = bodies[id].section(u'\n', 0, 0);
    moreServices = [this](HomeViewServices &services) {
      HomeSidebarServices s;
      s.notes = [this](const QStringList &ids) {
        QList<Note> out;
        for (const QString &id : ids) {
          NoteData d;
          d.id = id;
          d.body = bodies.value(id);
          // The size is read before the append, so a, b and c lie 0, 20 and 40 hours before the
          // fixed now and the given order is also newest first.
          d.updatedAt = Instant::fromMillis(1'800'000'000'000 - qint64(out.size()) * 3'600'000 * 20);
          out.append(Note(std::move(d)));
        }
        return out;
      };
      s.now = [] { return Instant::fromMillis(1'800'000'000'000); };
      s.openFinder = [this] { ++finder; };
      s.newNoteShortcut = [] { return u"Ctrl + N"_s; };
      sidebar = static_cast<Sidebar *>(HomeSidebarBinding::create(*home, std::move(s)));
      services.notesList = sidebar;
    };
    start();
    QCoreApplication::processEvents();
  }
};

TEST_F(HomeSidebarBindingTest, ListFollowsTheWorkspaceAndOpensNotes) {
  settings.selectedId = u"a"_s;
  startWithSidebar();
  ASSERT_NE(sidebar, nullptr);
  EXPECT_EQ(sidebar->visibleNoteIds(), (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s}));
  EXPECT_EQ(sidebar->header()->titleBlock()->toolTip(), u"4 notes"_s);
  EXPECT_EQ(sidebar->config().rows.activeNoteId, home->activeNoteId());

  NotesListView *list = sidebar->list();
  // The row is looked up by note id, so the click does not depend on which rows stand above the
  // note.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(sidebar->rows()->rowOf(u"c"_s), 0)).center());
  scheduler.runDue();
  QCoreApplication::processEvents();
  EXPECT_EQ(home->activeNoteId(), u"c"_s);
  EXPECT_EQ(sidebar->config().rows.activeNoteId, u"c"_s) << "the list rebuilt after the workspace changed";

  QTest::keyClick(list, Qt::Key_Down);
  scheduler.runDue();
  QCoreApplication::processEvents();
  EXPECT_EQ(home->activeNoteId(), u"d"_s);
  QTest::keyClick(list, Qt::Key_Down);
  scheduler.runDue();
  QCoreApplication::processEvents();
  EXPECT_EQ(home->activeNoteId(), u"a"_s) << "Down wraps to the first note";

  QTest::mouseClick(sidebar->searchBox()->box(), Qt::LeftButton);
  EXPECT_EQ(finder, 1);
  home->setSearchQuery(u"milk"_s);
  QCoreApplication::processEvents();
  EXPECT_EQ(sidebar->config().rows.query, u"milk"_s);
  sidebar->config().clearSearch();
  EXPECT_EQ(home->searchQuery(), QString());
}

TEST_F(HomeSidebarBindingTest, HiddenListWaitsAndCatchesUpWhenShown) {
  // Closed before the start; otherwise the first build would already have filled the config.
  listOpen = false;
  startWithSidebar();
  home->setSearchQuery(u"plumber"_s);
  QCoreApplication::processEvents();
  EXPECT_TRUE(sidebar->config().notes.isEmpty()) << "nothing is built while the list is closed";
  listOpen = true;
  view->rebuild();
  QCoreApplication::processEvents();
  EXPECT_EQ(sidebar->config().notes.size(), 4);
  EXPECT_EQ(sidebar->config().rows.query, u"plumber"_s);
}

TEST_F(HomeSidebarBindingTest, ScreenshotsOfTheList) {
  settings.selectedId = u"b"_s;
  const QString dir = QStringLiteral(TUVO_ARTEFACT_DIR);
  QDir().mkpath(dir);
  for (const bool dark : {false, true}) {
    installToolkitTheme(*qApp, toToolkitTheme(dark ? ThemePalettes::riverbankDark() : ThemePalettes::riverbankLight()));
    // The view refers to the workspace, so it goes first. Emptying the storage keeps state saved
    // in the light pass out of the dark one.
    view.reset();
    home.reset();
    storage.value = json::Value(json::Object{});
    startWithSidebar();
    home->setPinnedOnly(false);
    view->resize(1000, 640);
    view->show();
    QTest::qWait(100);
    const QImage shot = view->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(dir + (dark ? u"/sidebar-list-dark.png"_s : u"/sidebar-list-light.png"_s)));
    view->hide();
  }
  // The application object is shared by the whole process, so the dark palette of the last pass
  // must not stay in force.
  installToolkitPalette(toToolkitTheme(ThemePalettes::riverbankLight()));
}

}  // namespace
}  // namespace tuvo
