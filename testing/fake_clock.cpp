/*
 * Keeps timers as shared entries and fires them from advance(), which moves the clock from one due
 * time to the next. The scheduler's list owns the entries while the handles given to callers refer
 * to them weakly, so cancelling marks an entry inactive and a later prune removes it. Callbacks
 * run inside advance() and may schedule or cancel timers, so the earliest entry is looked up
 * afresh after each one.
 */
#include "testing/fake_clock.h"

#include <algorithm>

namespace tuvo::testing {

struct FakeScheduler::Entry {
  Instant due;
  std::uint64_t sequence = 0;
  std::chrono::milliseconds interval{0};
  // Tells "no context was given" from "the context was destroyed", since the QPointer is null in
  // both cases; only the second makes the entry dead.
  bool hasContext = false;
  QPointer<QObject> context;
  Callback callback;
  bool active = true;

  [[nodiscard]] bool live() const { return active && (!hasContext || context); }
};

class FakeScheduler::Task final : public ScheduledTask {
public:
  explicit Task(std::weak_ptr<Entry> entry) : m_entry(std::move(entry)) {}
  void cancel() override {
    // Once the entry has fired and been pruned, lock() yields null, so a late cancel does nothing.
    if (auto entry = m_entry.lock()) entry->active = false;
  }
  [[nodiscard]] bool isActive() const override {
    auto entry = m_entry.lock();
    return entry && entry->live();
  }

private:
  std::weak_ptr<Entry> m_entry;
};

TimerHandle FakeScheduler::schedule(std::chrono::milliseconds delay, QObject *context, Callback callback) {
  return add(delay, std::chrono::milliseconds(0), context, std::move(callback));
}

TimerHandle FakeScheduler::scheduleRepeating(std::chrono::milliseconds interval, QObject *context, Callback callback) {
  // An interval of 0 marks a one-shot entry, so a repeating timer needs at least 1 ms to be
  // treated as repeating.
  interval = std::max(interval, std::chrono::milliseconds(1));
  return add(interval, interval, context, std::move(callback));
}

TimerHandle FakeScheduler::add(std::chrono::milliseconds delay, std::chrono::milliseconds interval, QObject *context,
                               Callback callback) {
  auto entry = std::make_shared<Entry>();
  entry->due = m_clock.now() + std::max(delay, std::chrono::milliseconds(0));
  entry->sequence = m_sequence++;
  entry->interval = interval;
  entry->hasContext = context != nullptr;
  entry->context = context;
  entry->callback = std::move(callback);
  m_entries.push_back(entry);
  return TimerHandle(std::make_shared<Task>(entry));
}

void FakeScheduler::prune() {
  std::erase_if(m_entries, [](const auto &entry) { return !entry->live(); });
}

void FakeScheduler::advance(std::chrono::milliseconds by) {
  const Instant target = m_clock.now() + std::max(by, std::chrono::milliseconds(0));
  for (;;) {
    prune();
    auto next = std::min_element(m_entries.begin(), m_entries.end(), [](const auto &a, const auto &b) {
      return a->due != b->due ? a->due < b->due : a->sequence < b->sequence;
    });
    if (next == m_entries.end() || (*next)->due > target) break;
    // Holds its own reference, because the callback may schedule a timer and invalidate the
    // iterator into m_entries.
    std::shared_ptr<Entry> entry = *next;
    // An overdue entry runs at the present time; the clock is not set back to its due moment.
    if (entry->due > m_clock.now()) m_clock.set(entry->due);
    if (entry->interval.count() > 0) {
      // The next round is set before the callback runs, so the callback can cancel it. The new
      // sequence number puts it behind entries already waiting for that moment. With a 100 ms
      // interval, advance(250) fires at 100 and 200, leaves 300 pending and ends at 250.
      entry->due = entry->due + entry->interval;
      entry->sequence = m_sequence++;
    } else {
      // Cleared before the callback, so a handle queried from inside it already reports inactive.
      entry->active = false;
    }
    Callback callback = entry->callback;
    callback();
  }
  if (target > m_clock.now()) m_clock.set(target);
}

int FakeScheduler::pendingCount() const {
  return int(std::count_if(m_entries.begin(), m_entries.end(), [](const auto &e) { return e->live(); }));
}

std::chrono::milliseconds FakeScheduler::nextDueIn() const {
  std::optional<Instant> earliest;
  for (const auto &entry : m_entries) {
    if (entry->live() && (!earliest || entry->due < *earliest)) earliest = entry->due;
  }
  if (!earliest) return std::chrono::milliseconds(-1);
  return std::chrono::duration_cast<std::chrono::milliseconds>(*earliest - m_clock.now());
}

}  // namespace tuvo::testing
