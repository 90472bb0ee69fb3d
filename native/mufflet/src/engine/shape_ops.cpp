// Shape and data-movement operators: they select, move or sum float32 values.
#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>

#include "engine/kernels.h"
#include "engine/ops.h"

namespace tuvo::mufflet::ops {

namespace {

// Multiplies the dimensions in [from, to). An empty range gives 1, so an operator on the first or
// last axis gets an outer or inner count of 1 without a special case.
uint64_t product(const Shape &shape, size_t from, size_t to) {
  uint64_t p = 1;
  for (size_t i = from; i < to; ++i) p *= shape[i];
  return p;
}

// Keeps the values in their row-major order under a new shape. Nothing is checked here: the caller
// must already know that the shape's product equals the value count.
Tensor copy_with_shape(const Tensor &x, Shape shape) {
  return Tensor::of_floats(std::move(shape), x.floats);
}

}  // namespace

// Builds the output shape entry by entry, then compares its product with the value count. For X of
// [2, 3, 4] and target {0, -1}, the 0 copies dimension 2 and the -1 becomes 24 / 2 = 12.
Outputs reshape(const OpKind &k, Inputs in) {
  const Tensor &x = float_input(in, 0);
  const std::vector<int64_t> &target = expect_ints(required_input(in, 1));
  Shape s;
  s.reserve(target.size());
  std::optional<size_t> infer;
  for (size_t i = 0; i < target.size(); ++i) {
    const int64_t v = target[i];
    if (v > 0) {
      s.push_back(static_cast<uint64_t>(v));
    } else if (v == 0) {
      if (k.allowzero) {
        s.push_back(0);
      } else {
        if (i >= x.rank()) fail("Reshape copies a missing dimension");
        s.push_back(x.shape[i]);
      }
    } else if (v == -1) {
      if (infer) fail("Reshape to a malformed shape");
      infer = i;
      // The 1 holds the place of the inferred dimension and leaves the product of the known ones
      // unchanged.
      s.push_back(1);
    } else {
      fail("Reshape to a malformed shape");
    }
  }
  const uint64_t count = x.count();
  uint64_t p = 0;
  // Target values come from the model file: a product that leaves the 64-bit range is
  // refused, never wrapped onto the value count.
  const bool fits = checked_count(s, p);
  if (infer) {
    // The zero test must come before the modulo, which would otherwise divide by zero. With a
    // known product of 0 no single value could be inferred anyway.
    if (!fits || p == 0 || count % p != 0) fail("Reshape cannot infer a dimension");
    s[*infer] = count / p;
    // The inferred shape now holds exactly count values, so the shared check below lets it
    // through.
    p = count;
  }
  if (!fits || p != count) fail(fill("Reshape of {} to {}", x.shape, s));
  return single_output(copy_with_shape(x, std::move(s)));
}

Outputs transpose(const OpKind &k, Inputs in) {
  const Tensor &x = float_input(in, 0);
  const uint64_t r = x.rank();
  std::vector<int64_t> perm;
  if (k.perm) {
    perm = *k.perm;
  } else {
    // Without a perm the axes are reversed. The condition tests i before decrementing it, so the
    // unsigned counter ends cleanly after axis 0.
    for (uint64_t i = r; i-- > 0;) perm.push_back(static_cast<int64_t>(i));
  }
  std::vector<int64_t> sorted = perm;
  std::sort(sorted.begin(), sorted.end());
  bool ok = sorted.size() == r;
  // Sorted, a valid perm is exactly 0 … r-1. That one comparison refuses duplicates, gaps and
  // negative axes: {0, 2, 2} fails at i = 1. It also makes the conversion to unsigned below
  // lossless.
  for (size_t i = 0; ok && i < sorted.size(); ++i) ok = sorted[i] == static_cast<int64_t>(i);
  if (!ok) fail("Transpose with a malformed perm");
  const std::vector<uint64_t> p(perm.begin(), perm.end());
  return single_output(permute_axes(x, p));
}

// Turns the slice into one start offset plus a length and stride per axis, and leaves the copying
// to gather_strided. Axes that are not named keep their full length and row-major stride.
Outputs slice(const OpKind &, Inputs in) {
  const Tensor &x = float_input(in, 0);
  const std::vector<int64_t> &starts = expect_ints(required_input(in, 1));
  const std::vector<int64_t> &ends = expect_ints(required_input(in, 2));
  const Tensor *axes_in = optional_int_input(in, 3);
  const Tensor *steps_in = optional_int_input(in, 4);
  const size_t n = starts.size();
  std::vector<uint64_t> axes;
  if (axes_in != nullptr) {
    axes = normalize_axes(axes_in->ints, x.rank());
  } else {
    // Without axes the entries name axes 0, 1, ...: more entries than axes would read
    // dimensions the tensor does not have.
    std::vector<int64_t> all(n);
    std::iota(all.begin(), all.end(), 0);
    axes = normalize_axes(all, x.rank());
  }
  const std::vector<int64_t> steps = steps_in != nullptr ? steps_in->ints : std::vector<int64_t>(n, 1);
  if (ends.size() != n || axes.size() != n || steps.size() != n) fail("Slice with lists of different lengths");
  // The same axis twice would add two start offsets along it and leave the tensor.
  std::vector<uint64_t> seen = axes;
  std::sort(seen.begin(), seen.end());
  if (std::adjacent_find(seen.begin(), seen.end()) != seen.end()) fail("Slice of one axis twice");

  const std::vector<int64_t> base = row_major_strides(x.shape);
  Shape shape = x.shape;
  std::vector<int64_t> strides = base;
  int64_t offset = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint64_t a = axes[i];
    const int64_t d = static_cast<int64_t>(x.shape[a]);
    const int64_t step = steps[i];
    if (step == 0) fail("Slice with a zero step");
    // Negative bounds count from the end. Adding d to negative values only means the sum cannot
    // overflow, even for the smallest int64.
    int64_t b = starts[i] < 0 ? starts[i] + d : starts[i];
    int64_t e = ends[i] < 0 ? ends[i] + d : ends[i];
    uint64_t length = 0;
    if (step > 0) {
      b = std::clamp<int64_t>(b, 0, d);
      e = std::clamp<int64_t>(e, 0, d);
      // Rounds (e - b) / step up without adding step first, which could overflow. For 0:10:2 over
      // 5 values, e is clamped to 5 and the length is (5 - 0 - 1) / 2 + 1 = 3.
      if (e > b) length = static_cast<uint64_t>(e - b - 1) / static_cast<uint64_t>(step) + 1;
    } else if (d > 0) {
      b = std::clamp<int64_t>(b, 0, d - 1);
      // The end is exclusive, so a backward slice needs -1 as its lowest end to reach index 0. For
      // 4:-6:-1 over 5 values, e is -1 and the length is (4 + 1 - 1) / 1 + 1 = 5.
      e = std::clamp<int64_t>(e, -1, d - 1);
      // Negating in unsigned arithmetic gives the right magnitude even for the smallest int64,
      // whose signed negation would overflow.
      const uint64_t magnitude = 0 - static_cast<uint64_t>(step);
      if (b > e) length = static_cast<uint64_t>(b - e - 1) / magnitude + 1;
    } else {
      // On an empty axis the clamp range 0 … d - 1 would have its upper bound below its lower one,
      // which std::clamp does not allow. The length stays 0.
      b = 0;
    }
    shape[a] = length;
    offset += b * base[a];
    // A step longer than the axis takes one value; its stride then never counts.
    strides[a] = length > 1 ? step * base[a] : base[a];
  }
  std::vector<float> data = gather_strided(x.floats, offset, shape, strides);
  return single_output(Tensor::of_floats(std::move(shape), std::move(data)));
}

