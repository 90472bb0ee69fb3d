// Element-wise functions, convolution and matrix products, in single precision and in
// the summation order the model was trained to expect.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/broadcast.h"
#include "engine/kernels.h"
#include "engine/ops.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tuvo::mufflet::ops {

namespace {

// Conv casts sizes to int64_t to subtract padding; sizes up to this limit stay positive in that
// cast.
constexpr uint64_t kMaxSize = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());

template <typename F>
Tensor map_values(const Tensor &x, F f) {
  // The callable is a template parameter, so the choice of function is made once by the caller and
  // not again for each value.
  std::vector<float> out(x.floats.size());
  const float *src = x.floats.data();
  for (size_t i = 0; i < out.size(); ++i) out[i] = f(src[i]);
  return Tensor::of_floats(x.shape, std::move(out));
}

// Sizes from attributes and weights: any sum or product past the signed 64-bit range
// is refused instead of wrapping into a small, wrong output.
uint64_t add_size(uint64_t a, uint64_t b) {
  uint64_t r = 0;
  // Both tests are needed: 3 + (2^64 - 2) wraps to 1, which the comparison with kMaxSize alone
  // would accept.
  if (__builtin_add_overflow(a, b, &r) || r > kMaxSize) fail("a shape that overflows");
  return r;
}

// For one kernel column, the output columns [lo, hi) whose input column, base + o * stride, lies
// inside the input. Outside that range the kernel column falls on padding and adds nothing.
struct ColumnRange {
  int64_t base;
  uint64_t lo;
  uint64_t hi;
};

std::vector<ColumnRange> conv_column_ranges(uint64_t kw_count, uint64_t dw, uint64_t left, uint64_t sw, uint64_t iw,
                                            uint64_t ow) {
  // Example: kernel width 3, dilation 1, left and right padding 1, stride 2 and input width 4 give
  // two output columns. Kernel column 0 has base -1 and range [1, 2), so it reads input column 1
  // for output 1. Kernel column 1 has base 0 and range [0, 2), reading columns 0 and 2.
  std::vector<ColumnRange> ranges(kw_count);
  const int64_t s = static_cast<int64_t>(sw);
  for (uint64_t kw = 0; kw < kw_count; ++kw) {
    // conv has already checked that the dilated kernel fits in the padded width, so kw * dw
    // neither wraps nor leaves the signed range.
    const int64_t base = static_cast<int64_t>(kw * dw) - static_cast<int64_t>(left);
    uint64_t lo = 0;
    // Division rounded up: the first o for which base + o * s is no longer negative.
    if (base < 0) lo = static_cast<uint64_t>((-base + s - 1) / s);
    lo = std::min(lo, ow);
    uint64_t hi = 0;
    // One past the last o with base + o * s <= iw - 1. If base is already at or past iw, hi stays
    // 0 and the range is empty.
    if (base < static_cast<int64_t>(iw)) hi = static_cast<uint64_t>((static_cast<int64_t>(iw) - 1 - base) / s) + 1;
    // hi is kept at or above lo, so the unsigned hi - lo cannot wrap.
    hi = std::max(std::min(hi, ow), lo);
    ranges[kw] = {base, lo, hi};
  }
  return ranges;
}

// y[i] = x[i]·w + y[i] for consecutive values: the strided loop's sums (a multiply, then
// an add), eight or four at a time.
#if defined(__x86_64__)
__attribute__((target("avx"))) void scale_add_avx(float *y, const float *x, float w, uint64_t n) {
  uint64_t i = 0;
  const __m256 w8 = _mm256_set1_ps(w);
  // The product and the sum are two separately rounded steps, as in the plain loop below. A fused
  // multiply-add would round once and could give a different last bit. Loads and stores are the
  // unaligned kind because callers pass pointers into the middle of rows.
  for (; i + 8 <= n; i += 8)
    _mm256_storeu_ps(y + i, _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(x + i), w8), _mm256_loadu_ps(y + i)));
  for (; i < n; ++i) y[i] = x[i] * w + y[i];
}
#endif

