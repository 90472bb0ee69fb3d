// The recurrent GRU (linear before reset, sequence first) and layer normalisation.
#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/kernels.h"
#include "engine/ops.h"

namespace tuvo::mufflet::ops {

namespace {

// One unit's gates from its input and recurrence sums (gx, gh): the new state goes to
// next, so every unit reads the whole old state.
struct GateMath {
  const float *g;
  const float *gh;
  const float *state;
  float *next;
  // Units per direction; in the plain layout also the distance from one gate to the next.
  uint64_t h;
  uint64_t unit_block;  // a panel width, a power of two, when by blocks
  bool by_blocks;

  // Static with an untyped context so that SideWork can call it for one unit at a time. It writes
  // nothing but next[j], so units do not depend on each other, but the sums of all three gates for
  // unit j must be complete.
  static void run(void *context, uint64_t j) {
    const auto *m = static_cast<const GateMath *>(context);
    // Where gate 0 (z) of unit j sits in a row of gx or gh; r and n follow a gate apart.
    uint64_t zi = j;
    uint64_t apart = m->h;
    if (m->by_blocks) {
      // The shift divides by unit_block. With H = 70 and blocks of 64, unit 69 is in block 1, so z
      // is at 3 * 64 + 5 = 197, r at 261 and n at 325. In the plain layout the same unit has 69,
      // 139 and 209.
      const uint64_t block = j >> std::countr_zero(m->unit_block);
      zi = 3 * block * m->unit_block + (j - block * m->unit_block);
      apart = m->unit_block;
    }
    const uint64_t ri = zi + apart, ni = ri + apart;
    const float *g = m->g;
    const float *gh = m->gh;
    const float z = 1.0f / (1.0f + ::expf(-(g[zi] + gh[zi])));
    const float rg = 1.0f / (1.0f + ::expf(-(g[ri] + gh[ri])));
    // The reset gate scales the finished recurrence sum, its bias included, not the old state.
    // That is why one product with R can serve all three gates before rg is known.
    const float cand = ::tanhf(rg * gh[ni] + g[ni]);
    m->next[j] = z * m->state[j] + (1.0f - z) * cand;
  }
};

}  // namespace

// Splits X into groups of D values, D being the product of the dimensions from the axis on, and
// gives each group mean 0 and variance about 1 before scale and bias. Shape {1, 1, 161, 2} with
// axis -1 makes 161 groups of 2; with axis 2 it makes one group of 322.
Outputs layer_normalization(const OpKind &k, Inputs in) {
  const Tensor &x = float_input(in, 0);
  const uint64_t r = x.rank();
  const int64_t a = k.axis < 0 ? k.axis + static_cast<int64_t>(r) : k.axis;
  // The lower bound of 1 lets a scalar through with axis 0; its D stays 1, a single group of one
  // value.
  if (a < 0 || a >= std::max<int64_t>(static_cast<int64_t>(r), 1)) fail(fill("axis {} for rank {}", k.axis, r));
  uint64_t d = 1;
  for (uint64_t i = static_cast<uint64_t>(a); i < r; ++i) d *= x.shape[i];
  const Tensor &scale = float_input(in, 1);
  const Tensor *bias = optional_float_input(in, 2);
  // Element counts are compared, not shapes, and this is what keeps s[i] and bv[i] in range below.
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
    // Divides by D, not D - 1: the values 1 and 3 have mean 2 and variance 1.
    const float var = sq / df;
    // Epsilon sits under the root, so a positive one keeps inv finite for a constant group, whose
    // output is then just the bias.
    const float inv = 1.0f / ::sqrtf(var + k.epsilon);
    for (uint64_t i = 0; i < d; ++i) {
      float v = (xv[i] - mean) * inv * s[i];
      if (bv != nullptr) v = v + bv[i];
      yv[i] = v;
    }
  }
  return single_output(Tensor::of_floats(x.shape, std::move(y)));
}

