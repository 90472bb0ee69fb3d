#pragma once

#include "core/time/clock.h"
#include "core/time/scheduler.h"

#include <QPointer>

#include <chrono>
#include <cstdint>
#include <vector>

namespace tuvo::testing {

class FakeClock final : public Clock {
public:
  explicit FakeClock(Instant start = Instant::fromMillis(1'700'000'000'000)) : m_now(start) {}

  [[nodiscard]] Instant now() const override { return m_now; }
  void set(Instant at) { m_now = at; }
  template <typename Rep, typename Period>
  void advance(std::chrono::duration<Rep, Period> by) {
    m_now += by;
  }

private:
  Instant m_now;
};

// Virtual time for timers: nothing fires until advance(), which runs every due callback in
// time order (ties in the order they were scheduled), moving the shared clock to each
// callback's moment, including callbacks scheduled while advancing.
class FakeScheduler final : public Scheduler {
public:
  explicit FakeScheduler(FakeClock &clock) : m_clock(clock) {}

  [[nodiscard]] TimerHandle schedule(std::chrono::milliseconds delay, QObject *context, Callback callback) override;
  [[nodiscard]] TimerHandle scheduleRepeating(std::chrono::milliseconds interval, QObject *context,
                                              Callback callback) override;
  [[nodiscard]] const Clock &clock() const override { return m_clock; }

  void advance(std::chrono::milliseconds by);
  // Runs what is due now without moving the clock.
  void runDue() { advance(std::chrono::milliseconds(0)); }
  [[nodiscard]] int pendingCount() const;
  // Time until the earliest pending callback, or -1 ms when none is pending.
  [[nodiscard]] std::chrono::milliseconds nextDueIn() const;

private:
  struct Entry;
  class Task;

  TimerHandle add(std::chrono::milliseconds delay, std::chrono::milliseconds interval, QObject *context,
                  Callback callback);
  void prune();

  FakeClock &m_clock;
  std::vector<std::shared_ptr<Entry>> m_entries;
  std::uint64_t m_sequence = 0;
};

}  // namespace tuvo::testing
