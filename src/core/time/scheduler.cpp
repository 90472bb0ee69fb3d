/*
 * Runs delayed callbacks on single-shot QTimers. Both schedule functions build a shared task,
 * start it and hand it to a TimerHandle; each timeout then checks the deadline and either waits on
 * or runs the callback. The handle owns the task, while the context, if given, is the timer's
 * parent.
 */
#include "core/time/scheduler.h"

#include "core/time/clock.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QTimer>

#include <climits>

namespace tuvo {

namespace {

// QTimer counts in int milliseconds. This step is about 12.4 days, so a 30-day delay takes three.
constexpr std::chrono::milliseconds kLongestStep{INT_MAX / 2};

class QtTask final : public ScheduledTask, public std::enable_shared_from_this<QtTask> {
public:
  QtTask(std::chrono::milliseconds delay, bool repeating, Scheduler::Callback callback)
      : m_delay(std::max(delay, std::chrono::milliseconds(0))),
        m_repeating(repeating),
        m_callback(std::move(callback)) {}

  ~QtTask() override { cancel(); }

  void start(QObject *context) {
    m_timer = new QTimer(context);
    m_timer->setSingleShot(true);
    // A coarse timer may fire a little early; the deadline check in onTimeout() waits out the
    // rest.
    m_timer->setTimerType(m_delay < std::chrono::seconds(10) ? Qt::PreciseTimer : Qt::CoarseTimer);
    // A strong reference here would keep the task alive without its handle. weak_from_this() needs
    // an existing shared owner, so start() cannot be part of the constructor.
    std::weak_ptr<QtTask> weak = weak_from_this();
    QObject::connect(m_timer, &QTimer::timeout, m_timer, [weak] {
      if (auto task = weak.lock()) task->onTimeout();
    });
    arm(m_delay);
  }

  void cancel() override {
    m_active = false;
    if (m_timer) {
      m_timer->stop();
      // Deletion is deferred because cancel() can run inside this timer's own timeout signal.
      m_timer->deleteLater();
      m_timer = nullptr;
    }
  }

  // The QPointer turns null when the context deletes the timer, so the task then reads as
  // inactive.
  [[nodiscard]] bool isActive() const override { return m_active && m_timer; }

private:
  void arm(std::chrono::milliseconds delay) {
    m_deadline = QDeadlineTimer(delay, Qt::PreciseTimer);
    m_timer->start(std::min(delay, kLongestStep));
  }

  void onTimeout() {
    if (!isActive()) return;
    const auto left = std::chrono::milliseconds(m_deadline.remainingTime());
    if (left > std::chrono::milliseconds(0)) {
      m_timer->start(std::min(left, kLongestStep));
      return;
    }
    // The state is settled before the callback runs, so a cancel() from inside it is not undone by
    // a later re-arm.
    if (m_repeating) {
      arm(m_delay);
    } else {
      m_active = false;
      m_timer->deleteLater();
      m_timer = nullptr;
    }
    // The callback may drop the last handle, which destroys this task.
    auto keep = shared_from_this();
    m_callback();
  }

  std::chrono::milliseconds m_delay;
  bool m_repeating;
  Scheduler::Callback m_callback;
  QPointer<QTimer> m_timer;
  QDeadlineTimer m_deadline;
  bool m_active = true;
};

TimerHandle startTask(std::chrono::milliseconds delay, bool repeating, QObject *context, Scheduler::Callback callback) {
  auto task = std::make_shared<QtTask>(delay, repeating, std::move(callback));
  task->start(context);
  return TimerHandle(task);
}

}  // namespace

// The clock is kept by pointer and must outlive the scheduler. It only serves clock(); the delays
// run on QTimer.
QtScheduler::QtScheduler(const Clock *clock) : m_clock(clock ? clock : &SystemClock::instance()) {}

TimerHandle QtScheduler::schedule(std::chrono::milliseconds delay, QObject *context, Callback callback) {
  return startTask(delay, false, context, std::move(callback));
}

TimerHandle QtScheduler::scheduleRepeating(std::chrono::milliseconds interval, QObject *context, Callback callback) {
  // A zero or negative interval becomes 1 ms, so a repeat cannot fire on every pass of the event
  // loop.
  return startTask(std::max(interval, std::chrono::milliseconds(1)), true, context, std::move(callback));
}

const Clock &QtScheduler::clock() const {
  return *m_clock;
}

QtScheduler &QtScheduler::instance() {
  static QtScheduler scheduler;
  return scheduler;
}

}  // namespace tuvo