void scale_add(float *y, const float *x, float w, uint64_t n) {
  uint64_t i = 0;
#if defined(__x86_64__)
  // Asked once and kept. The check has to come before the call, since AVX instructions fault on a
  // processor without them.
  static const bool kAvx = __builtin_cpu_supports("avx");
  if (kAvx) {
    scale_add_avx(y, x, w, n);
    return;
  }
  // Four-wide SSE belongs to the x86-64 baseline, so this path needs no check.
  const __m128 w4 = _mm_set1_ps(w);
  for (; i + 4 <= n; i += 4) _mm_storeu_ps(y + i, _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(x + i), w4), _mm_loadu_ps(y + i)));
#endif
  // Handles the last n % 4 values after the SSE loop, and all n values on other processors.
  for (; i < n; ++i) y[i] = x[i] * w + y[i];
}

}  // namespace

namespace {

// The direction of the comparison matters: v > 0 is false for NaN and for -0, so both give +0.
// Written as v < 0 ? 0 : v it would let them through.
inline float relu(float v) {
  return v > 0.0f ? v : 0.0f;
}

// relu over consecutive values. maxps gives its second operand when either is NaN or both
// are zero, so max(v, +0) is exactly relu(v), NaN and -0 included.
void relu_values(const float *x, float *y, uint64_t n) {
  // x and y may be the same buffer, as in the Gemm code below: each group is loaded before its
  // place is overwritten.
  uint64_t i = 0;
#if defined(__x86_64__)
  const __m128 zero = _mm_setzero_ps();
  for (; i + 4 <= n; i += 4) _mm_storeu_ps(y + i, _mm_max_ps(_mm_loadu_ps(x + i), zero));
#endif
  for (; i < n; ++i) y[i] = relu(x[i]);
}
// Large inputs need no clamping: at -100 expf overflows to infinity and the quotient is 0, at 100
// the exponential vanishes next to 1 and the result is exactly 1. NaN stays NaN.
inline float sigmoid(float v) {
  return 1.0f / (1.0f + ::expf(-v));
}

}  // namespace

// The one-value form of unary(), for functions joined to a Gemm. It has to make the same library
// calls as unary(), or a joined function would no longer match a separate one to the bit.
float unary_value(UnaryOp op, float x) {
  switch (op) {
    case UnaryOp::Identity:
      return x;
    case UnaryOp::Relu:
      return relu(x);
    case UnaryOp::Sigmoid:
      return sigmoid(x);
    case UnaryOp::Tanh:
      return ::tanhf(x);
    case UnaryOp::Sqrt:
      return ::sqrtf(x);
    case UnaryOp::Log:
      return ::logf(x);
  }
  fail("an unknown element-wise function");
}

// Picks the function once, then runs over the whole tensor. The output keeps the input's shape;
// Identity copies the values.
Outputs unary(const OpKind &k, Inputs in) {
  const Tensor &x = float_input(in, 0);
  switch (k.unary) {
    case UnaryOp::Identity:
      return single_output(Tensor::of_floats(x.shape, x.floats));
    case UnaryOp::Relu: {
      std::vector<float> out(x.floats.size());
      relu_values(x.floats.data(), out.data(), out.size());
      return single_output(Tensor::of_floats(x.shape, std::move(out)));
    }
    case UnaryOp::Sigmoid:
      return single_output(map_values(x, [](float v) { return sigmoid(v); }));
    case UnaryOp::Tanh:
      return single_output(map_values(x, [](float v) { return ::tanhf(v); }));
    case UnaryOp::Sqrt:
      return single_output(map_values(x, [](float v) { return ::sqrtf(v); }));
    case UnaryOp::Log:
      return single_output(map_values(x, [](float v) { return ::logf(v); }));
  }
  fail("an unknown element-wise function");
}

