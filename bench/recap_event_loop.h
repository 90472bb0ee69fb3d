#pragma once

// The recap benches' waits on the event loop.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace tuvo::bench {

// Runs the event loop until `done` holds or `ms` have passed; false on the time running out.
inline bool runUntil(const std::function<bool()> &done, int ms = 60000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() >= ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  }
  return true;
}

// Runs the event loop for `ms`.
inline void settle(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace tuvo::bench
