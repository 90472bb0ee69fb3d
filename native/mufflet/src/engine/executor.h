#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/failure.h"
#include "engine/graph.h"
#include "engine/tensor.h"

namespace tuvo::mufflet {

// The input list of one operator: one entry per node input, nullptr where absent.
// Positions past its end count as absent too.
using Inputs = std::span<const Tensor *const>;
using Outputs = std::vector<Tensor>;

// Runs one compiled operator. Outputs are new tensors; the inputs are only read.
[[nodiscard]] Expected<Outputs> execute_node(const OpKind &kind, Inputs inputs);
// The same, throwing EngineFailure: for callers that are already inside the engine.
[[nodiscard]] Outputs run_node(const OpKind &kind, Inputs inputs);

// Input access shared by every operator.
[[nodiscard]] const Tensor &required_input(Inputs inputs, uint64_t i);
[[nodiscard]] const Tensor *optional_input(Inputs inputs, uint64_t i);
[[nodiscard]] const std::vector<float> &expect_floats(const Tensor &t);
[[nodiscard]] const std::vector<int64_t> &expect_ints(const Tensor &t);
// A required float32 input: presence first, then the element type.
[[nodiscard]] const Tensor &float_input(Inputs inputs, uint64_t i);
[[nodiscard]] const Tensor *optional_float_input(Inputs inputs, uint64_t i);
[[nodiscard]] const Tensor *optional_int_input(Inputs inputs, uint64_t i);

// axis + rank when negative; must land in [0, max(rank, 1)), else "axis {} for rank {}".
[[nodiscard]] uint64_t normalize_axis(int64_t axis, uint64_t rank);
[[nodiscard]] std::vector<uint64_t> normalize_axes(std::span<const int64_t> axes, uint64_t rank);

[[nodiscard]] inline Outputs single_output(Tensor t) {
  Outputs out;
  out.push_back(std::move(t));
  return out;
}

}  // namespace tuvo::mufflet