// Validates channels and sizes first, then takes one of two routes: a 1 x 1 kernel without groups,
// strides or padding becomes a matrix product, anything else goes through the general loops. Those
// walk the kernel on the outside and the output rows on the inside, yet each output still receives
// its bias first and then its products in channel, kernel row, kernel column order.
Outputs conv(const OpKind &k, Inputs in) {
  const Tensor &x = float_input(in, 0);
  const Tensor &w = float_input(in, 1);
  const Tensor *bias = optional_float_input(in, 2);
  if (x.rank() != 4 || w.rank() != 4) fail("Conv that is not two-dimensional");
  const uint64_t n = x.shape[0], c = x.shape[1], ih = x.shape[2], iw = x.shape[3];
  const uint64_t m = w.shape[0], cg = w.shape[1], kh = w.shape[2], kw = w.shape[3];
  uint64_t channels = 0;
  // The product of group and cg is checked for overflow so that a wrapped value cannot happen to
  // equal c. The bias is compared by count, so a shape such as [1, m] passes too.
  if (__builtin_mul_overflow(k.group, cg, &channels) || channels != c || m % k.group != 0 ||
      (bias != nullptr && bias->count() != m))
    fail("Conv with mismatched channels");
  const uint64_t top = k.pads[0], left = k.pads[1], bottom = k.pads[2], right = k.pads[3];
  const uint64_t dh = k.dilations[0], dw = k.dilations[1];
  const uint64_t sh = k.strides[0], sw = k.strides[1];
  const uint64_t padded_h = add_size(add_size(ih, top), bottom);
  const uint64_t padded_w = add_size(add_size(iw, left), right);
  // An empty kernel has extent 0 and never fits; a huge dilation overflows and never fits.
  uint64_t eh = 0;
  uint64_t ew = 0;
  const bool eh_fits = kh > 0 && !__builtin_mul_overflow(kh - 1, dh, &eh) && !__builtin_add_overflow(eh, 1, &eh);
  const bool ew_fits = kw > 0 && !__builtin_mul_overflow(kw - 1, dw, &ew) && !__builtin_add_overflow(ew, 1, &ew);
  // This also protects the subtractions below from wrapping. With a kernel width of 3 and a
  // dilation of 2^62, ew is 2^63 + 1: it still fits in 64 bits and is refused by the comparison
  // with padded_w.
  if (!eh_fits || !ew_fits || padded_h < eh || padded_w < ew) fail("Conv kernel larger than its input");
  // Example: 5 input rows with padding 1 and 2 make 8; a kernel of 3 rows with stride 2 then gives
  // (8 - 3) / 2 + 1 = 3 output rows.
  const uint64_t oh = (padded_h - eh) / sh + 1;
  const uint64_t ow = (padded_w - ew) / sw + 1;

  // Dilation is not part of the test because a single kernel element has nothing to spread. Each
  // image is then a c x plane matrix, and the weights an m x c matrix on its left.
  if (kh == 1 && kw == 1 && k.group == 1 && sh == 1 && sw == 1 && top == 0 && left == 0 && bottom == 0 && right == 0) {
    const uint64_t plane = ih * iw;
    const uint64_t count = output_count({n, m, ih, iw});
    Tensor y = Tensor::zeros({n, m, ih, iw});
    if (count == 0) return single_output(std::move(y));
    for (uint64_t img = 0; img < n; ++img) {
      float *yn = y.floats.data() + img * m * plane;
      if (bias != nullptr) {
        // The bias goes in before the product because matmul_accumulate adds to what is already
        // there.
        for (uint64_t mm = 0; mm < m; ++mm) std::fill(yn + mm * plane, yn + (mm + 1) * plane, bias->floats[mm]);
      }
      matmul_accumulate(w.floats, std::span<const float>(x.floats).subspan(img * c * plane, c * plane), m, c, plane,
                        std::span<float>(yn, m * plane));
    }
    return single_output(std::move(y));
  }

  Shape shape{n, m, oh, ow};
  const uint64_t count = output_count(shape);
  Tensor y = Tensor::zeros(std::move(shape));
  if (count == 0) return single_output(std::move(y));
  // The ranges depend on the kernel column alone, so one table serves all images, channels and
  // rows.
  const std::vector<ColumnRange> cols = conv_column_ranges(kw, dw, left, sw, iw, ow);
  // At least 1 here: m is a multiple of the group count, and an output with no channels has
  // already returned.
  const uint64_t per_group = m / k.group;
  const float *xd = x.floats.data();
  const float *wd = w.floats.data();
  for (uint64_t img = 0; img < n; ++img) {
    for (uint64_t mm = 0; mm < m; ++mm) {
      const uint64_t g = mm / per_group;
      float *plane = y.floats.data() + (img * m + mm) * oh * ow;
      if (bias != nullptr) std::fill(plane, plane + oh * ow, bias->floats[mm]);
      for (uint64_t ci = 0; ci < cg; ++ci) {
        // Output channel mm reads just the cg input channels of its own group. With m = 6, two
        // groups and cg = 2, channels 0 to 2 read inputs 0 and 1, and channels 3 to 5 read inputs
        // 2 and 3.
        const float *xc = xd + (img * c + g * cg + ci) * ih * iw;
        for (uint64_t r = 0; r < kh; ++r) {
          for (uint64_t q = 0; q < kw; ++q) {
            const float wv = wd[((mm * cg + ci) * kh + r) * kw + q];
            const ColumnRange &range = cols[q];
            if (range.lo >= range.hi) continue;
            for (uint64_t orow = 0; orow < oh; ++orow) {
              // Signed, because rows in the top padding come out negative; those and the rows past
              // the bottom are skipped.
              const int64_t irow = static_cast<int64_t>(orow * sh + r * dh) - static_cast<int64_t>(top);
              if (irow < 0 || irow >= static_cast<int64_t>(ih)) continue;
              const float *xrow = xc + static_cast<uint64_t>(irow) * iw;
              float *yrow = plane + orow * ow;
              if (sw == 1) {
                // With stride 1 the input columns are consecutive. The offset base + lo is summed
                // before it is added to xrow, since base alone may be negative.
                scale_add(yrow + range.lo, xrow + (range.base + static_cast<int64_t>(range.lo)), wv,
                          range.hi - range.lo);
                continue;
              }
              for (uint64_t o = range.lo; o < range.hi; ++o) {
                yrow[o] = xrow[range.base + static_cast<int64_t>(o * sw)] * wv + yrow[o];
              }
            }
          }
        }
      }
    }
  }
  return single_output(std::move(y));
}

