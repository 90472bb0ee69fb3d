#pragma once

// The recap benches' waits on the event loop. The thread sleeps in it between events, as the
// application's does, rather than spinning: a worker that gives way to the interface thread
// then gets the core while the interface thread has nothing to do.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>

namespace tuvo::bench {

// Runs the event loop until `done` holds or `ms` have passed; false on the time running out.
inline bool runUntil(const std::function<bool()> &done, int ms = 60000) {
  QTimer tick;  // wakes the loop to look at `done`, which no event may announce
  tick.start(1);
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() >= ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}

// Runs the event loop for `ms`.
inline void settle(int ms) {
  QElapsedTimer timer;
  timer.start();
  runUntil([&timer, ms] { return timer.elapsed() >= ms; }, ms + 1000);
}

}  // namespace tuvo::bench