Outputs split(const OpKind &k, Inputs in) {
  const Tensor &x = float_input(in, 0);
  const uint64_t a = normalize_axis(k.axis, x.rank());
  const Tensor *sizes_in = optional_int_input(in, 1);
  // A rank of 0 has no dimension to read, so this must come before x.shape[a]; normalize_axis
  // alone does not stop axis 0 of a single value.
  if (x.rank() == 0) fail("Split of a single value");
  const uint64_t d = x.shape[a];
  std::vector<uint64_t> sizes;
  if (sizes_in != nullptr) {
    // The number of sizes must match too: {3, 3, 1} adds up to 7 but is refused when two parts are
    // wanted.
    if (sizes_in->ints.size() != k.parts) fail("Split sizes that do not add up");
    uint64_t sum = 0;
    for (const int64_t v : sizes_in->ints) {
      // The sign is tested before the cast, which would turn a negative size into a huge one. {-1,
      // 8} is refused although it adds up to 7.
      if (v < 0 || __builtin_add_overflow(sum, static_cast<uint64_t>(v), &sum)) fail("Split sizes that do not add up");
      sizes.push_back(static_cast<uint64_t>(v));
    }
    if (sum != d) fail("Split sizes that do not add up");
  } else {
    // Testing for zero parts first keeps the modulo from dividing by zero.
    if (k.parts == 0 || d % k.parts != 0) fail("Split into uneven parts");
    sizes.assign(k.parts, d / k.parts);
  }
  uint64_t start = 0;
  return split_along_axis(x, a, sizes, start);
}

