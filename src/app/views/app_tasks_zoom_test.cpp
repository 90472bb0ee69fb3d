// The Tasks screen opened before a zoom change follows it: its kept lengths and the heights of
// the rows and cards it paints grow with the zoom, and the smallest window still holds it.
#include "app/views/app_entry.h"
#include "app/views/testdata/app_screens.h"
#include "app/views/testdata/in_process_app.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "settings/app_settings.h"
#include "tasks/views/do_now_card.h"
#include "tasks/views/task_add_field.h"
#include "tasks/views/task_cards.h"
#include "tasks/views/task_details_sheet.h"
#include "tasks/views/task_ranking_flow.h"
#include "tasks/views/task_row.h"
#include "tasks/views/tasks_pane_header.h"
#include "tasks/views/tasks_sidebar.h"
#include "tasks/views/tasks_view.h"
#include "testing/account/memory_secure_storage.h"
#include "testing/kit/layout_check.h"
#include "testing/kit/zoom_measure.h"
#include "ui/home/home_workspace.h"
#include "ui/home/views/home_workspace_view.h"
#include "ui/home/views/tasks_page.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

using testing::keptLengths;

class AppTasksZoomTest : public InProcessAppTest {
protected:
  // Never the desktop's keyring.
  MemorySecureStorage keyring;
  void adjustOptions(AppEntryOptions &options) override { options.keyring = &keyring; }

  TasksPage *page() const {
    TasksPage *shown = app->homeView()->tasksPage();
    return shown && shown->isVisible() ? shown : nullptr;
  }
  void addTask(const QString &text) {
    QLineEdit *field = page()->view()->addField()->field();
    field->setFocus();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
    spinEvents(50);
  }
  void setZoom(double zoom) {
    app->settings().setZoom(zoom);
    spinEvents(300);
  }
};

// The heights of what the screen paints itself, summed by kind over what shows.
struct PaintedHeights {
  int rows = 0;
  int cards = 0;
  int addField = 0;
  int filters = 0;
};

template <typename View>
int shownHeights(const QWidget &root) {
  int sum = 0;
  for (const View *view : root.findChildren<View *>())
    if (view->isVisible()) sum += view->height();
  return sum;
}

PaintedHeights paintedHeights(const TasksPage &page) {
  PaintedHeights h;
  h.rows = shownHeights<TaskRow>(page) + shownHeights<DoneTaskRow>(page);
  h.cards = shownHeights<PickCard>(page) + shownHeights<DoNowCard>(page);
  h.addField = page.view()->addField()->height();
  if (const TasksSidebar *sidebar = page.sidebar()) h.filters = shownHeights<TaskFilterRow>(*sidebar);
  return h;
}

// The list's column, its header, the details sheet and the sidebar; not the space that centres
// the column, which the window's width gives.
int lengthsOf(const TasksPage &page) {
  int sum = keptLengths(*page.view()->contentColumn()) + keptLengths(*page.bandTitle()->parentWidget());
  if (const TaskDetailsSheet *sheet = page.view()->detailsSheet()) sum += keptLengths(*sheet);
  if (const TasksSidebar *sidebar = page.sidebar(); sidebar && sidebar->isVisible()) sum += keptLengths(*sidebar);
  return sum;
}

// What stays cut off of the window after its layouts have settled, with the task texts that
// wrap into less height than they need.
QStringList clippedTasksWindow(AppEntry &app, const QWidget &page) {
  QStringList clipped;
  for (int turn = 0; turn < 10; ++turn) {
    spinEvents(200);
    clipped = testing::clippedViews(*app.window());
    for (const TaskText *text : page.findChildren<TaskText *>())
      if (text->isVisible() && text->height() < text->heightForWidth(text->width()))
        clipped << text->text() + u": needs %1 px of height, has %2"_s.arg(text->heightForWidth(text->width()))
                                      .arg(text->height());
    if (clipped.isEmpty()) break;
  }
  return clipped;
}

// One state of the Tasks screen, reached from the chooser with four tasks.
struct TasksState {
  const char *name;
  std::function<void(TasksPage &)> enter;
};

