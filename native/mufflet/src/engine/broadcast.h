#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/graph.h"
#include "engine/tensor.h"

namespace tuvo::mufflet {

// Multidirectional broadcasting over float32 tensors. Failures (throws EngineFailure):
// "{} and {} do not broadcast" with the two shapes as the caller passed them.
[[nodiscard]] Tensor elementwise_binary(const Tensor &left, const Tensor &right, BinaryOp op);
[[nodiscard]] Tensor broadcast_add(const Tensor &left, const Tensor &right);

struct BatchPairs {
  Shape shape;
  std::vector<std::pair<uint64_t, uint64_t>> pairs;
};
// Pairs the matrices of two batch shapes, given as index tensors 0, 1, 2, ...
[[nodiscard]] BatchPairs broadcast_batch_pairs(const Tensor &left_index, const Tensor &right_index);

[[nodiscard]] Shape pad_shape(const Shape &shape, uint64_t rank);
[[nodiscard]] std::vector<int64_t> broadcast_strides(const Shape &padded);

}  // namespace tuvo::mufflet
