// The recurrent GRU (linear before reset, sequence first) and layer normalisation.
#include <cmath>

#include "engine/kernels.h"
#include "engine/ops.h"

namespace tuvo::mufflet::ops {

Outputs layer_normalization(const OpKind &k, Inputs in) {
  const Tensor &x = float_input(in, 0);
  const uint64_t r = x.rank();
  const int64_t a = k.axis < 0 ? k.axis + static_cast<int64_t>(r) : k.axis;
  if (a < 0 || a >= std::max<int64_t>(static_cast<int64_t>(r), 1)) fail(fill("axis {} for rank {}", k.axis, r));
  uint64_t d = 1;
  for (uint64_t i = static_cast<uint64_t>(a); i < r; ++i) d *= x.shape[i];
  const Tensor &scale = float_input(in, 1);
  const Tensor *bias = optional_float_input(in, 2);
  if (scale.count() != d || (bias != nullptr && bias->count() != d))
    fail("LayerNormalization with a scale of the wrong size");
  std::vector<float> y(x.floats.size());
  // With D = 0 there are no values and no groups: the output is empty like X.
  if (d == 0) return single_output(Tensor::of_floats(x.shape, std::move(y)));
  const float df = static_cast<float>(d);
  const float *s = scale.floats.data();
  const float *bv = bias != nullptr ? bias->floats.data() : nullptr;
  for (uint64_t g = 0; g < x.floats.size() / d; ++g) {
    const float *xv = x.floats.data() + g * d;
    float *yv = y.data() + g * d;
    float sum = 0.0f;
    for (uint64_t i = 0; i < d; ++i) sum = sum + xv[i];
    const float mean = sum / df;
    float sq = 0.0f;
    for (uint64_t i = 0; i < d; ++i) {
      const float dev = xv[i] - mean;
      sq = sq + dev * dev;
    }
    const float var = sq / df;
    const float inv = 1.0f / ::sqrtf(var + k.epsilon);
    for (uint64_t i = 0; i < d; ++i) {
      float v = (xv[i] - mean) * inv * s[i];
      if (bv != nullptr) v = v + bv[i];
      yv[i] = v;
    }
  }
  return single_output(Tensor::of_floats(x.shape, std::move(y)));
}

Outputs gru(const OpKind &k, Inputs in) {
  const Tensor &x = float_input(in, 0);
  const Tensor *w = &float_input(in, 1);
  const Tensor *rw = &float_input(in, 2);
  Tensor wt;
  Tensor rt;
  if (!k.weights_transposed) {
    wt = swap_last_axes(*w);
    rt = swap_last_axes(*rw);
    w = &wt;
    rw = &rt;
  }
  const uint64_t dirs = k.direction == GruDirection::Bidirectional ? 2 : 1;
  const uint64_t h = k.hidden_size;
  uint64_t h3 = 0;
  uint64_t h6 = 0;
  // hidden_size comes from the file: a 3H that wraps can never match the weights.
  const bool sizes_fit = !__builtin_mul_overflow(h, 3, &h3) && !__builtin_mul_overflow(h, 6, &h6);
  if (!sizes_fit || x.rank() != 3 || w->shape != Shape{dirs, x.shape[2], h3} || rw->shape != Shape{dirs, h, h3})
    fail("GRU with mismatched weights");
  const uint64_t steps = x.shape[0], batch = x.shape[1], isz = x.shape[2];
  const Tensor *bias = optional_float_input(in, 3);
  if (bias != nullptr && bias->shape != Shape{dirs, h6}) fail("GRU with a bias of the wrong size");
  const Tensor *start = optional_float_input(in, 5);
  if (start != nullptr && start->shape != Shape{dirs, batch, h}) fail("GRU with a start state of the wrong size");

  (void)output_count({steps, dirs, batch, h});
  Tensor y = Tensor::zeros({steps, dirs, batch, h});
  Tensor yh = Tensor::zeros({dirs, batch, h});
  std::vector<float> gx(batch == 0 ? 0 : output_count({steps, h3}));
  std::vector<float> gh(h3);
  std::vector<float> state(h);
  const std::vector<float> zero_bias(h3, 0.0f);
  for (uint64_t d = 0; d < dirs; ++d) {
    const float *wb = bias != nullptr ? bias->floats.data() + d * h6 : zero_bias.data();
    const float *rb = bias != nullptr ? bias->floats.data() + d * h6 + h3 : zero_bias.data();
    const std::span<const float> wd = std::span<const float>(w->floats).subspan(d * isz * h3, isz * h3);
    const std::span<const float> rd = std::span<const float>(rw->floats).subspan(d * h * h3, h * h3);
    const bool backwards = k.direction == GruDirection::Reverse || d == 1;
    const PackedMatrix *pw = nullptr;
    const PackedMatrix *pr = nullptr;
    if (k.packed && k.weights_transposed && k.packed->inputs.size() == dirs && k.packed->recurrent.size() == dirs) {
      pw = &k.packed->inputs[d];
      pr = &k.packed->recurrent[d];
      if (pw->rows() != isz || pw->cols() != h3 || pr->rows() != h || pr->cols() != h3) pw = pr = nullptr;
    }
    for (uint64_t b = 0; b < batch; ++b) {
      for (uint64_t t = 0; t < steps; ++t) {
        float *row = gx.data() + t * h3;
        std::copy(wb, wb + h3, row);
        const std::span<const float> xt = std::span<const float>(x.floats).subspan((t * batch + b) * isz, isz);
        if (pw != nullptr) {
          pw->multiply_accumulate(xt, 1, std::span<float>(row, h3));
        } else {
          matmul_accumulate(xt, wd, 1, isz, h3, std::span<float>(row, h3));
        }
      }
      if (start != nullptr) {
        const float *s0 = start->floats.data() + (d * batch + b) * h;
        std::copy(s0, s0 + h, state.begin());
      } else {
        std::fill(state.begin(), state.end(), 0.0f);
      }
      for (uint64_t s = 0; s < steps; ++s) {
        const uint64_t t = backwards ? steps - 1 - s : s;
        std::copy(rb, rb + h3, gh.begin());
        if (pr != nullptr) {
          pr->multiply_accumulate(state, 1, gh);
        } else {
          matmul_accumulate(state, rd, 1, h, h3, gh);
        }
        const float *g = gx.data() + t * h3;
        for (uint64_t j = 0; j < h; ++j) {
          const float z = 1.0f / (1.0f + ::expf(-(g[j] + gh[j])));
          const float rg = 1.0f / (1.0f + ::expf(-(g[h + j] + gh[h + j])));
          const float cand = ::tanhf(rg * gh[2 * h + j] + g[2 * h + j]);
          state[j] = z * state[j] + (1.0f - z) * cand;
        }
        std::copy(state.begin(), state.end(),
                  y.floats.begin() + static_cast<std::ptrdiff_t>(((t * dirs + d) * batch + b) * h));
      }
      std::copy(state.begin(), state.end(), yh.floats.begin() + static_cast<std::ptrdiff_t>((d * batch + b) * h));
    }
  }
  Outputs out;
  out.push_back(std::move(y));
  out.push_back(std::move(yh));
  return out;
}

}  // namespace tuvo::mufflet::ops