// A missing axes input drops every dimension of 1, while an empty list drops none. Since only ones
// are removed, the value count stays the same.
Outputs squeeze(const OpKind &, Inputs in) {
  const Tensor &x = float_input(in, 0);
  const Tensor *axes_in = optional_int_input(in, 1);
  Shape shape;
  if (axes_in != nullptr) {
    const std::vector<uint64_t> axes = normalize_axes(axes_in->ints, x.rank());
    for (const uint64_t a : axes) {
      // The range test guards the shape lookup for a single value, where axis 0 gets past
      // normalize_axes.
      if (a >= x.rank() || x.shape[a] != 1) fail("Squeeze of a dimension that is not 1");
    }
    for (uint64_t i = 0; i < x.rank(); ++i) {
      if (std::find(axes.begin(), axes.end(), i) == axes.end()) shape.push_back(x.shape[i]);
    }
  } else {
    for (const uint64_t d : x.shape) {
      if (d != 1) shape.push_back(d);
    }
  }
  return single_output(copy_with_shape(x, std::move(shape)));
}

// The axes name positions in the output, so they are normalized against the output rank. For [3,
// 4] and {0, -1} that rank is 4, the axes are 0 and 3, and the result is [1, 3, 4, 1].
Outputs unsqueeze(const OpKind &, Inputs in) {
  const Tensor &x = float_input(in, 0);
  const std::vector<int64_t> &values = expect_ints(required_input(in, 1));
  const uint64_t out_rank = x.rank() + values.size();
  std::vector<uint64_t> axes = normalize_axes(values, out_rank);
  std::sort(axes.begin(), axes.end());
  Shape shape;
  shape.reserve(out_rank);
  size_t next = 0;
  for (uint64_t p = 0; p < out_rank; ++p) {
    // Duplicate axes leave more places than input dimensions. The second test fills those with 1
    // instead of reading past x.shape: [3, 4] with {1, 1} becomes [3, 1, 4, 1].
    if (std::binary_search(axes.begin(), axes.end(), p) || next >= x.rank()) {
      shape.push_back(1);
    } else {
      shape.push_back(x.shape[next++]);
    }
  }
  return single_output(copy_with_shape(x, std::move(shape)));
}

