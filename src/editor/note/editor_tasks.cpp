/*
 * Queues callbacks and runs them in order, microtasks from a zero-delay scheduler call and frame
 * tasks from frameDone(), while timers go straight to the scheduler.
 */
#include "editor/note/editor_tasks.h"

namespace tuvo {

EditorTasks::EditorTasks(Scheduler &scheduler, QObject *context)
    : m_scheduler(scheduler), m_context(context), m_hasContext(context != nullptr) {}

void EditorTasks::microtask(Task task) {
  m_microtasks.push_back(std::move(task));
  if (m_drain.isActive()) return;
  m_drain = m_scheduler.schedule(std::chrono::milliseconds(0), m_context.data(), [this] { drainMicrotasks(); });
}

void EditorTasks::drainMicrotasks() {
  // A null pointer alone could also mean that no context was given; m_hasContext tells the two
  // apart.
  if (m_hasContext && !m_context) return;
  while (!m_microtasks.empty()) {
    Task task = std::move(m_microtasks.front());
    m_microtasks.pop_front();
    task();
  }
}

void EditorTasks::afterFrame(Task task) { m_frameTasks.push_back(std::move(task)); }

void EditorTasks::frameDone() {
  std::deque<Task> due;
  // Swapping first keeps the loop's iterators valid when a task calls afterFrame().
  due.swap(m_frameTasks);
  for (Task &task : due) {
    if (m_hasContext && !m_context) return;
    task();
  }
}

TimerHandle EditorTasks::timer(std::chrono::milliseconds delay, Task task) {
  return m_scheduler.schedule(delay, m_context.data(), std::move(task));
}

}  // namespace tuvo
