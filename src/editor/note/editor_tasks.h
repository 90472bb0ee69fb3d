#pragma once

#include "core/time/scheduler.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>

namespace tuvo {

class Clock;

// The editor's three kinds of deferred work: microtasks (after the current event), tasks
// after the next frame (run when the view reports a painted frame) and timers. Nothing runs
// once the owner is gone.
class EditorTasks {
public:
  using Task = std::function<void()>;

  explicit EditorTasks(Scheduler &scheduler, QObject *context = nullptr);

  void microtask(Task task);
  void afterFrame(Task task);
  // The view calls this after it painted; tasks queued meanwhile wait for the next frame.
  void frameDone();
  [[nodiscard]] bool hasFrameTasks() const { return !m_frameTasks.empty(); }
  [[nodiscard]] TimerHandle timer(std::chrono::milliseconds delay, Task task);
  [[nodiscard]] const Clock &clock() const { return m_scheduler.clock(); }

private:
  void drainMicrotasks();

  Scheduler &m_scheduler;
  QPointer<QObject> m_context;
  bool m_hasContext;
  std::deque<Task> m_microtasks;
  std::deque<Task> m_frameTasks;
  TimerHandle m_drain;
};

}  // namespace tuvo
