/*
 * Supplies the home screen with its task controllers, the pictures and hints of the task screens,
 * and two key handlers. The handlers and the picture transfer look up the app entry's current
 * state when they run.
 */
#include "app/wiring/tasks_wiring.h"

#include "app/app_voice_services.h"
#include "app/views/app_entry.h"
#include "app/views/note_task_images.h"
#include "core/time/clock.h"
#include "tasks/task_hints.h"
#include "tasks/task_list_controller.h"
#include "ui/home/views/tasks_page.h"
#include "ui/home/workspace_task_comparison.h"

namespace tuvo {

TasksWiring::TasksWiring(AppContext &context) : m_context(context) {}

TasksWiring::~TasksWiring() = default;

void TasksWiring::addPorts(HomeBuild &home) {
  home.ports.makeTaskController = [&c = m_context](std::function<bool(const Note &)> canEditNote) {
    return std::make_unique<TaskListController>(std::move(canEditNote), c.tasks, c.notes, c.scheduler.clock());
  };
}

void TasksWiring::addViewServices(HomeBuild &home) {
  AppContext &c = m_context;
  home.view.tasksAvailable = [] { return true; };
  // Made once and kept, so a later call reuses the same images. Without voice services there is no
  // blob store to read from, and taskImages is null.
  if (c.voiceServices && !m_images) {
    m_imageBlobs = std::make_unique<AttachmentImageBlobs>(c.voiceServices->blobs());
    m_images = std::make_unique<NoteTaskImages>(*m_imageBlobs, [&entry = c.entry] { return entry.attachmentTransfer(); }, this);
  }
  home.view.taskImages = m_images.get();
  (void)loadTaskHints();
  home.view.taskHints = madeTaskHints();
  // The comparison keys act on the pair the Tasks screen shows; Ctrl+Return finishes its Do now task.
  auto comparison = std::make_shared<WorkspaceTaskComparison>(*home.workspace);
  // The callback's shared pointer owns the comparison, so the raw pointer it returns is valid only
  // as long as the callback exists.
  home.keys.taskComparison = [comparison]() -> TaskComparison * { return comparison.get(); };
  home.keys.tasksCtrlReturn = [&entry = c.entry] {
    HomeWorkspaceView *shown = entry.homeView();
    TasksPage *page = shown ? shown->tasksPage() : nullptr;
    // Returns false when no view or Tasks page exists.
    return page && page->completeDoNow();
  };
}

}  // namespace tuvo
