#pragma once

#include <QCoreApplication>
#include <QFuture>

// Runs the event loop until the future has finished, then once more for its continuations.
template <typename T>
void await(const QFuture<T> &future) {
  while (!future.isFinished()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  QCoreApplication::processEvents();
}
