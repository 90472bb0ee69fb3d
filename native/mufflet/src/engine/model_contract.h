#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/clean_result.h"
#include "engine/graph.h"
#include "engine/onnx_reader.h"

namespace tuvo::mufflet {

inline constexpr size_t kFrameLength = 320;
inline constexpr size_t kHop = 160;
inline constexpr size_t kBins = 161;
inline constexpr size_t kSpectrumValues = 2 * kBins;

// The loaded model of one cleaning call; read-only once loaded.
struct NoiseModel {
  Graph graph;
  std::vector<float> initial_state;
  std::array<float, kFrameLength> window{};
};

// Reads, decodes and compiles the model file and checks its metadata against the signal
// processing of this library. Every failure has kind Model.
[[nodiscard]] CleanResult<NoiseModel> load_model(const std::filesystem::path &path);

// The ten fixed keys, then the state: its size and its two lists of start values.
// Returns the initial state.
[[nodiscard]] CleanResult<std::vector<float>> check_model_contract(const Metadata &metadata);

// The value text, or "no {key} in its metadata".
[[nodiscard]] CleanResult<std::string> metadata_value(const Metadata &metadata, const std::string &key);

// A comma-separated list of decimal floats; every piece counts, also an empty one.
[[nodiscard]] CleanResult<std::vector<float>> metadata_float_list(const Metadata &metadata, const std::string &key);

// The Vorbis window in single precision: sin((π/2)·sin²(π(i + 0.5)/320)).
[[nodiscard]] std::array<float, kFrameLength> vorbis_window();

}  // namespace tuvo::mufflet
