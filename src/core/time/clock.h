#pragma once

#include "core/time/instant.h"

namespace tuvo {

// Where "now" comes from; stores and timers take one so that tests can move time.
class Clock {
public:
  virtual ~Clock() = default;
  [[nodiscard]] virtual Instant now() const = 0;
};

class SystemClock final : public Clock {
public:
  [[nodiscard]] Instant now() const override;
  // One shared instance for code that is not handed a clock.
  [[nodiscard]] static SystemClock &instance();
};

}  // namespace tuvo
