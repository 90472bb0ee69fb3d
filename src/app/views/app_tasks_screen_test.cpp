// The Tasks screen end to end in the real window: reached from the rail, tasks typed into its
// add field, chosen, finished, unticked in the Done list, and the same after a restart.
#include "app/views/app_entry.h"
#include "app/views/testdata/app_screens.h"
#include "app/views/testdata/in_process_app.h"

#include "model/note_store.h"
#include "tasks/task_list_controller.h"
#include "tasks/views/do_now_card.h"
#include "tasks/views/task_add_field.h"
#include "tasks/views/tasks_sidebar.h"
#include "tasks/views/tasks_view.h"
#include "testing/app_data_home.h"
#include "testing/platform/fake_platform_channels.h"
#include "ui/home/home_workspace.h"
#include "ui/home/views/home_workspace_view.h"
#include "ui/home/views/tasks_page.h"
#include "kit/views/popover_card.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVariantAnimation>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

#include "testing/wait_for.h"

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// The data home and the channels belong to the fixture, not to the launched app, so a second
// launch() within one test starts from the files that the quit() before it saved. Without that,
// nothing here could check a restart.
class TasksScreenEndToEnd : public ::testing::Test {
protected:
  ScopedAppDataHome home;
  FakePlatformChannels channels;

  // Shows the window at a fixed size before returning, since the tests go on to check visibility
  // and keyboard focus, which a hidden window cannot give.
  std::unique_ptr<AppEntry> launch() {
    auto entry = launchInProcessApp(channels);
    entry->window()->resize(1100, 760);
    entry->window()->show();
    spinEvents();
    return entry;
  }
  // Waits for the save to finish before destroying the app, and leaves the caller's pointer null
  // so that the same variable can take the next launch(). Pages, views and controllers fetched
  // from the old app must not be used afterwards; fetch them again.
  void quit(std::unique_ptr<AppEntry> &entry) {
    const QFuture<bool> saved = entry->saveBeforeQuit();
    waitFor(saved);
    EXPECT_TRUE(saved.result());
    entry.reset();
  }
  // Keeps the controller's order, so comparing the result checks the order of the tasks as well as
  // their texts.
  static QStringList openTexts(TaskListController &controller) {
    QStringList out;
    for (const TaskItem &item : controller.visibleItems()) out << item.text;
    return out;
  }
};

