/*
 * Tests scheduling in two ways. The fixture tests drive a fake scheduler whose time moves only in
 * advance(), so they can check exact order and moments, even across a month. The last test runs
 * QtScheduler on the real event loop and checks only counts and active states, since real timing
 * varies. Handles are kept in named variables because destroying one cancels its task.
 */
#include "core/time/scheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>

#include <gtest/gtest.h>

#include "testing/fake_clock.h"
#include "testing/test_environment.h"

using namespace std::chrono_literals;

namespace tuvo {
namespace {

// `scheduler` is built from `clock`, so the clock must be declared first. `fired` logs each name
// with its fake time in milliseconds.
class FakeSchedulerTest : public ::testing::Test {
protected:
  testing::FakeClock clock{Instant::fromMillis(0)};
  testing::FakeScheduler scheduler{clock};
  std::vector<std::pair<QString, std::int64_t>> fired;

  // The clock is read when the callback runs, not when it is made, so the log shows the moment of
  // firing.
  Scheduler::Callback record(const QString &name) {
    return [this, name] { fired.emplace_back(name, clock.now().toMillis()); };
  }
};

TEST_F(FakeSchedulerTest, FiresInTimeOrderAtTheirMoments) {
  auto c = scheduler.schedule(300ms, nullptr, record("c"));
  auto a = scheduler.schedule(100ms, nullptr, record("a"));
  auto b1 = scheduler.schedule(200ms, nullptr, record("b1"));
  auto b2 = scheduler.schedule(200ms, nullptr, record("b2"));
  EXPECT_EQ(scheduler.pendingCount(), 4);
  EXPECT_EQ(scheduler.nextDueIn(), 100ms);
  scheduler.advance(250ms);
  // Although the advance is 250 ms, each callback sees its own due time. b1 and b2 share a moment
  // and keep the order in which they were scheduled.
  const std::vector<std::pair<QString, std::int64_t>> first{{"a", 100}, {"b1", 200}, {"b2", 200}};
  EXPECT_EQ(fired, first);
  EXPECT_EQ(clock.now().toMillis(), 250);
  EXPECT_FALSE(a.isActive());
  EXPECT_TRUE(c.isActive());
  scheduler.advance(50ms);
  EXPECT_EQ(fired.back(), std::make_pair(QString("c"), std::int64_t(300)));
  EXPECT_EQ(scheduler.pendingCount(), 0);
  // With nothing pending the result is -1 ms.
  EXPECT_EQ(scheduler.nextDueIn(), -1ms);
}

TEST_F(FakeSchedulerTest, CallbacksScheduledWhileAdvancingRunInTheSameAdvance) {
  // Declared outside the callback, since a handle local to it would cancel the inner task on
  // return.
  TimerHandle inner;
  auto outer = scheduler.schedule(100ms, nullptr, [&] {
    record("outer")();
    inner = scheduler.schedule(50ms, nullptr, record("inner"));
  });
  auto late = scheduler.schedule(120ms, nullptr, record("late"));
  scheduler.advance(1s);
  // The inner delay counts from the moment its parent ran: 100 + 50 = 150, after "late" at 120.
  const std::vector<std::pair<QString, std::int64_t>> expected{{"outer", 100}, {"late", 120}, {"inner", 150}};
  EXPECT_EQ(fired, expected);
  EXPECT_EQ(clock.now().toMillis(), 1000);
}

TEST_F(FakeSchedulerTest, CancelDestroyAndDeadContextSilence) {
  auto cancelled = scheduler.schedule(10ms, nullptr, record("cancelled"));
  cancelled.cancel();
  { auto dropped = scheduler.schedule(10ms, nullptr, record("dropped")); }
  auto context = std::make_unique<QObject>();
  auto orphan = scheduler.schedule(10ms, context.get(), record("orphan"));
  context.reset();
  EXPECT_FALSE(orphan.isActive());
  auto replaced = scheduler.schedule(10ms, nullptr, record("replaced"));
  // Move assignment cancels the task the handle held before, so "replaced" never fires.
  replaced = scheduler.schedule(20ms, nullptr, record("replacement"));
  // A callback that cancels a later one in the same advance.
  TimerHandle victim = scheduler.schedule(40ms, nullptr, record("victim"));
  auto killer = scheduler.schedule(30ms, nullptr, [&] { victim.cancel(); });
  // The replacement, the victim and the killer are left; the cancelled, dropped and orphaned tasks
  // no longer count.
  EXPECT_EQ(scheduler.pendingCount(), 3);
  scheduler.advance(100ms);
  const std::vector<std::pair<QString, std::int64_t>> expected{{"replacement", 20}};
  EXPECT_EQ(fired, expected);
}

TEST_F(FakeSchedulerTest, RepeatingAndLongDelays) {
  auto tick = scheduler.scheduleRepeating(24h, nullptr, record("day"));
  auto month = scheduler.schedule(30 * 24h, nullptr, record("month"));
  scheduler.advance(23h);
  EXPECT_TRUE(fired.empty());
  // Brings the total to exactly 30 days: 30 daily runs and one monthly make 31 entries.
  scheduler.advance(30 * 24h - 23h);
  ASSERT_EQ(fired.size(), 31u);
  EXPECT_EQ(fired[0].second, 86'400'000);
  // On a tie the repeat, re-armed on day 29, runs after the single shot armed at the start.
  EXPECT_EQ(fired[29], std::make_pair(QString("month"), std::int64_t(30) * 86'400'000));
  EXPECT_EQ(fired[30], std::make_pair(QString("day"), std::int64_t(30) * 86'400'000));
  tick.cancel();
  EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST_F(FakeSchedulerTest, CallbackMayDropItsOwnHandle) {
  // The handle lives on the heap so that the callback can destroy it while running.
  std::unique_ptr<TimerHandle> self = std::make_unique<TimerHandle>();
  int runs = 0;
  *self = scheduler.scheduleRepeating(10ms, nullptr, [&] {
    ++runs;
    // This cancels the repeat from within, so only one of the ten runs that fit in 100 ms happens.
    self.reset();
  });
  scheduler.advance(100ms);
  EXPECT_EQ(runs, 1);
}

// Processes events until `done` holds or the limit passes, so a timer that never fires leads to a
// failed check and not to a hang.
void spinUntil(const std::function<bool()> &done, int limitMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < limitMs) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

TEST(QtSchedulerTest, SingleShotRepeatingAndCancel) {
  QtScheduler scheduler;
  int single = 0, repeated = 0, cancelled = 0;
  auto a = scheduler.schedule(5ms, nullptr, [&] { ++single; });
  auto b = scheduler.scheduleRepeating(2ms, nullptr, [&] { ++repeated; });
  auto c = scheduler.schedule(1ms, nullptr, [&] { ++cancelled; });
  c.cancel();
  auto context = std::make_unique<QObject>();
  auto d = scheduler.schedule(1ms, context.get(), [&] { ++cancelled; });
  // The pending timer is a child of the context and goes with it, before the event loop has had a
  // chance to fire it.
  context.reset();
  spinUntil([&] { return single == 1 && repeated >= 3; }, 5000);
  EXPECT_EQ(single, 1);
  // A lower bound, as more repeats may run before the single shot arrives.
  EXPECT_GE(repeated, 3);
  EXPECT_FALSE(a.isActive());
  EXPECT_TRUE(b.isActive());
  b.cancel();
  const int seen = repeated;
  // The condition never holds, so this simply waits 20 ms, long enough for a 2 ms repeat to show
  // up if it were still armed.
  spinUntil([] { return false; }, 20);
  EXPECT_EQ(repeated, seen);
  EXPECT_EQ(cancelled, 0);
}

}  // namespace
}  // namespace tuvo
