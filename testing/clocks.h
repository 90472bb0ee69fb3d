#pragma once

#include <QtGlobal>

#include <ctime>

namespace tuvo {

// Milliseconds on `clock`: CLOCK_MONOTONIC is one clock for every process of the machine;
// CLOCK_THREAD_CPUTIME_ID is this thread's own processor time, to which other threads and
// processes add nothing.
inline qint64 clockMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}

}  // namespace tuvo
