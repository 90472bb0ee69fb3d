#pragma once

#include <chrono>
#include <functional>
#include <memory>

class QObject;

namespace tuvo {

class Clock;

// One armed callback as seen by its scheduler.
class ScheduledTask {
public:
  virtual ~ScheduledTask() = default;
  virtual void cancel() = 0;
  [[nodiscard]] virtual bool isActive() const = 0;
};

// Owns an armed callback: cancelling, resetting or destroying the handle disarms it.
// A single-shot task is inactive once it has fired.
class TimerHandle {
public:
  TimerHandle() = default;
  explicit TimerHandle(std::shared_ptr<ScheduledTask> task) : m_task(std::move(task)) {}
  TimerHandle(TimerHandle &&) noexcept = default;
  TimerHandle &operator=(TimerHandle &&other) noexcept {
    if (this != &other) {
      cancel();
      m_task = std::move(other.m_task);
    }
    return *this;
  }
  TimerHandle(const TimerHandle &) = delete;
  TimerHandle &operator=(const TimerHandle &) = delete;
  ~TimerHandle() { cancel(); }

  void cancel() {
    if (m_task) m_task->cancel();
    m_task.reset();
  }
  [[nodiscard]] bool isActive() const { return m_task && m_task->isActive(); }

private:
  std::shared_ptr<ScheduledTask> m_task;
};

// Runs callbacks on the owning thread after a delay. The callback never runs after its
// handle is gone or after `context` (when given) is destroyed.
class Scheduler {
public:
  using Callback = std::function<void()>;

  virtual ~Scheduler() = default;
  [[nodiscard]] virtual TimerHandle schedule(std::chrono::milliseconds delay, QObject *context, Callback callback) = 0;
  // Runs every `interval` until cancelled.
  [[nodiscard]] virtual TimerHandle scheduleRepeating(std::chrono::milliseconds interval, QObject *context,
                                                      Callback callback) = 0;
  [[nodiscard]] virtual const Clock &clock() const = 0;
};

// QTimer-based; delays longer than a QTimer interval (about 24.8 days) are re-armed in steps.
class QtScheduler final : public Scheduler {
public:
  explicit QtScheduler(const Clock *clock = nullptr);

  [[nodiscard]] TimerHandle schedule(std::chrono::milliseconds delay, QObject *context, Callback callback) override;
  [[nodiscard]] TimerHandle scheduleRepeating(std::chrono::milliseconds interval, QObject *context,
                                              Callback callback) override;
  [[nodiscard]] const Clock &clock() const override;

  // One shared instance on the system clock.
  [[nodiscard]] static QtScheduler &instance();

private:
  const Clock *m_clock;
};

}  // namespace tuvo