// For each direction and batch entry, first forms the input sums of all steps in gx, which need no
// state, then walks the steps, adding the recurrence sums in gh and letting GateMath make the next
// state. Returns every state as [steps, directions, batch, H] and the last ones as [directions,
// batch, H].
Outputs gru(const OpKind &k, Inputs in) {
  const Tensor &x = float_input(in, 0);
  const Tensor *w = &float_input(in, 1);
  const Tensor *rw = &float_input(in, 2);
  // Declared outside the if because w and rw may point at them for the rest of the call.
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
  // The rank is tested before shape[2] is read, so the order of these conditions matters.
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
  std::vector<float> state(h);
  std::vector<float> next(h);
  for (uint64_t d = 0; d < dirs; ++d) {
    const std::span<const float> wd = std::span<const float>(w->floats).subspan(d * isz * h3, isz * h3);
    const std::span<const float> rd = std::span<const float>(rw->floats).subspan(d * h * h3, h * h3);
    // Direction 1 exists only when bidirectional, where it is the backward pass.
    const bool backwards = k.direction == GruDirection::Reverse || d == 1;
    // Weights packed at load by gate blocks: each block's gate math runs right after its
    // three panels, while the rest of R still streams in. Otherwise one block of H units,
    // through weights packed whole or not packed at all.
    const PackedMatrix *pw = nullptr;
    const PackedMatrix *pr = nullptr;
    bool by_blocks = false;
    if (k.packed && k.weights_transposed && k.packed->inputs.size() == dirs && k.packed->recurrent.size() == dirs) {
      pw = &k.packed->inputs[d];
      pr = &k.packed->recurrent[d];
      by_blocks = pr->gate_units() == h;
      // gx and gh are indexed by the same GateMath, so both matrices must agree on panel width and
      // layout. Packed weights that do not fit are not an error: the plain spans wd and rd take
      // over.
      const bool fits = pw->rows() == isz && pr->rows() == h && pw->panel_width() == pr->panel_width() &&
                        (by_blocks ? pw->gate_units() == h
                                   : pw->gate_units() == 0 && pr->gate_units() == 0 && pw->cols() == h3 &&
                                         pr->cols() == h3);
      if (!fits) {
        pw = pr = nullptr;
        by_blocks = false;
      }
    }
    // At least 1, so that H = 0 gives zero blocks instead of a division by zero.
    const uint64_t unit_block = by_blocks ? pr->panel_width() : std::max<uint64_t>(h, 1);
    const uint64_t blocks = (h + unit_block - 1) / unit_block;
    // By blocks a row is longer than 3H: for H = 70 and panels of 64 the last unit's candidate is
    // at 325, past 3H = 210.
    const uint64_t wide = by_blocks ? pr->cols() : h3;
    std::vector<float> wb(wide, 0.0f);
    std::vector<float> rb(wide, 0.0f);
    if (bias != nullptr) {
      // One direction's bias is 3H values for the input side, then 3H for the recurrence, each in
      // gate order z, r, n.
      const float *bd = bias->floats.data() + d * h6;
      for (uint64_t block = 0; block < blocks; ++block) {
        const uint64_t first = block * unit_block;
        const uint64_t units = std::min(unit_block, h - first);
        for (uint64_t gate = 0; gate < 3; ++gate) {
          // Bias follows the layout of the sums: with H = 70 and blocks of 64, gate 2 of block 1
          // copies 6 values from 204 to 320. Places no unit uses stay zero.
          const uint64_t to = by_blocks ? (3 * block + gate) * unit_block : gate * h + first;
          std::copy_n(bd + gate * h + first, units, wb.begin() + static_cast<std::ptrdiff_t>(to));
          std::copy_n(bd + h3 + gate * h + first, units, rb.begin() + static_cast<std::ptrdiff_t>(to));
        }
      }
    }
    std::vector<float> gx(batch == 0 ? 0 : output_count({steps, wide}));
    std::vector<float> gh(wide);
    for (uint64_t b = 0; b < batch; ++b) {
      for (uint64_t t = 0; t < steps; ++t) {
        const std::span<float> row(gx.data() + t * wide, wide);
        // The products add onto the row, so the bias goes in first; this also wipes the sums of
        // the previous batch entry.
        std::copy(wb.begin(), wb.end(), row.begin());
        const std::span<const float> xt = std::span<const float>(x.floats).subspan((t * batch + b) * isz, isz);
        if (pw != nullptr) {
          pw->multiply_accumulate(xt, 1, row);
        } else {
          matmul_accumulate(xt, wd, 1, isz, h3, row);
        }
      }
      if (start != nullptr) {
        const float *s0 = start->floats.data() + (d * batch + b) * h;
        std::copy(s0, s0 + h, state.begin());
      } else {
        std::fill(state.begin(), state.end(), 0.0f);
      }
      for (uint64_t s = 0; s < steps; ++s) {
        // s counts steps in processing order and t is the place in the sequence. Backwards over 4
        // steps, s = 0 reads and writes t = 3, so outputs stay aligned with their inputs.
        const uint64_t t = backwards ? steps - 1 - s : s;
        std::copy(rb.begin(), rb.end(), gh.begin());
        // Made anew each step, since the swap below exchanges the buffers it points to.
        GateMath math{gx.data() + t * wide, gh.data(), state.data(), next.data(), h, unit_block, by_blocks};
        SideWork side{&GateMath::run, &math, 0, 0};
        if (by_blocks) {
          // A block's gate math runs while the next block's panels stream in.
          for (uint64_t block = 0; block < blocks; ++block) {
            pr->multiply_panels(state, 3 * block, 3, gh, &side);
            // Raised only after the block's sums are complete; raising it before the product would
            // let units read unfinished values of gh. During block 0 the end is still 0, so no
            // unit is due.
            side.end = std::min(h, (block + 1) * unit_block);
          }
        } else {
          if (pr != nullptr) {
            pr->multiply_accumulate(state, 1, gh);
          } else {
            matmul_accumulate(state, rd, 1, h, h3, gh);
          }
          side.end = h;
        }
        // The last block has no later product to run beside, and the whole layout has had none at
        // all, so the remaining units must be done here, before the swap makes next the current
        // state.
        side.finish();
        state.swap(next);
        std::copy(state.begin(), state.end(),
                  y.floats.begin() + static_cast<std::ptrdiff_t>(((t * dirs + d) * batch + b) * h));
      }
      // Backwards this is the state at t = 0. With no steps it is the start state, or zeros.
      std::copy(state.begin(), state.end(), yh.floats.begin() + static_cast<std::ptrdiff_t>((d * batch + b) * h));
    }
  }
  Outputs out;
  out.push_back(std::move(y));
  out.push_back(std::move(yh));
  return out;
}

}  // namespace tuvo::mufflet::ops
