/*
 * Combines two float32 tensors element by element, stretching axes of size 1 to match the other
 * operand. Arithmetic and batch pairing share one template, which tries three cheap shape cases
 * first and otherwise walks the output row by row. A stretched axis gets stride 0, so its values
 * are reread instead of copied. The operands are only read, and shapes that do not fit fail before
 * a value is computed.
 */
#include "engine/broadcast.h"

#include <cmath>
#include <limits>

#include "engine/failure.h"
#include "engine/kernels.h"

namespace tuvo::mufflet {

namespace {

Shape concat_dims(const Shape &first, const Shape &second) {
  Shape out = first;
  out.insert(out.end(), second.begin(), second.end());
  return out;
}

template <typename F>
Tensor broadcast_combine(const Tensor &left, const Tensor &right, F f) {
  const std::vector<float> &l = left.floats;
  const std::vector<float> &r = right.floats;
  if (left.shape == right.shape) {
    std::vector<float> out(l.size());
    for (size_t i = 0; i < out.size(); ++i) out[i] = f(l[i], r[i]);
    return Tensor::of_floats(left.shape, std::move(out));
  }
  // A single value on the right keeps the left shape only if it brings no extra axes: {3} with {1,
  // 1} must give {1, 3}, so a higher rank goes on to the general path.
  if (r.size() == 1 && right.rank() <= left.rank()) {
    const float y = r[0];
    std::vector<float> out(l.size());
    for (size_t i = 0; i < out.size(); ++i) out[i] = f(l[i], y);
    return Tensor::of_floats(left.shape, std::move(out));
  }
  if (l.size() == 1 && left.rank() <= right.rank()) {
    const float x = l[0];
    std::vector<float> out(r.size());
    for (size_t i = 0; i < out.size(); ++i) out[i] = f(x, r[i]);
    return Tensor::of_floats(right.shape, std::move(out));
  }

  // Two shapes of rank 0 are equal and have already returned, so rank is at least 1 and rank - 1
  // below cannot wrap.
  const uint64_t rank = std::max(left.rank(), right.rank());
  const Shape pl = pad_shape(left.shape, rank);
  const Shape pr = pad_shape(right.shape, rank);
  Shape shape(rank);
  for (uint64_t i = 0; i < rank; ++i) {
    if (pl[i] == pr[i]) {
      shape[i] = pl[i];
    } else if (pr[i] == 1) {
      shape[i] = pl[i];
    } else if (pl[i] == 1) {
      shape[i] = pr[i];
    } else {
      fail(fill("{} and {} do not broadcast", left.shape, right.shape));
    }
  }
  const std::vector<int64_t> sl = broadcast_strides(pl);
  const std::vector<int64_t> sr = broadcast_strides(pr);
  const uint64_t total = output_count(shape);
  std::vector<float> out;
  out.reserve(total);
  // The loop below reads a row before it tests an index, so an empty output has to leave here.
  if (total == 0) return Tensor::of_floats(std::move(shape), std::move(out));

  const uint64_t n = shape[rank - 1];
  const int64_t ls = sl[rank - 1];
  const int64_t rs = sr[rank - 1];
  std::vector<uint64_t> index(rank - 1, 0);
  int64_t lo = 0;
  int64_t ro = 0;
  for (;;) {
    const float *lp = l.data() + lo;
    const float *rp = r.data() + ro;
    if (ls == 1 && rs == 1) {
      for (uint64_t j = 0; j < n; ++j) out.push_back(f(lp[j], rp[j]));
    } else if (ls == 0 && rs == 1) {
      const float x = lp[0];
      for (uint64_t j = 0; j < n; ++j) out.push_back(f(x, rp[j]));
    } else if (ls == 1 && rs == 0) {
      const float y = rp[0];
      for (uint64_t j = 0; j < n; ++j) out.push_back(f(lp[j], y));
    } else {
      // Both strides are 0 only when both last axes have size 1; then n is 1 and one value is the
      // whole row.
      out.push_back(f(lp[0], rp[0]));
    }
    // Advances the outer indices like an odometer, taking back an axis's whole distance when it
    // runs out. For {2, 1} with {1, 3} the strides are {1, 0} and {0, 1}: after the first row lo
    // becomes 1 and ro stays 0, so the second row pairs l[1] with r[0] to r[2].
    uint64_t axis = rank - 1;
    for (;;) {
      if (axis == 0) return Tensor::of_floats(std::move(shape), std::move(out));
      --axis;
      ++index[axis];
      lo += sl[axis];
      ro += sr[axis];
      if (index[axis] < shape[axis]) break;
      index[axis] = 0;
      lo -= sl[axis] * static_cast<int64_t>(shape[axis]);
      ro -= sr[axis] * static_cast<int64_t>(shape[axis]);
    }
  }
}

uint64_t index_from_float(float v) {
  if (!(v > 0.0f)) return 0;  // negative and NaN
  // Converting a float of 2^64 or more to uint64_t is undefined, so such values are capped first.
  if (v >= 18446744073709551616.0f) return std::numeric_limits<uint64_t>::max();
  return static_cast<uint64_t>(v);
}

}  // namespace

// Puts 1s in front: {3} at rank 2 becomes {1, 3}. The rank must be at least shape.size(), because
// the subtraction is unsigned.
Shape pad_shape(const Shape &shape, uint64_t rank) {
  return concat_dims(Shape(rank - shape.size(), 1), shape);
}

std::vector<int64_t> broadcast_strides(const Shape &padded) {
  std::vector<int64_t> strides = row_major_strides(padded);
  // {2, 1, 4} has row-major strides {4, 4, 1} and ends up with {4, 0, 1}.
  for (size_t i = 0; i < padded.size(); ++i) {
    if (padded[i] == 1) strides[i] = 0;
  }
  return strides;
}

Tensor elementwise_binary(const Tensor &left, const Tensor &right, BinaryOp op) {
  switch (op) {
    case BinaryOp::Add:
      return broadcast_combine(left, right, [](float x, float y) { return x + y; });
    case BinaryOp::Sub:
      return broadcast_combine(left, right, [](float x, float y) { return x - y; });
    case BinaryOp::Mul:
      return broadcast_combine(left, right, [](float x, float y) { return x * y; });
    case BinaryOp::Div:
      return broadcast_combine(left, right, [](float x, float y) { return x / y; });
    case BinaryOp::Pow:
      return broadcast_combine(left, right, [](float x, float y) { return y == 2.0f ? x * x : ::powf(x, y); });
  }
  fail("an unknown arithmetic operator");
}

Tensor broadcast_add(const Tensor &left, const Tensor &right) {
  return broadcast_combine(left, right, [](float x, float y) { return x + y; });
}

BatchPairs broadcast_batch_pairs(const Tensor &left_index, const Tensor &right_index) {
  // Broadcasting each index tensor against zeros of the other's shape repeats its indices over the
  // common shape. {2, 1} with {3} gives 0 0 0 1 1 1 and 0 1 2 0 1 2, which pair up position by
  // position.
  const Tensor zr = Tensor::of_floats(right_index.shape, std::vector<float>(right_index.floats.size(), 0.0f));
  const Tensor first = broadcast_combine(left_index, zr, [](float x, float) { return x; });
  const Tensor zl = Tensor::of_floats(left_index.shape, std::vector<float>(left_index.floats.size(), 0.0f));
  const Tensor second = broadcast_combine(zl, right_index, [](float, float y) { return y; });
  BatchPairs result;
  result.shape = first.shape;
  const size_t count = std::min(first.floats.size(), second.floats.size());
  result.pairs.reserve(count);
  for (size_t i = 0; i < count; ++i)
    result.pairs.emplace_back(index_from_float(first.floats[i]), index_from_float(second.floats[i]));
  return result;
}

}  // namespace tuvo::mufflet
