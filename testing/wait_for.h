#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFuture>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace tuvo {

// Runs the event loop until `done` holds or `ms` have passed; whether it holds. The loop sleeps
// while no event comes, woken every 5 ms to look again (a condition no event announces, such as
// another process's file, is still seen soon): a busy loop would take the cores from what the
// test waits for (the code's own threads, an X server, the programs a test starts).
inline bool runEventsUntil(const std::function<bool()> &done, int ms) {
  QElapsedTimer timer;
  timer.start();
  QTimer tick;
  tick.start(5);
  while (!done()) {
    if (timer.elapsed() >= ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    // What that event set going (posted events, 0 ms timers) runs before the next look.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

// Runs the event loop until the future is done (15 s at most), then once more so that its
// continuations have run.
template <typename T>
void waitFor(const QFuture<T> &future) {
  runEventsUntil([&future] { return future.isFinished(); }, 15000);
  ASSERT_TRUE(future.isFinished());
  QCoreApplication::processEvents();
}

// The future's result once it finished; its stored exception is thrown again.
template <typename T>
T resultOf(const QFuture<T> &future) {
  waitFor(future);
  if (!future.isFinished()) return T{};
  return future.result();
}

// Lets posted events and 0 ms timers run, a few rounds deep.
inline void settleEvents() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Runs the event loop until `done` holds (15 s at most). Fails only when it never held: a
// state that held and was gone when asked once more (a rebuild, a toast replaced) is reached.
inline void waitUntil(const std::function<bool()> &done) {
  ASSERT_TRUE(runEventsUntil(done, 15000)) << "not reached in 15 s";
}

}  // namespace tuvo
