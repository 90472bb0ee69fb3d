/*
 * Builds tensors and counts the values a shape holds, with checked counts for shapes that may be
 * too large.
 */
#include "engine/tensor.h"

#include <limits>
#include <utility>

#include "engine/failure.h"

namespace tuvo::mufflet {

Tensor Tensor::of_floats(Shape shape, std::vector<float> values) {
  Tensor t;
  t.element_type = ElementType::Float32;
  t.shape = std::move(shape);
  t.floats = std::move(values);
  return t;
}

Tensor Tensor::of_ints(Shape shape, std::vector<int64_t> values) {
  Tensor t;
  t.element_type = ElementType::Int64;
  t.shape = std::move(shape);
  t.ints = std::move(values);
  return t;
}

Tensor Tensor::zeros(Shape shape) {
  const uint64_t n = shape_count(shape);
  return of_floats(std::move(shape), std::vector<float>(n, 0.0f));
}

std::string shape_text(const Shape &shape) {
  std::string out = "[";
  for (size_t i = 0; i < shape.size(); ++i) {
    if (i > 0) out += ", ";
    out += std::to_string(shape[i]);
  }
  out += "]";
  return out;
}

// Returns false without touching count when a dimension or the product of the nonzero dimensions
// exceeds the int64 range. A zero does not end the check: [0, 2^62, 4] is refused too.
bool checked_count(const Shape &shape, uint64_t &count) {
  constexpr uint64_t kLimit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  uint64_t nonzero = 1;
  bool empty = false;
  for (const uint64_t d : shape) {
    if (d > kLimit) return false;
    if (d == 0) {
      empty = true;
      continue;
    }
    // Dividing the limit tests the product before multiplying, so it never wraps.
    if (nonzero > kLimit / d) return false;
    nonzero *= d;
  }
  count = empty ? 0 : nonzero;
  return true;
}

// The value count for a new output, to be taken before allocating.
uint64_t output_count(const Shape &shape) {
  uint64_t count = 0;
  if (!checked_count(shape, count) || count > kMaxTensorValues) fail("a tensor too large for memory");
  return count;
}

uint64_t shape_count(const Shape &shape) {
  uint64_t n = 1;
  for (const uint64_t d : shape) n *= d;
  return n;
}

}  // namespace tuvo::mufflet
