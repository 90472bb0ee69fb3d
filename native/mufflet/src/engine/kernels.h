#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/tensor.h"

namespace tuvo::mufflet {

// C += A·B for row-major A (m×k), B (k×n), C (m×n). Every C[i, j] gains its k products
// in increasing k, the running sum kept in single precision. Picks the fused 256-bit
// variant once per process when the processor has AVX2 and FMA.
void matmul_accumulate(std::span<const float> a, std::span<const float> b, uint64_t m, uint64_t k, uint64_t n,
                       std::span<float> c);
// The two variants, for tests and benchmarks; the portable one multiplies, then adds.
void matmul_accumulate_portable(std::span<const float> a, std::span<const float> b, uint64_t m, uint64_t k, uint64_t n,
                                std::span<float> c);
void matmul_accumulate_fma(std::span<const float> a, std::span<const float> b, uint64_t m, uint64_t k, uint64_t n,
                           std::span<float> c);
[[nodiscard]] bool processor_has_fma();

[[nodiscard]] std::vector<int64_t> row_major_strides(const Shape &shape);

// A new row-major buffer read through a strided view (strides in elements, may be 0 or
// negative). Throws std::out_of_range when the view leaves the buffer: a caller's bug.
[[nodiscard]] std::vector<float> gather_strided(std::span<const float> data, int64_t offset, const Shape &shape,
                                                std::span<const int64_t> strides);

[[nodiscard]] Tensor permute_axes(const Tensor &tensor, std::span<const uint64_t> perm);
// Fails with "a matrix with fewer than two dimensions".
[[nodiscard]] Tensor swap_last_axes(const Tensor &tensor);
// Cuts consecutive parts along the axis from start, which advances past them.
[[nodiscard]] std::vector<Tensor> split_along_axis(const Tensor &tensor, uint64_t axis, std::span<const uint64_t> sizes,
                                                   uint64_t &start);

}  // namespace tuvo::mufflet
