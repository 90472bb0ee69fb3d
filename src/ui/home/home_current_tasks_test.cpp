#include "model/note_store.h"
#include "store/json_file_store.h"
#include "sync/store/sync_state.h"
#include "tasks/task_list_controller.h"
#include "tasks/task_tracker.h"
#include "ui/palette/command_palette_entries.h"
#include "testing/home/home_fixture.h"
#include "testing/wait_for.h"

#include <QCoroTask>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

// The workspace's current task list: empty before the task views made their controller, then
// the controller's own list.
class CurrentTaskListTest : public testing::HomeFixture {
protected:
  void startWithTasks() {
    file = std::make_unique<JsonFileStore>(u"tuvo-notes.json"_s, JsonFileStoreOptions{dir.path(), nullptr, nullptr, nullptr});
    notes = std::make_unique<NoteStore>(*file);
    syncState = std::make_unique<SyncState>(*file);
    TaskTrackerOptions options;
    options.docFolder = dir.path() + u"/tuvo-docs"_s;
    options.clock = &clock;
    tracker = std::make_unique<TaskTracker>(*notes, *syncState, *file, options);
    waitFor(notes->load());
    waitFor(tracker->ready());
    HomePorts ports{&library, &settings, &recorder, &editors, &toasts, &dialogs, &lock, &calendar, &scheduler, &days};
    ports.makeTaskController = [this](std::function<bool(const Note &)> canEditNote) {
      return std::make_unique<TaskListController>(std::move(canEditNote), *tracker, *notes, clock);
    };
    home = std::make_unique<HomeWorkspace>(ports, storage, QString(), LaunchIntent{});
    home->start();
    frame();
  }
  void TearDown() override {
    home.reset();
    if (tracker) tracker->dispose();
  }

  QTemporaryDir dir;
  std::unique_ptr<JsonFileStore> file;
  std::unique_ptr<NoteStore> notes;
  std::unique_ptr<SyncState> syncState;
  std::unique_ptr<TaskTracker> tracker;
};

TEST_F(CurrentTaskListTest, EmptyBeforeTheTaskViewsThenTheControllersList) {
  startWithTasks();
  notes->createNote(u"Tasks\n☐ milk\n☐ bread"_s);
  QCoro::waitFor(tracker->refresh());

  // No controller yet, and asking does not make one.
  const TaskList before = currentTaskList(*home);
  EXPECT_TRUE(before.open.isEmpty());
  EXPECT_TRUE(before.done.isEmpty());
  EXPECT_FALSE(before.tasksNote);
  EXPECT_EQ(home->existingTaskController(), nullptr);

  ASSERT_NE(home->taskController(), nullptr);
  const TaskList after = currentTaskList(*home);
  ASSERT_EQ(after.open.size(), 2);
  EXPECT_EQ(after.open[0].text, u"milk"_s);
  ASSERT_TRUE(after.tasksNote);
  EXPECT_EQ((*after.tasksNote)->id, after.open[0].note->id);
}

// The palette's task picks: an open task shows Tasks on its note's filter, a new task is
// added to the tasks note (made when there is none) and shows Tasks.
TEST_F(CurrentTaskListTest, PaletteTaskPicks) {
  startWithTasks();
  const Note plan = notes->createNote(u"Plan\n☐ call the bank"_s);
  QCoro::waitFor(tracker->refresh());

  const QList<PaletteTask> listed = home->paletteTasks()->openItems();
  ASSERT_EQ(listed.size(), 1);
  EXPECT_EQ(listed[0].text, u"call the bank"_s);
  home->runFinderPick(OpenTaskTarget{listed[0]});
  EXPECT_TRUE(home->tasksShown());
  EXPECT_EQ(home->taskFilter(), (TaskFilter{false, plan->id}));

  home->showSpace(LibrarySpace::notes);
  home->runFinderPick(NewTaskTarget{u"buy milk"_s});
  EXPECT_TRUE(home->tasksShown());
  waitUntil([&] { return currentTaskList(*home).open.size() == 2; });
  const TaskList list = currentTaskList(*home);
  ASSERT_EQ(list.open.size(), 2);
  EXPECT_EQ(list.open[1].text, u"buy milk"_s);
  ASSERT_TRUE(list.tasksNote);
  EXPECT_EQ((*list.tasksNote)->body, u"Tasks\n☐ buy milk"_s);
  // The pure tasks note is left out of the palette's notes; the plan is not.
  EXPECT_FALSE(home->paletteTasks()->isRegularNote(*list.tasksNote));
  EXPECT_TRUE(home->paletteTasks()->isRegularNote(plan));
}

TEST_F(CurrentTaskListTest, EmptyWhenTasksAreNotAvailable) {
  start();
  EXPECT_EQ(home->taskController(), nullptr);
  EXPECT_TRUE(currentTaskList(*home).open.isEmpty());
}

// A task waits while its note is placed on a later day; placed today, or not at all, it shows.
TEST_F(CurrentTaskListTest, TasksOfNotesPlacedLaterWait) {
  startWithTasks();
  struct Case {
    QString title;
    std::optional<int> placedIn;  // days from today
    bool waits;
  };
  const QList<Case> cases{{u"Later"_s, 1, true}, {u"Today"_s, 0, false}, {u"Yesterday"_s, -1, false},
                          {u"Unplaced"_s, std::nullopt, false}};
  for (const Case &c : cases) {
    const Note note = notes->createNote(c.title + u"\n☐ task of "_s + c.title);
    HomeNote listed;
    if (c.placedIn) {
      listed.dayPlaced = true;
      listed.day = today().addDays(*c.placedIn);
      days.placed.insert(note->id, listed.day);
    }
    library.add(note->id, listed);
  }
  QCoro::waitFor(tracker->refresh());
  TaskListController *controller = home->taskController();
  ASSERT_NE(controller, nullptr);
  controller->setIsWaiting(home->waitingTest());
  QStringList shown;
  for (const TaskItem &item : controller->visibleItems()) shown << item.text;
  for (const Case &c : cases) EXPECT_EQ(shown.contains(u"task of "_s + c.title), !c.waits) << c.title.toStdString();
}

}  // namespace
}  // namespace tuvo