TEST_F(TasksScreenEndToEnd, TasksAreAddedChosenFinishedAndUntickedAndSurviveARestart) {
  auto app = launch();
  TasksPage *page = openTasksFromRail(*app);
  ASSERT_NE(page, nullptr) << "the rail's Tasks item shows the Tasks page";
  EXPECT_TRUE(app->home()->tasksShown());
  ASSERT_TRUE(page->sidebar());
  EXPECT_TRUE(page->sidebar()->isVisibleTo(app->homeView()->sidebar())) << "the filters stand in for the notes list";
  TasksView *view = page->view();
  QLineEdit *field = view->addField()->field();
  ASSERT_TRUE(field->isVisible());
  TaskListController &controller = *app->home()->taskController();

  // Two tasks typed with Enter: the focus stays in the field.
  field->setFocus();
  // Lets the focus change settle first, because the checks after each Return are about the field
  // still having it.
  spinEvents(20);
  QTest::keyClicks(field, u"Buy paint"_s);
  QTest::keyClick(field, Qt::Key_Return);
  waitUntil([&] { return openTexts(controller).size() == 1; });
  EXPECT_TRUE(field->hasFocus());
  EXPECT_TRUE(field->text().isEmpty());
  QTest::keyClicks(field, u"Call Sam"_s);
  QTest::keyClick(field, Qt::Key_Return);
  waitUntil([&] { return openTexts(controller).size() == 2; });
  EXPECT_TRUE(field->hasFocus());
  QTest::keyClicks(field, u"Fix the door"_s);
  QTest::keyClick(field, Qt::Key_Return);
  waitUntil([&] { return openTexts(controller).size() == 3; });
  EXPECT_EQ(openTexts(controller), (QStringList{u"Buy paint"_s, u"Call Sam"_s, u"Fix the door"_s}));
  spinEvents(50);

  // For a person to look at, never compared.
  QDir().mkpath(QStringLiteral(TUVO_ARTEFACT_DIR));
  app->window()->grab().save(QStringLiteral(TUVO_ARTEFACT_DIR "/tasks-screen-pair.png"));

  // The pair shows; keep, pick and stop through the view's commands.
  std::optional<UpNextPair> pair = view->currentPair();
  ASSERT_TRUE(pair);
  EXPECT_EQ(pair->champion.text, u"Buy paint"_s);
  EXPECT_EQ(pair->challenger.text, u"Call Sam"_s);
  ASSERT_NE(view->findChild<QWidget *>(u"tasks-pair"_s), nullptr);
  // The winner of a choice stays on as champion: Call Sam beats Buy paint, then meets Fix the
  // door. Keeping it there leaves Call Sam as the task to do now.
  EXPECT_TRUE(view->pickChallengerCommand());
  spinEvents(30);
  pair = view->currentPair();
  ASSERT_TRUE(pair) << "the picked task meets the next one";
  EXPECT_EQ(pair->champion.text, u"Call Sam"_s);
  EXPECT_EQ(pair->challenger.text, u"Fix the door"_s);
  EXPECT_TRUE(view->keepChampionCommand());
  spinEvents(30);
  // Keeping the champion may settle the choice or bring up a further pair, so stopping is asked
  // for only while one shows. Both ways must end with no pair and Call Sam decided.
  if (view->currentPair()) {
    EXPECT_TRUE(view->stopChoosingCommand());
  }
  spinEvents(50);
  EXPECT_FALSE(view->currentPair());
  EXPECT_FALSE(view->keepChampionCommand()) << "no pair: the key is left alone";
  const UpNextView decided = controller.upNextView();
  // An assertion rather than an expectation: std::get below throws if the state holds another
  // alternative.
  ASSERT_TRUE(std::holds_alternative<UpNextDecided>(decided.state));
  const QString doNow = std::get<UpNextDecided>(decided.state).item.text;
  EXPECT_EQ(doNow, u"Call Sam"_s);
  auto *card = view->findChild<DoNowCard *>(u"tasks-do-now"_s);
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->taskText()->text(), doNow);

  view->openDetails(std::get<UpNextDecided>(decided.state).item);
  spinEvents(50);
  app->window()->grab().save(QStringLiteral(TUVO_ARTEFACT_DIR "/tasks-screen-do-now.png"));

  // Done through the view's command: under "Today" in the Done list.
  view->completeDoNow();
  // The wait also guards first() on the next line, which must not be called on an empty list.
  waitUntil([&] { return controller.taskList().done.size() == 1; });
  EXPECT_EQ(controller.taskList().done.first().text, doNow);
  app->home()->showDoneTasks();
  spinEvents(50);
  auto *done = view->findChild<DoneListView *>(u"tasks-done-list"_s);
  ASSERT_NE(done, nullptr);
  EXPECT_EQ(done->dayLabels(), QStringList{u"Today"_s});
  EXPECT_EQ(done->countText()->text(), u"1 completed"_s);
  EXPECT_FALSE(view->addField()->isVisible()) << "the Done list has no add field";

  app->window()->grab().save(QStringLiteral(TUVO_ARTEFACT_DIR "/tasks-screen-done.png"));

  // Unticked there, it goes back to the end of the list.
  auto *row = done->findChild<DoneTaskRow *>(controller.taskList().done.first().id());
  ASSERT_NE(row, nullptr);
  row->checkBox()->tap();
  waitUntil([&] { return controller.taskList().done.isEmpty() && openTexts(controller).size() == 3; });
  // Call Sam was second when typed and is now last.
  EXPECT_EQ(openTexts(controller), (QStringList{u"Buy paint"_s, u"Fix the door"_s, u"Call Sam"_s}));
  const QStringList before = openTexts(controller);
  // Held by value because its id is needed again after the restart, to look the note up in the
  // second app's store.
  const std::optional<Note> tasksNote = controller.taskList().tasksNote;
  ASSERT_TRUE(tasksNote);
  const QString body = (*app->notes().findNote((*tasksNote)->id))->body;
  // The note keeps the typed order, with Call Sam second, while the screen lists it last. The text
  // alone therefore does not give the screen's order, which is why the restart is checked against
  // both.
  EXPECT_EQ(body, u"Tasks\n☐ Buy paint\n☐ Call Sam\n☐ Fix the door"_s);
  quit(app);

  app = launch();
  page = openTasksFromRail(*app);
  ASSERT_NE(page, nullptr);
  // A new reference: the earlier controller went with the first app.
  TaskListController &again = *app->home()->taskController();
  waitUntil([&] { return openTexts(again).size() == 3; });
  EXPECT_EQ(openTexts(again), before);
  EXPECT_TRUE(again.taskList().done.isEmpty());
  // Loading the tasks must leave the note's text exactly as it was.
  EXPECT_EQ((*app->notes().findNote((*tasksNote)->id))->body, body);

  // "New task" with no text: Tasks, and the add field takes the focus.
  app->home()->showSpace(LibrarySpace::notes);
  spinEvents(30);
  app->home()->showTasksAndAdd();
  spinEvents(50);
  EXPECT_TRUE(page->view()->addField()->field()->hasFocus());
  quit(app);
}

TEST_F(TasksScreenEndToEnd, SwitchingToTasksPlaysThePageEntrance) {
  std::unique_ptr<AppEntry> app = launch();
  setAnimationsDisabled(false);
  TasksPage *page = openTasksFromRail(*app);
  ASSERT_NE(page, nullptr);
  // Created after the first opening, so that entrance's start is not counted and the totals below
  // begin at zero.
  QSignalSpy runs(page->view()->entranceAnimation(), &QAbstractAnimation::stateChanged);
  const auto started = [&] {
    // A complete run emits stateChanged twice, on starting and on stopping. Only changes whose
    // first argument, the new state, is Running count, so one run adds one.
    return std::count_if(runs.cbegin(), runs.cend(), [](const QList<QVariant> &args) {
      return args.at(0).value<QAbstractAnimation::State>() == QAbstractAnimation::Running;
    });
  };
  app->home()->showSpace(LibrarySpace::notes);
  spinEvents(30);
  EXPECT_EQ(started(), 0) << "leaving Tasks plays nothing";
  // It must be the same page object, or the spy would be watching the animation of a view no
  // longer shown.
  ASSERT_EQ(openTasksFromRail(*app), page);
  EXPECT_EQ(started(), 1);
  app->home()->selectTaskFilter(TaskFilter{true, std::nullopt});
  spinEvents(30);
  EXPECT_EQ(started(), 1) << "a filter of the page is no page change";

  setAnimationsDisabled(true);
  app->home()->showSpace(LibrarySpace::notes);
  spinEvents(30);
  ASSERT_EQ(openTasksFromRail(*app), page);
  // The count runs over the whole test, so still 1 means this opening added no start to the one
  // seen earlier.
  EXPECT_EQ(started(), 1) << "animations off: the page stands at once";
  quit(app);
}

}  // namespace
}  // namespace tuvo
