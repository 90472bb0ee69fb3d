#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFuture>

#include <gtest/gtest.h>

namespace tuvo {

// Runs the event loop until the future is done (15 s at most), then once more so that its
// continuations have run.
template <typename T>
void waitFor(const QFuture<T> &future) {
  QElapsedTimer timer;
  timer.start();
  while (!future.isFinished() && timer.elapsed() < 15000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  ASSERT_TRUE(future.isFinished());
  QCoreApplication::processEvents();
}

}  // namespace tuvo
