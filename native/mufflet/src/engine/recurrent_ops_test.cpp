/*
 * Checks layer normalisation and the GRU by running single nodes and comparing their outputs with
 * values worked out independently. The GRU is held against a plain scalar recurrence, and its
 * packed-weight paths against the unpacked run. Inputs come from seeded generators, and
 * expectations are computed from those same inputs instead of being stored. Failure cases compare
 * the full error text, so rewording a message in the operators breaks them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "engine/kernels.h"
#include "engine/ops_test_support.h"

namespace tuvo::mufflet {
namespace {

using test::error_of;
using test::floats;
using test::one;
using test::op;

// The same seed gives the same values on every run, so a failure can be repeated. The tests give
// each tensor its own seed, as equal weights and inputs could hide a mix-up between them.
Tensor random_tensor(Shape shape, uint32_t seed, float scale = 1.0f) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> d(-scale, scale);
  std::vector<float> v(shape_count(shape));
  for (float &x : v) x = d(rng);
  return floats(std::move(shape), std::move(v));
}

// Compares for exact equality, so the formula below has to round as the operator does: same
// grouping, single precision throughout.
TEST(RecurrentOps, LayerNormalization) {
  OpKind k = op(OpCode::LayerNormalization);
  k.axis = -1;
  const Tensor x = random_tensor({1, 1, 161, 2}, 1);
  const Tensor scale = floats({2}, {1.5f, -0.5f}), bias = floats({2}, {0.25f, 1.0f});
  const Tensor y = one(k, {&x, &scale, &bias});
  ASSERT_EQ(y.shape, x.shape);
  for (size_t g = 0; g < 161; ++g) {
    const float a = x.floats[2 * g], b = x.floats[2 * g + 1];
    const float mean = (a + b) / 2.0f;
    const float var = ((a - mean) * (a - mean) + (b - mean) * (b - mean)) / 2.0f;
    // The test leaves epsilon unset, so this also pins the default in OpKind to 1e-5.
    const float inv = 1.0f / std::sqrt(var + 1e-5f);
    EXPECT_EQ(y.floats[2 * g], (a - mean) * inv * 1.5f + 0.25f);
    EXPECT_EQ(y.floats[2 * g + 1], (b - mean) * inv * -0.5f + 1.0f);
  }
  // Normalisation covers every axis from `axis` on.
  k.axis = 2;
  // Axis 2 of {1, 1, 161, 2} makes one group of 161 * 2 = 322 values, and the scale needs as many.
  const Tensor wide_scale = random_tensor({161, 2}, 3);
  EXPECT_EQ(one(k, {&x, &wide_scale}).shape, x.shape);
  // All deviations are 0 in a constant group, so the result is exactly the shift; without epsilon
  // it would be 0 times infinity, a NaN.
  const Tensor flat = floats({4}, {2, 2, 2, 2}), ones = floats({4}, {1, 1, 1, 1}), shift = floats({4}, {0, 1, 2, 3});
  k.axis = -1;
  EXPECT_EQ(one(k, {&flat, &ones, &shift}).floats, (std::vector<float>{0, 1, 2, 3}));
  // Just outside both ends of the range for rank 4: 4 is one too many, and -5 + 4 = -1. The
  // message shows the axis as given, not the resolved one.
  for (const int64_t axis : {4, -5}) {
    k.axis = axis;
    EXPECT_EQ(error_of(k, {&x, &scale}), fill("axis {} for rank 4", axis));
  }
  k.axis = -1;
  // Three values where D is 2, first as the scale and then as the bias; both share one message.
  const Tensor three = floats({3}, {1, 1, 1});
  EXPECT_EQ(error_of(k, {&x, &three}), "LayerNormalization with a scale of the wrong size");
  EXPECT_EQ(error_of(k, {&x, &scale, &three}), "LayerNormalization with a scale of the wrong size");
  // D is 0 here, and an empty scale matches it. The operator must return before dividing by D.
  const Tensor empty = Tensor::zeros({2, 0}), no_scale = Tensor::zeros({0});
  EXPECT_EQ(one(k, {&empty, &no_scale}).shape, (Shape{2, 0}));
}

// The recurrence written out directly, in the required order, with W and R as stored
// in the file ([D, 3H, I] and [D, 3H, H]).
struct GruReference {
  // Flat, in the operator's own order: y as [steps, directions, batch, H] and yh as [directions,
  // batch, H].
  std::vector<float> y, yh;
};

// Works on the untransposed weights, one row per gate and unit, so it shares neither the
// transposing nor the kernels with the operator. b and h0 may be null, meaning zeros.
GruReference gru_reference(const Tensor &x, const Tensor &w, const Tensor &r, const Tensor *b, const Tensor *h0,
                           uint64_t dirs, uint64_t h, GruDirection direction) {
  const uint64_t t_count = x.shape[0], batch = x.shape[1], isz = x.shape[2];
  GruReference out{std::vector<float>(t_count * dirs * batch * h), std::vector<float>(dirs * batch * h)};
  for (uint64_t d = 0; d < dirs; ++d)
    for (uint64_t bi = 0; bi < batch; ++bi) {
      std::vector<float> state(h, 0.0f);
      if (h0 != nullptr)
        state.assign(h0->floats.begin() + static_cast<long>((d * batch + bi) * h),
                     h0->floats.begin() + static_cast<long>((d * batch + bi + 1) * h));
      const bool back = direction == GruDirection::Reverse || d == 1;
      for (uint64_t s = 0; s < t_count; ++s) {
        const uint64_t t = back ? t_count - 1 - s : s;
        std::vector<float> gx(3 * h), gh(3 * h);
        for (uint64_t row = 0; row < 3 * h; ++row) {
          // The sum starts from the bias, as in the operator, where products are added onto a
          // copied bias.
          float ax = b != nullptr ? b->floats[d * 6 * h + row] : 0.0f;
          for (uint64_t i = 0; i < isz; ++i)
            ax = x.floats[(t * batch + bi) * isz + i] * w.floats[(d * 3 * h + row) * isz + i] + ax;
          float ah = b != nullptr ? b->floats[d * 6 * h + 3 * h + row] : 0.0f;
          for (uint64_t i = 0; i < h; ++i) ah = state[i] * r.floats[(d * 3 * h + row) * h + i] + ah;
          gx[row] = ax;
          gh[row] = ah;
        }
        // state may be overwritten in place because gx and gh of this step are already complete
        // for every unit.
        for (uint64_t j = 0; j < h; ++j) {
          const float z = 1.0f / (1.0f + std::exp(-(gx[j] + gh[j])));
          const float rg = 1.0f / (1.0f + std::exp(-(gx[h + j] + gh[h + j])));
          const float n = std::tanh(rg * gh[2 * h + j] + gx[2 * h + j]);
          state[j] = z * state[j] + (1.0f - z) * n;
        }
        std::copy(state.begin(), state.end(), out.y.begin() + static_cast<long>(((t * dirs + d) * batch + bi) * h));
      }
      std::copy(state.begin(), state.end(), out.yh.begin() + static_cast<long>((d * batch + bi) * h));
    }
  return out;
}

// Compares both outputs with gru_reference over mixed shapes, directions and optional inputs.
TEST(RecurrentOps, GruAgainstTheDirectRecurrence) {
  struct Case {
    uint64_t t, batch, isz, h;
    GruDirection direction;
    bool bias, start, pretransposed;
  };
  // Together the cases cover all three directions, batches of 1 and 2, bias and start state
  // present or absent, weights in either orientation, and a sequence with no steps. Sizes such as
  // H = 5 and 37 give gate rows of 15 and 111 values, which are not multiples of a vector width.
  const Case cases[] = {
      {1, 1, 644, 32, GruDirection::Forward, true, true, true},
      {3, 2, 4, 5, GruDirection::Forward, true, false, false},
      {4, 1, 3, 37, GruDirection::Reverse, false, true, false},
      {5, 2, 6, 3, GruDirection::Bidirectional, true, true, true},
      {0, 2, 3, 4, GruDirection::Forward, true, true, false},
  };
  uint32_t seed = 10;
  for (const Case &c : cases) {
    const uint64_t dirs = c.direction == GruDirection::Bidirectional ? 2 : 1;
    OpKind k = op(OpCode::Gru);
    k.direction = c.direction;
    k.hidden_size = c.h;
    const Tensor x = random_tensor({c.t, c.batch, c.isz}, seed++);
    const Tensor w = random_tensor({dirs, 3 * c.h, c.isz}, seed++, 0.3f);
    const Tensor r = random_tensor({dirs, 3 * c.h, c.h}, seed++, 0.3f);
    const Tensor b = random_tensor({dirs, 6 * c.h}, seed++, 0.3f);
    const Tensor h0 = random_tensor({dirs, c.batch, c.h}, seed++);
    Tensor wt, rt;
    const Tensor *wp = &w, *rp = &r;
    // Only the operator gets the transposed weights; the reference keeps reading w and r as
    // stored.
    if (c.pretransposed) {
      k.weights_transposed = true;
      wt = swap_last_axes(w);
      rt = swap_last_axes(r);
      wp = &wt;
      rp = &rt;
    }
    // Position matters: bias is input 3 and the start state input 5, so absent ones need a null to
    // hold their place.
    std::vector<const Tensor *> in{&x, wp, rp, c.bias ? &b : nullptr, nullptr, c.start ? &h0 : nullptr};
    auto result = test::run(k, in);
    ASSERT_TRUE(std::holds_alternative<Outputs>(result)) << std::get<std::string>(result);
    const Outputs &outs = std::get<Outputs>(result);
    ASSERT_EQ(outs.size(), 2u);
    EXPECT_EQ(outs[0].shape, (Shape{c.t, dirs, c.batch, c.h}));
    EXPECT_EQ(outs[1].shape, (Shape{dirs, c.batch, c.h}));
    const GruReference want =
        gru_reference(x, w, r, c.bias ? &b : nullptr, c.start ? &h0 : nullptr, dirs, c.h, c.direction);
    // A tolerance, because a kernel may fuse multiply and add, which rounds once where the
    // reference may round twice.
    for (size_t i = 0; i < want.y.size(); ++i) EXPECT_NEAR(outs[0].floats[i], want.y[i], 1e-5f) << i;
    for (size_t i = 0; i < want.yh.size(); ++i) EXPECT_NEAR(outs[1].floats[i], want.yh[i], 1e-5f) << i;
    // With no steps y is empty and the final state must be the start state untouched. This relies
    // on the zero-step case having a start state.
    if (c.t == 0) {
      EXPECT_EQ(outs[1].floats, h0.floats);
    }
  }
}

// Each call breaks one input and leaves those checked before it valid, so the message shows which
// check was reached.
TEST(RecurrentOps, GruFailures) {
  OpKind k = op(OpCode::Gru);
  k.hidden_size = 2;
  const Tensor x = random_tensor({1, 1, 3}, 1), w = random_tensor({1, 6, 3}, 2), r = random_tensor({1, 6, 2}, 3);
  const Tensor flat_bias = random_tensor({12}, 4), bias = random_tensor({1, 12}, 5), bad_h0 = random_tensor({1, 2}, 6);
  const Tensor v = random_tensor({6}, 7), x2 = random_tensor({1, 3}, 8);
  // A weight of rank 1 already fails while being transposed, before the GRU compares any shapes.
  EXPECT_EQ(error_of(k, {&x, &v, &r}), "a matrix with fewer than two dimensions");
  EXPECT_EQ(error_of(k, {&x2, &w, &r}), "GRU with mismatched weights");
  // r has a last dimension of 2 where the weights for x need 3.
  EXPECT_EQ(error_of(k, {&x, &r, &r}), "GRU with mismatched weights");
  EXPECT_EQ(error_of(k, {&x, &w, &r, &flat_bias}), "GRU with a bias of the wrong size");
  EXPECT_EQ(error_of(k, {&x, &w, &r, &bias, nullptr, &bad_h0}), "GRU with a start state of the wrong size");
  // The largest value is 3 * 0x5555555555555555, so one more third gives 2^64 + 2, which wraps to
  // 2. The size must be refused for the overflow itself, before anything is allocated from it.
  k.hidden_size = std::numeric_limits<uint64_t>::max() / 3 + 1;  // 3H wraps
  EXPECT_EQ(error_of(k, {&x, &w, &r}), "GRU with mismatched weights");
}

TEST(RecurrentOps, GruResetGateOfZeroLeavesTheInputProjection) {
  // A reset-gate sum below about -88.72 makes the gate exactly 0: the candidate is then
  // tanh of the input projection alone.
  OpKind k = op(OpCode::Gru);
  k.hidden_size = 1;
  const Tensor x = floats({1, 1, 1}, {1.0f});
  // One row per gate. The reset sum is -200, so expf(200) overflows to infinity and 1 / infinity
  // is exactly 0. The recurrence weight of 7 in r then has no effect; with an open gate the
  // candidate would be tanh(7.5).
  const Tensor w = floats({1, 3, 1}, {0.0f, -200.0f, 0.5f});
  const Tensor r = floats({1, 3, 1}, {0.0f, 0.0f, 7.0f});
  const Tensor h0 = floats({1, 1, 1}, {1.0f});
  auto result = test::run(k, {&x, &w, &r, nullptr, nullptr, &h0});
  const Outputs &outs = std::get<Outputs>(result);
  // z = sigmoid(0) = 0.5; h = 0.5 * 1 + 0.5 * tanh(0.5)
  EXPECT_EQ(outs[1].floats[0], 0.5f * 1.0f + (1.0f - 0.5f) * std::tanh(0.5f));
}

// Weights packed at load, whole or by gate blocks, must give the very numbers of the plain
// GRU on every kernel: H = 70 leaves a partial block of units for panels of 64 and of 128.
TEST(RecurrentOps, GruWithWeightsPackedByGateBlocksMatchesThePlainOne) {
  // By panels of 64 the units split into 64 + 6. Two directions and two batch entries also show
  // whether state or sums leak from one pass into the next.
  const uint64_t t = 3, b = 2, i = 5, h = 70, d = 2;
  const Tensor x = random_tensor({t, b, i}, 11);
  const Tensor w = random_tensor({d, 3 * h, i}, 12, 0.5f);
  const Tensor r = random_tensor({d, 3 * h, h}, 13, 0.3f);
  const Tensor bias = random_tensor({d, 6 * h}, 14);
  const Tensor start = random_tensor({d, b, h}, 15);
  OpKind plain = op(OpCode::Gru);
  plain.direction = GruDirection::Bidirectional;
  plain.hidden_size = h;
  // The baseline: weights as stored and no packing, so the operator transposes them and uses the
  // plain product.
  Expected<Outputs> want = execute_node(plain, std::vector<const Tensor *>{&x, &w, &r, &bias, nullptr, &start});
  ASSERT_TRUE(want.ok()) << want.error();

  const Tensor wt = swap_last_axes(w), rt = swap_last_axes(r);
  // Cuts one direction out of a transposed tensor [D, rows, 3H], where rows is the input size for
  // W and H for R, and packs it by gate blocks or whole.
  const auto pack = [&](const Tensor &m, uint64_t rows, uint64_t dir, bool blocks, ProductIsa isa) {
    const auto part = std::span<const float>(m.floats).subspan(dir * rows * 3 * h, rows * 3 * h);
    return blocks ? PackedMatrix::by_gate_blocks(part, rows, h, isa) : PackedMatrix(part, rows, 3 * h, isa);
  };
  for (const ProductIsa isa : {ProductIsa::Portable, ProductIsa::Avx2Fma, ProductIsa::Avx512}) {
    // Running a kernel whose instructions the processor lacks would crash the test program, so it
    // is passed over.
    if (!processor_runs(isa)) continue;
    // The plain GRU sums as the processor's own kernel does: the same kind of kernel must
    // match it to the bit, the other kind (multiply, then add) within rounding.
    const bool same_sums = (isa == ProductIsa::Portable) == (processor_product_isa() == ProductIsa::Portable);
    for (const bool blocks : {true, false}) {
      auto weights = std::make_shared<PackedWeights>();
      // One packed matrix per direction in both lists: the GRU uses packed weights only when each
      // count equals the number of directions.
      for (uint64_t dir = 0; dir < d; ++dir) {
        weights->inputs.push_back(pack(wt, i, dir, blocks, isa));
        weights->recurrent.push_back(pack(rt, h, dir, blocks, isa));
      }
      OpKind packed = plain;
      // Packed weights are taken only together with this flag, and the tensors passed as inputs
      // must then be transposed too.
      packed.weights_transposed = true;
      packed.packed = weights;
      Expected<Outputs> got = execute_node(packed, std::vector<const Tensor *>{&x, &wt, &rt, &bias, nullptr, &start});
      ASSERT_TRUE(got.ok()) << got.error();
      ASSERT_EQ(got.value().size(), 2u);
      const std::string what = "kernel " + std::to_string(static_cast<int>(isa)) + (blocks ? " by blocks" : " whole");
      for (size_t o = 0; o < 2; ++o) {
        const std::vector<float> &a = got.value()[o].floats, &e = want.value()[o].floats;
        ASSERT_EQ(a.size(), e.size());
        // Exact equality catches a value read from the wrong gate or block even where the error
        // would be tiny; the tolerance below is only for kernels that round differently.
        if (same_sums) {
          EXPECT_EQ(a, e) << what << ", output " << o;
          continue;
        }
        for (size_t v = 0; v < a.size(); ++v) EXPECT_NEAR(a[v], e[v], 1e-5f) << what << ", output " << o << " at " << v;
      }
    }
  }
}

}  // namespace
}  // namespace tuvo::mufflet
