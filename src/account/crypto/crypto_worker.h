#pragma once

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

// Heavy crypto (Argon2id, sealing or opening 32768 bytes or more) runs on a pool of its
// own so that it never blocks the UI thread and never queues behind unrelated work.
// Jobs get their own copies of data and keys; failures travel in the future unchanged.
namespace tuvo::crypto {

inline constexpr qsizetype kWorkerThreshold = 32768;

[[nodiscard]] QThreadPool *cryptoWorkerPool();

namespace detail {
// The promise is started by the caller before the job is queued: a future whose promise
// has not started yet does not wait for its result.
template <typename T, typename F>
void fulfil(QPromise<T> &promise, F &fn) {
  try {
    promise.addResult(fn());
  } catch (...) {
    promise.setException(std::current_exception());
  }
  promise.finish();
}
}  // namespace detail

template <typename F>
[[nodiscard]] auto runOnWorker(F fn) -> QFuture<std::invoke_result_t<F &>> {
  using T = std::invoke_result_t<F &>;
  auto promise = std::make_shared<QPromise<T>>();
  QFuture<T> future = promise->future();
  promise->start();
  cryptoWorkerPool()->start([promise, fn = std::move(fn)]() mutable { detail::fulfil(*promise, fn); });
  return future;
}

// The same contract for work small enough to do in place: a finished future.
template <typename F>
[[nodiscard]] auto runInPlace(F fn) -> QFuture<std::invoke_result_t<F &>> {
  QPromise<std::invoke_result_t<F &>> promise;
  auto future = promise.future();
  promise.start();
  detail::fulfil(promise, fn);
  return future;
}

template <typename F>
[[nodiscard]] auto runBySize(qsizetype size, F fn) {
  return size >= kWorkerThreshold ? runOnWorker(std::move(fn)) : runInPlace(std::move(fn));
}

}  // namespace tuvo::crypto