TEST_F(AppTasksZoomTest, TheTasksScreenFollowsAZoomChange) {
  // Wide enough for the sidebar, the details sheet and the do-now card on one line at both zooms.
  app->window()->resize(1500, 720);
  app->window()->show();
  spinEvents();
  ASSERT_TRUE(openTasksFromRail(*app));
  app->home()->setNotesListOpen(true);
  for (const QString &text : {u"Buy paint"_s, u"Call the plumber"_s, u"Water the plants"_s, u"Book the dentist"_s})
    addTask(text);
  page()->view()->addField()->field()->clearFocus();
  spinEvents(200);

  const std::vector<TasksState> states{
      {"the chooser and the list", [](TasksPage &) {}},
      {"the do-now card",
       [](TasksPage &shown) {
         for (StopChoosingButton *stop : shown.findChildren<StopChoosingButton *>())
           if (stop->isVisible()) stop->tap();
       }},
      {"the details sheet",
       [](TasksPage &shown) {
         for (TaskRow *row : shown.findChildren<TaskRow *>())
           if (row->isVisible()) {
             row->rowText()->tap();
             return;
           }
       }},
      {"the Done list",
       [this](TasksPage &shown) {
         for (TaskRow *row : shown.findChildren<TaskRow *>())
           if (row->isVisible()) {
             row->checkBox()->tap();
             break;
           }
         spinEvents(300);
         app->home()->showDoneTasks();
       }},
  };
  for (const TasksState &state : states) {
    SCOPED_TRACE(state.name);
    setZoom(1.0);
    ASSERT_TRUE(page());
    state.enter(*page());
    spinEvents(300);
    const PaintedHeights before = paintedHeights(*page());
    const int lengthsBefore = lengthsOf(*page());
    ASSERT_GT(before.rows, 0);
    ASSERT_GT(before.filters, 0);
    const bool detailsOpen = page()->view()->detailsSheet() != nullptr;
    setZoom(1.25);
    ASSERT_TRUE(page());
    // The screen built again at the new zoom still shows what it showed.
    ASSERT_EQ(page()->view()->detailsSheet() != nullptr, detailsOpen);
    const PaintedHeights after = paintedHeights(*page());
    const int lengthsAfter = lengthsOf(*page());
    const auto grew = [](const char *what, int at100, int at125) {
      EXPECT_GE(at125, at100 * 1.2) << what << ": " << at100 << " px at 100 %, " << at125 << " px at 125 %";
      EXPECT_LE(at125, at100 * 1.3) << what << ": " << at100 << " px at 100 %, " << at125 << " px at 125 %";
    };
    grew("kept lengths", lengthsBefore, lengthsAfter);
    grew("task rows", before.rows, after.rows);
    grew("cards", before.cards, after.cards);
    grew("add field", before.addField, after.addField);
    grew("filter rows", before.filters, after.filters);
  }

  // Dark mode builds the screen again at the zoom it has, and keeps the open details.
  const int lengthsLight = lengthsOf(*page());
  app->settings().setAppearance(AppearanceMode::dark);
  spinEvents(300);
  ASSERT_TRUE(page());
  EXPECT_TRUE(currentUiTheme().isDark());
  EXPECT_EQ(lengthsOf(*page()), lengthsLight);
  app->settings().setAppearance(AppearanceMode::light);
  spinEvents(300);
  ASSERT_TRUE(page());

  // The smallest window still holds the list at the larger zoom.
  ASSERT_TRUE(page()->view()->detailsSheet());
  auto *close = page()->view()->detailsSheet()->findChild<TaskPillButton *>(u"tasks-details-close"_s);
  ASSERT_TRUE(close);
  close->tap();
  app->home()->selectTaskFilter({});
  const QSize smallest = app->window()->minimumSize().expandedTo(QSize(400, 520));
  app->window()->resize(smallest);
  const QStringList clipped = clippedTasksWindow(*app, *page());
  EXPECT_TRUE(clipped.isEmpty()) << clipped.join(u'\n').toStdString();
  setZoom(1.0);
}

