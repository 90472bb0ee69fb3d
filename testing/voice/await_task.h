#pragma once

// Runs a task to its end in a nested event loop and passes its exception on
// (QCoro::waitFor swallows a failure and then waits forever).

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <type_traits>

namespace tuvo::testing {

template <typename T>
T awaitTask(QCoro::Task<T> task) {
  std::exception_ptr error;
  if constexpr (std::is_void_v<T>) {
    QCoro::waitFor([](QCoro::Task<void> t, std::exception_ptr &e) -> QCoro::Task<void> {
      try {
        co_await std::move(t);
      } catch (...) {
        e = std::current_exception();
      }
    }(std::move(task), error));
    if (error) std::rethrow_exception(error);
  } else {
    std::optional<T> value;
    QCoro::waitFor([](QCoro::Task<T> t, std::exception_ptr &e, std::optional<T> &v) -> QCoro::Task<void> {
      try {
        v = co_await std::move(t);
      } catch (...) {
        e = std::current_exception();
      }
    }(std::move(task), error, value));
    if (error) std::rethrow_exception(error);
    return std::move(*value);
  }
}

}  // namespace tuvo::testing
