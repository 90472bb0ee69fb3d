/*
 * Reads the system clock as whole microseconds since the epoch and keeps one shared clock, built
 * on first use.
 */
#include "core/time/clock.h"

#include <chrono>

namespace tuvo {

Instant SystemClock::now() const {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  return Instant::fromMicros(std::chrono::duration_cast<std::chrono::microseconds>(since).count());
}

SystemClock &SystemClock::instance() {
  static SystemClock clock;
  return clock;
}

}  // namespace tuvo
