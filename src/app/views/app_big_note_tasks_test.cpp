// The tasks of a very long new note in the running application: the first whole read of its
// lines is made on a worker, not on the window's thread, and its task reaches the Tasks list.
#include "app/views/testdata/in_process_app.h"

#include "model/note_store.h"
#include "tasks/task_list_controller.h"
#include "tasks/task_store.h"
#include "tasks/task_tracker.h"
#include "testing/clocks.h"
#include "ui/home/home_workspace.h"

#include <QElapsedTimer>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

class AppBigNoteTasksTest : public InProcessAppTest {};

TEST_F(AppBigNoteTasksTest, AMillionLineNoteWithATaskIsReadOnAWorkerAndItsTaskIsListed) {
  HomeWorkspace *home = app->home();
  ASSERT_NE(home, nullptr);
  TaskListController *controller = home->taskController();
  ASSERT_NE(controller, nullptr);
  TaskTracker &tracker = controller->tracker();
  waitUntil([&] { return tracker.isLoaded(); });
  spinEvents(100);

  QString body = u"Journal\n- [ ] call the plumber"_s;
  body.reserve(42'000'000);
  for (int i = 0; i < 1'000'000; ++i) body += u"\nGroceries for the week and the weekend"_s;
  const int readsBefore = tracker.firstReadsOnWorkers();
  const qint64 linesBefore = tracker.linesCheckedForTasks();

  const qint64 cpuBefore = clockMs(CLOCK_THREAD_CPUTIME_ID);
  const Note note = app->notes().createNote(body);
  home->openNoteById(note->id);
  QElapsedTimer listed;
  listed.start();
  ASSERT_TRUE(runEventsUntil([&] { return !tracker.store().noteEntryRefs(note->id).isEmpty(); }, 120'000))
      << "the note's task never reached the task store";
  RecordProperty("task_listed_ms", int(listed.elapsed()));
  RecordProperty("window_thread_cpu_ms", int(clockMs(CLOCK_THREAD_CPUTIME_ID) - cpuBefore));

  // Its whole read was the workers' once: the lines it read are counted once.
  EXPECT_EQ(tracker.firstReadsOnWorkers(), readsBefore + 1);
  EXPECT_GE(tracker.linesCheckedForTasks() - linesBefore, 1'000'001);
  EXPECT_LT(tracker.linesCheckedForTasks() - linesBefore, 2'000'000) << "the note was read whole twice";
  EXPECT_EQ(tracker.store().noteEntryRefs(note->id).size(), 1);
  QStringList shown;
  for (const TaskItem &item : controller->visibleItems(note->id)) shown.append(item.text);
  EXPECT_EQ(shown, QStringList{u"call the plumber"_s});
}

}  // namespace
}  // namespace tuvo