Outputs concat(const OpKind &k, Inputs in) {
  // Every input is checked before any is dereferenced below; an empty list simply passes through
  // to the next check.
  for (const Tensor *t : in) {
    if (t == nullptr) fail("Concat input missing");
    (void)expect_floats(*t);
  }
  if (in.empty()) fail("Concat of nothing");
  const Tensor &first = *in[0];
  const uint64_t a = normalize_axis(k.axis, first.rank());
  if (first.rank() == 0) fail("Concat of single values");
  uint64_t total = 0;
  for (const Tensor *t : in) {
    bool same = t->rank() == first.rank();
    // Only the joined axis may differ between inputs.
    for (uint64_t i = 0; same && i < first.rank(); ++i) same = i == a || t->shape[i] == first.shape[i];
    if (!same) fail(fill("Concat of {} and {}", first.shape, t->shape));
    if (__builtin_add_overflow(total, t->shape[a], &total)) fail("a shape that overflows");
  }
  Shape shape = first.shape;
  shape[a] = total;
  // Limits the size before the reserve below allocates by it.
  const uint64_t count = output_count(shape);
  const uint64_t outer = product(first.shape, 0, a);
  const uint64_t inner = product(first.shape, a + 1, first.rank());
  std::vector<float> data;
  data.reserve(count);
  // Zero dimensions elsewhere can leave a huge outer count with nothing to copy.
  for (uint64_t o = 0; count > 0 && o < outer; ++o) {
    for (const Tensor *t : in) {
      // Each outer index takes one contiguous block per input. Joining [2, 3] and [2, 5] on axis 1
      // gives inner 1 and blocks of 3 and 5, so each output row has 8 values.
      const uint64_t block = t->shape[a] * inner;
      const float *from = t->floats.data() + o * block;
      data.insert(data.end(), from, from + block);
    }
  }
  return single_output(Tensor::of_floats(std::move(shape), std::move(data)));
}

Outputs flatten(const OpKind &k, Inputs in) {
  const Tensor &x = float_input(in, 0);
  const int64_t r = static_cast<int64_t>(x.rank());
  const int64_t a = k.axis < 0 ? k.axis + r : k.axis;
  // The axis may equal the rank here: everything then goes into the first dimension and the second
  // is 1.
  if (a < 0 || a > r) fail("Flatten with a malformed axis");
  const uint64_t outer = product(x.shape, 0, static_cast<size_t>(a));
  // If outer is 0 the value count is 0 as well, so dividing by 1 gives a second dimension of 0.
  const uint64_t second = x.count() / (outer == 0 ? 1 : outer);
  return single_output(copy_with_shape(x, {outer, second}));
}

// The whole index shape takes the place of axis a: [3, 2] with indices of shape [1, 2] on axis 0
// gives [1, 2, 2]. A scalar index removes the axis.
Outputs gather(const OpKind &k, Inputs in) {
  const Tensor &x = float_input(in, 0);
  const uint64_t a = normalize_axis(k.axis, x.rank());
  const Tensor &indices = required_input(in, 1);
  if (indices.is_float()) fail("Gather with float indices");
  if (x.rank() == 0) fail("Gather from a single value");
  const uint64_t d = x.shape[a];
  Shape shape(x.shape.begin(), x.shape.begin() + static_cast<std::ptrdiff_t>(a));
  shape.insert(shape.end(), indices.shape.begin(), indices.shape.end());
  shape.insert(shape.end(), x.shape.begin() + static_cast<std::ptrdiff_t>(a) + 1, x.shape.end());
  const uint64_t count = output_count(shape);
  const uint64_t outer = product(x.shape, 0, a);
  const uint64_t inner = product(x.shape, a + 1, x.rank());
  // Every outer index examines the same indices: checking them once gives the same
  // failure without walking an outer count that zero dimensions may leave huge.
  if (outer > 0) {
    for (const int64_t v : indices.ints) {
      const int64_t idx = v < 0 ? v + static_cast<int64_t>(d) : v;
      if (idx < 0 || static_cast<uint64_t>(idx) >= d) fail("Gather index out of range");
    }
  }
  std::vector<float> data;
  data.reserve(count);
  for (uint64_t o = 0; count > 0 && o < outer; ++o) {
    for (const int64_t v : indices.ints) {
      const int64_t idx = v < 0 ? v + static_cast<int64_t>(d) : v;
      // Picks the run of inner values at (o, idx). For X of [3, 2], axis 0 and index -1, idx is 2
      // and the run starts at (0 * 3 + 2) * 2 = 4.
      const float *from = x.floats.data() + (o * d + static_cast<uint64_t>(idx)) * inner;
      data.insert(data.end(), from, from + inner);
    }
  }
  return single_output(Tensor::of_floats(std::move(shape), std::move(data)));
}

