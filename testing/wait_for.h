#pragma once

#include "testing/run_events_until.h"

#include <QFuture>

#include <gtest/gtest.h>

namespace tuvo {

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
