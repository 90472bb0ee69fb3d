#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>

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

}  // namespace tuvo