// A window too narrow for the list beside the details sheet shows the sheet over the whole
// pane instead of squeezing the list; its close button or Escape brings the list back.
TEST_F(AppTasksZoomTest, TheDetailsSheetCoversTheListInTheSmallestWindow) {
  struct Size {
    const char *name;
    double zoom;
    AppTextSize text;
  };
  const Size sizes[] = {
      {"100 %", 1.0, AppTextSize::standard},
      {"125 %", 1.25, AppTextSize::standard},
      {"120 % text", 1.0, AppTextSize::large},
  };
  app->window()->resize(1200, 720);
  app->window()->show();
  spinEvents();
  ASSERT_TRUE(openTasksFromRail(*app));
  for (const QString &text : {u"Buy paint"_s, u"Call the plumber"_s, u"Water the plants"_s, u"Book the dentist"_s})
    addTask(text);
  const auto openSheet = [this] {
    for (TaskRow *row : page()->findChildren<TaskRow *>())
      if (row->isVisible()) {
        row->rowText()->tap();
        break;
      }
    spinEvents(300);
    return page()->view()->detailsSheet();
  };
  const auto listShown = [this] { return page()->view()->scrollArea()->isVisible(); };
  for (const Size &size : sizes) {
    SCOPED_TRACE(size.name);
    app->settings().setAppTextSize(size.text);
    setZoom(size.zoom);
    app->window()->resize(1200, 720);
    spinEvents(300);
    ASSERT_TRUE(page());
    // Room enough: the sheet stands beside the list at its own width.
    TaskDetailsSheet *sheet = openSheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(listShown());
    EXPECT_EQ(sheet->width(), std::lround(TaskDetailsSheet::kWidth * size.zoom));

    // The smallest window (larger at a larger zoom): the sheet takes the pane, and nothing of
    // it is cut off.
    const QSize smallest = app->window()->minimumSize().expandedTo(QSize(400, 520));
    app->window()->resize(smallest);
    QStringList clipped = clippedTasksWindow(*app, *page());
    EXPECT_TRUE(clipped.isEmpty()) << clipped.join(u'\n').toStdString();
    sheet = page()->view()->detailsSheet();
    ASSERT_TRUE(sheet && sheet->isVisible());
    EXPECT_FALSE(listShown());
    EXPECT_EQ(sheet->width(), page()->view()->width());
    EXPECT_LE(app->window()->width(), smallest.width()) << "the window grew for the sheet";

    // Close brings the list back, whole.
    sheet->closeButton()->tap();
    spinEvents(300);
    EXPECT_FALSE(page()->view()->detailsSheet());
    EXPECT_TRUE(listShown());
    clipped = clippedTasksWindow(*app, *page());
    EXPECT_TRUE(clipped.isEmpty()) << clipped.join(u'\n').toStdString();

    // So does Escape, wherever the focus is in the sheet: where opening put it, or its field.
    sheet = openSheet();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(QApplication::focusWidget());
    EXPECT_TRUE(sheet->isAncestorOf(QApplication::focusWidget()) || sheet->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    spinEvents(300);
    EXPECT_FALSE(page()->view()->detailsSheet());
    EXPECT_TRUE(listShown());
    sheet = openSheet();
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(listShown());
    clipped = clippedTasksWindow(*app, *page());
    EXPECT_TRUE(clipped.isEmpty()) << clipped.join(u'\n').toStdString();
    if (sheet->addButton()->isVisible()) sheet->addButton()->tap();
    else sheet->field()->setFocus();
    spinEvents(100);
    ASSERT_TRUE(sheet->field()->hasFocus());
    // Widened and narrowed again while writing, the field keeps the keys.
    app->window()->resize(1200, 720);
    spinEvents(300);
    EXPECT_TRUE(listShown());
    EXPECT_TRUE(sheet->field()->hasFocus());
    app->window()->resize(smallest);
    spinEvents(300);
    EXPECT_FALSE(listShown());
    EXPECT_TRUE(sheet->field()->hasFocus());
    QTest::keyClick(sheet->field(), Qt::Key_Escape);
    spinEvents(300);
    EXPECT_FALSE(page()->view()->detailsSheet());
    EXPECT_TRUE(listShown());
    EXPECT_TRUE(page()->view()->listFocus()->hasFocus());
  }
  app->settings().setAppTextSize(AppTextSize::standard);
  setZoom(1.0);
}

}  // namespace
}  // namespace tuvo
