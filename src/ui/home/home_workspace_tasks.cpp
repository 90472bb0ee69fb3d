/*
 * Supplies the task views and the command palette with task lists and keeps the chosen task
 * filter. The controller behind them is made on first use by taskController(), which gives null
 * when no factory is set or the factory makes none, so callers have to handle null. Day placement
 * comes from the library's notes and narrows the controller's list to today or marks tasks as
 * waiting. A new filter is announced through changed().
 */
#include "ui/home/home_workspace.h"

#include "tasks/task_list_controller.h"
#include "ui/palette/command_palette_entries.h"

namespace tuvo {

namespace {

// The palette's view of the controller's open tasks.
class ControllerPaletteTasks final : public PaletteTasks {
public:
  explicit ControllerPaletteTasks(TaskListController &controller) : m_controller(controller) {}

  [[nodiscard]] QList<PaletteTask> openItems() const override {
    QList<PaletteTask> out;
    for (const TaskItem &item : m_controller.visibleItems()) out.append({item.id(), item.text, item.note});
    return out;
  }
  [[nodiscard]] bool isRegularNote(const Note &note) const override {
    // Only the tasks note can fail this test, and only while it holds nothing but tasks.
    const std::optional<Note> &tasksNote = m_controller.taskList().tasksNote;
    return !tasksNote || (*tasksNote)->id != note->id || !noteHoldsOnlyTasks(*tasksNote);
  }

private:
  TaskListController &m_controller;
};

}  // namespace

TaskListController *HomeWorkspace::taskController() {
  if (!m_taskController && m_ports.makeTaskController) {
    m_taskController = m_ports.makeTaskController([this](const Note &note) { return canEdit(note->id); });
    // The adapter keeps a reference to the controller, so it is made only once there is one.
    if (m_taskController) m_paletteTasks = std::make_unique<ControllerPaletteTasks>(*m_taskController);
  }
  return m_taskController.get();
}

TaskList currentTaskList(const HomeWorkspace &workspace) {
  // Uses the controller only if it already exists; asking for the list does not create one, and
  // without it the list is empty.
  if (TaskListController *controller = workspace.existingTaskController()) return controller->taskList();
  return buildTaskList([](const QString &) -> NoteDoc * { return nullptr; }, QList<TaskEntry>(), QList<Note>());
}

// Goes through taskController() first, because m_paletteTasks is set only there.
const PaletteTasks *HomeWorkspace::paletteTasks() {
  (void)taskController();
  return m_paletteTasks.get();
}

QString HomeWorkspace::sharedWithLabel(const Note &note) const {
  const QString title = note.displayTitle();
  if (!note->spaceId || !m_ports.library) return title;
  const QString space = m_ports.library->spaceName(*note->spaceId).trimmed();
  // A note "Groceries" in the space "Home" becomes "Groceries · Home"; a space name that is blank
  // after trimming leaves the title alone.
  return space.isEmpty() ? title : title + QStringLiteral(" · ") + space;
}

std::function<bool(const TaskItem &)> HomeWorkspace::waitingTest() const {
  // The returned function is then empty and must be tested before it is called.
  if (!m_ports.days || !m_ports.calendar) return nullptr;
  const QDate today = m_ports.calendar->todayDate();
  const auto waits = [this, today](const QString &noteId) {
    const std::optional<HomeNote> note = visibleNote(noteId);
    // Strictly later: a note placed on today does not wait.
    return note && note->dayPlaced && note->day > today;
  };
  // Reading a note costs more than a task: the few notes placed later are read once here.
  if (const std::optional<QStringList> later = m_ports.days->placedAfter(today)) {
    QSet<QString> waiting;
    for (const QString &id : *later)
      if (waits(id)) waiting.insert(id);
    // Holds the set as it was when the test was made, so a note moved to another day needs a new
    // test.
    return [waiting](const TaskItem &item) { return waiting.contains(item.note->id); };
  }
  return [waits](const TaskItem &item) { return waits(item.note->id); };
}

TaskList HomeWorkspace::tasksOfToday() {
  TaskListController *controller = taskController();
  if (!controller) return currentTaskList(*this);
  // A copy, so the removals below leave the controller's own list whole.
  TaskList list = controller->taskList();
  // Without days or a calendar nothing can be narrowed, and the full list is returned.
  if (!m_ports.days || !m_ports.calendar) return list;
  const QDate today = m_ports.calendar->todayDate();
  const auto placedToday = [this, today](const TaskItem &item) {
    const std::optional<HomeNote> note = visibleNote(item.note->id);
    return note && note->dayPlaced && note->day == today;
  };
  list.open.removeIf([&](const TaskItem &item) { return !placedToday(item); });
  list.done.removeIf([&](const TaskItem &item) { return !placedToday(item); });
  list.picks.removeIf([&](const TaskItem &item) { return !placedToday(item); });
  return list;
}

void HomeWorkspace::showDoneTasks() { selectTaskFilter(TaskFilter{true, std::nullopt}); }

void HomeWorkspace::selectTaskFilter(const TaskFilter &filter) {
  m_taskFilter = filter;
  emit changed();
}

bool HomeWorkspace::stepTaskFilter(int delta) {
  TaskListController *controller = taskController();
  if (!controller) return false;
  const QList<TaskFilterChoice> choices = controller->taskList().filterChoices(
      [this](const Note &note) { return sharedWithLabel(note); }, controller->visibleItems());
  const std::optional<TaskFilter> next = steppedTaskFilter(choices, m_taskFilter, delta);
  if (!next) return false;
  selectTaskFilter(*next);
  return true;
}

void HomeWorkspace::showTasksOfNote(const QString &noteId) {
  // Declared first, so it ends only after both the space and the filter have changed.
  Rebuild rebuild(*this);
  if (!m_tasksShown) showSpace(LibrarySpace::tasks);
  selectTaskFilter(TaskFilter{false, noteId});
}

void HomeWorkspace::showTasksAndAdd(const QString &text) {
  TaskListController *controller = taskController();
  if (!controller) return;
  showSpace(LibrarySpace::tasks);
  // Given text becomes a task at once; without text only the entry field is asked to take the
  // focus.
  if (!text.isEmpty()) (void)controller->addTask(text);
  else emit taskEntryFocusRequested();
}

}  // namespace tuvo