// Maps each input value to an output position, then adds them up. A missing or empty axes list
// reduces all axes, unless noop_with_empty_axes asks for a plain copy.
Outputs reduce_sum(const OpKind &k, Inputs in) {
  const Tensor &x = float_input(in, 0);
  const Tensor *axes_in = optional_int_input(in, 1);
  const uint64_t r = x.rank();
  std::vector<bool> reduced(r, false);
  if (axes_in != nullptr && !axes_in->ints.empty()) {
    for (const uint64_t a : normalize_axes(axes_in->ints, r)) {
      // Setting a flag makes repeated axes count once. The range test covers a single value, whose
      // flag list is empty.
      if (a < r) reduced[a] = true;
    }
  } else if (k.noop_with_empty_axes) {
    return single_output(copy_with_shape(x, x.shape));
  } else {
    reduced.assign(r, true);
  }
  Shape kept = x.shape;
  for (uint64_t i = 0; i < r; ++i) {
    if (reduced[i]) kept[i] = 1;
  }
  // The limit applies to the output, which can be larger than the input: [2^40, 0] summed over
  // axis 1 would need 2^40 zeros.
  std::vector<float> out(output_count(kept), 0.0f);
  // One output offset per input value: walk X's shape with the kept strides, 0 on every
  // reduced axis.
  std::vector<int64_t> strides = row_major_strides(kept);
  for (uint64_t i = 0; i < r; ++i) {
    // With stride 0, all values along a reduced axis land on the same output.
    if (reduced[i]) strides[i] = 0;
  }
  std::vector<uint64_t> offsets;
  offsets.reserve(x.count());
  if (x.count() > 0) {
    std::vector<uint64_t> index(r, 0);
    uint64_t pos = 0;
    for (uint64_t n = 0; n < x.count(); ++n) {
      offsets.push_back(pos);
      // Counts like an odometer, last axis first. An axis that reaches its size goes back to 0,
      // takes back its advance in pos and carries to the axis on its left. [2, 3] summed over axis
      // 1 has strides [1, 0] and offsets 0, 0, 0, 1, 1, 1.
      for (uint64_t axis = r; axis-- > 0;) {
        ++index[axis];
        pos += static_cast<uint64_t>(strides[axis]);
        if (index[axis] < x.shape[axis]) break;
        index[axis] = 0;
        pos -= static_cast<uint64_t>(strides[axis]) * x.shape[axis];
      }
    }
  }
  // Adds in input order; another order could round differently.
  for (uint64_t n = 0; n < offsets.size(); ++n) out[offsets[n]] = out[offsets[n]] + x.floats[n];
  Shape shape;
  if (k.keepdims) {
    shape = kept;
  } else {
    // Dropping the reduced dimensions removes only ones from kept, so the order of out still fits.
    for (uint64_t i = 0; i < r; ++i) {
      if (!reduced[i]) shape.push_back(x.shape[i]);
    }
  }
  return single_output(Tensor::of_floats(std::move(shape), std::move(out)));
}

}  // namespace tuvo::mufflet::ops
