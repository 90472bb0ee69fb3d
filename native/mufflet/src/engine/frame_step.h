#pragma once

#include <span>
#include <vector>

#include "engine/clean_result.h"
#include "engine/model_contract.h"

namespace tuvo::mufflet {

// Runs the model once for one frame: "spec" is a copy of the 322 spectrum values,
// "state_in" the values moved out of state. On success state holds the model's new
// state and the result the model's 322 spectrum values. After a failure state is empty.
// Every failure has kind Other.
[[nodiscard]] CleanResult<std::vector<float>> run_model_step(const NoiseModel &model, std::span<const float> spectrum,
                                                             std::vector<float> &state);

}  // namespace tuvo::mufflet