namespace {

// The function joined to a Gemm, applied to one result at a time as side work.
struct JoinedFunction {
  float *row;
  UnaryOp op;
  // Takes a void pointer to fit the callback in SideWork. j is a column of the whole row, not an
  // index within a panel.
  static void run(void *context, uint64_t j) {
    auto *f = static_cast<JoinedFunction *>(context);
    f->row[j] = unary_value(f->op, f->row[j]);
  }
};

// A bias that adds one value per column (shape [N] or [1, N]) or one to all (a single
// value of rank 2 at most): these the packed path adds per panel.
bool bias_fits_rows(const Tensor &c, uint64_t n) {
  // A single value of higher rank, such as [1, 1, 1], is left to the general path, where
  // broadcasting raises the rank of the result and Gemm refuses it.
  if (c.count() == 1 && c.rank() <= 2) return true;
  // The count alone is not enough: for a 2 x 2 output a bias of shape [2, 1] also has n values,
  // but they belong to rows.
  return c.count() == n && (c.shape == Shape{n} || c.shape == Shape{1, n});
}

// Y = A·B panel by panel; as each panel's sums are done they are scaled, get the bias
// and, while the next panel streams in, the joined function. Each step is the one the
// unfused Gemm and function take, in the same order, on the same values. Weights kept by
// rows are one panel of all the columns.
Tensor gemm_on_panels(const OpKind &k, const Tensor &a, const PackedMatrix &b, const Tensor *c, uint64_t m) {
  const uint64_t kk = b.rows(), n = b.cols();
  Tensor y = Tensor::zeros({m, n});
  std::vector<float> bias;
  if (c != nullptr) {
    bias.resize(n);
    // Scaled by beta once here, then reused for each row.
    for (uint64_t j = 0; j < n; ++j) bias[j] = c->floats[c->count() == 1 ? 0 : j] * k.beta;
  }
  const bool scaled = !(k.alpha == 1.0f);
  const bool by_rows = b.skips_zero_rows();
  // Relu is too cheap to be worth deferring; the library functions are not.
  const bool deferred = !by_rows && k.then && *k.then != UnaryOp::Relu && *k.then != UnaryOp::Identity;
  for (uint64_t i = 0; i < m; ++i) {
    float *row = y.floats.data() + i * n;
    // f and side belong to this row. side holds a pointer to f, so its work has to be finished
    // before the iteration ends. The Identity default is a placeholder and is not applied.
    JoinedFunction f{row, k.then.value_or(UnaryOp::Identity)};
    SideWork side{&JoinedFunction::run, &f, 0, 0};
    const std::span<const float> ai = std::span<const float>(a.floats).subspan(i * kk, kk);
    const uint64_t panels = by_rows ? 1 : b.panel_count();
    for (uint64_t p = 0; p < panels; ++p) {
      uint64_t first = 0;
      uint64_t last = n;
      if (by_rows) {
        b.multiply_accumulate(ai, 1, std::span<float>(row, n));
      } else {
        // While this panel is multiplied, side may apply the function to columns of earlier
        // panels. For the first panel side.end is still 0 and nothing is waiting.
        b.multiply_panels(ai, p, 1, std::span<float>(row, n), deferred ? &side : nullptr);
        first = b.panel_start(p);
        last = first + b.panel_columns(p);
      }
      if (scaled) {
        for (uint64_t j = first; j < last; ++j) row[j] = row[j] * k.alpha;
      }
      if (c != nullptr) {
        for (uint64_t j = first; j < last; ++j) row[j] = row[j] + bias[j];
      }
      if (deferred) {
        // Raised after scaling and bias, because columns below end may get the function from now
        // on and must already hold their final sums.
        side.end = last;
      } else if (k.then == UnaryOp::Relu) {
        relu_values(row + first, row + first, last - first);
      } else if (k.then) {
        for (uint64_t j = first; j < last; ++j) row[j] = unary_value(*k.then, row[j]);
      }
    }
    // No panel follows the last one, so what is still waiting is done here.
    side.finish();
  }
  return y;
}

}  // namespace

