#pragma once

// What the home workspace hands the assistant to read a period of time with: the period's
// material and counts from its stores and task list.
#include "ai/recaps/recap_material.h"

#include <optional>

namespace tuvo {

class AssistantSources {
public:
  virtual ~AssistantSources() = default;
  [[nodiscard]] virtual std::optional<PeriodSummary> periodSummary(const RecapPeriod &period) const = 0;
};

}  // namespace tuvo
