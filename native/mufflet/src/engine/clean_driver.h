#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

#include "engine/clean_result.h"

namespace tuvo::mufflet {

struct CleanCallbacks {
  // After every frame with done = 1 … total; total is never 0.
  std::function<void(uint64_t done, uint64_t total)> report_progress;
  // Asked at the start of every frame; true stops the call with Cancelled.
  std::function<bool()> is_cancelled;
};

// Cleans one Raw PCM file with the model into an output of exactly as many samples.
// Streams: memory does not grow with the input's length. The output appears under its
// name only when the call succeeds.
[[nodiscard]] CleanStatus clean_file(const std::filesystem::path &model_path, const std::filesystem::path &input_path,
                                     const std::filesystem::path &output_path, const CleanCallbacks &callbacks);

}  // namespace tuvo::mufflet