// Computes alpha * A * B + beta * C and then the joined function, if there is one. Packed weights
// with a bias that fits rows are handled panel by panel; packed weights with another bias use the
// packed product and the steps below; everything else uses the plain product.
Outputs gemm(const OpKind &k, Inputs in) {
  const Tensor *a = &float_input(in, 0);
  const Tensor *b = &float_input(in, 1);
  if (a->rank() != 2 || b->rank() != 2) fail("Gemm of something other than matrices");
  // Declared outside the branches because a and b point to these copies for the rest of the
  // function.
  Tensor at;
  Tensor bt;
  if (k.trans_a) {
    at = swap_last_axes(*a);
    a = &at;
  }
  if (k.trans_b) {
    bt = swap_last_axes(*b);
    b = &bt;
  }
  const uint64_t m = a->shape[0], kk = a->shape[1], n = b->shape[1];
  if (b->shape[0] != kk) fail("Gemm with mismatched sizes");
  (void)output_count({m, n});
  const PackedMatrix *packed = k.packed && !k.trans_b && k.packed->inputs.size() == 1 ? &k.packed->inputs[0] : nullptr;
  // When enough of A is zero, the weights kept by rows are chosen, as they can skip the rows of B
  // that a zero would multiply. An empty A is excluded because 0 >= share * 0 would hold.
  if (packed != nullptr && k.packed->by_rows.size() == 1 && !a->floats.empty()) {
    const auto zeros = std::count(a->floats.begin(), a->floats.end(), 0.0f);
    if (static_cast<double>(zeros) >= kRowsZeroShare * static_cast<double>(a->floats.size()))
      packed = &k.packed->by_rows[0];
  }
  // Packed weights of another size are ignored and the plain product is used.
  const bool fits = packed != nullptr && packed->rows() == kk && packed->cols() == n;
  // Fetching C before the product changes nothing: the product cannot fail.
  const Tensor *c = optional_float_input(in, 2);
  if (fits && (c == nullptr || bias_fits_rows(*c, n))) return single_output(gemm_on_panels(k, *a, *packed, c, m));

  Tensor y = Tensor::zeros({m, n});
  if (fits) {
    packed->multiply_accumulate(a->floats, m, y.floats);
  } else {
    matmul_accumulate(a->floats, b->floats, m, kk, n, y.floats);
  }
  if (!(k.alpha == 1.0f)) {
    for (float &v : y.floats) v = v * k.alpha;
  }
  if (c != nullptr) {
    Tensor scaled = Tensor::of_floats(c->shape, c->floats);
    for (float &v : scaled.floats) v = v * k.beta;
    Tensor sum = broadcast_add(y, scaled);
    // Broadcasting can enlarge the result as well as C: a bias of [1, 2, 4] turns a [2, 4] product
    // into [1, 2, 4], which is refused.
    if (sum.shape != Shape{m, n}) fail("Gemm with a bias larger than its output");
    y = std::move(sum);
  }
  if (k.then == UnaryOp::Relu) {
    relu_values(y.floats.data(), y.floats.data(), y.floats.size());
  } else if (k.then) {
    for (float &v : y.floats) v = unary_value(*k.then, v);
  }
  return single_output(std::move(y));
}

// Multiplies stacks of matrices whose leading dimensions broadcast. To find out which matrices
// meet, it broadcasts two small tensors of matrix numbers and reads the pairs from the result.
Outputs matmul(const OpKind &, Inputs in) {
  const Tensor &a = float_input(in, 0);
  const Tensor &b = float_input(in, 1);
  if (a.rank() < 2 || b.rank() < 2) fail("MatMul of a vector");
  const uint64_t kk = a.shape[a.rank() - 1];
  if (b.shape[b.rank() - 2] != kk) fail(fill("MatMul of {} and {}", a.shape, b.shape));
  const uint64_t m = a.shape[a.rank() - 2];
  const uint64_t n = b.shape[b.rank() - 1];
  // Holds one number per matrix of t: its position in the stack. Stacks of shape [2, 1] and [4]
  // give eight pairs, (0, 0) to (0, 3) and then (1, 0) to (1, 3). The rank check above makes end()
  // - 2 valid.
  auto index_tensor = [](const Tensor &t) {
    Shape batch(t.shape.begin(), t.shape.end() - 2);
    std::vector<float> values(output_count(batch));
    for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(i);
    return Tensor::of_floats(std::move(batch), std::move(values));
  };
  const Tensor ia = index_tensor(a);
  const Tensor ib = index_tensor(b);
  const BatchPairs pairs = broadcast_batch_pairs(ia, ib);
  const uint64_t a_count = ia.count();
  const uint64_t b_count = ib.count();
  Shape shape = pairs.shape;
  shape.push_back(m);
  shape.push_back(n);
  const uint64_t count = output_count(shape);
  Tensor y = Tensor::of_floats(std::move(shape), std::vector<float>(count, 0.0f));
  if (count == 0) return single_output(std::move(y));
  const std::span<const float> ad(a.floats);
  const std::span<const float> bd(b.floats);
  for (size_t j = 0; j < pairs.pairs.size(); ++j) {
    const auto [pa, pb] = pairs.pairs[j];
    // Beyond 2^24 matrices the float indices are no longer exact; never read outside.
    if (pa >= a_count || pb >= b_count) fail("MatMul with too many matrices");
    // Pair j fills the j-th m x n block of the output, which starts at zero since the product is
    // added to it.
    matmul_accumulate(ad.subspan(pa * m * kk, m * kk), bd.subspan(pb * kk * n, kk * n), m, kk, n,
                      std::span<float>(y.floats).subspan(j * m * n, m * n));
  }
  return single_output(std::move(y));
}

}  // namespace tuvo::mufflet::ops
