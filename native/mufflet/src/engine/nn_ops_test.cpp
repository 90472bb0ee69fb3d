/*
 * Checks the element-wise, convolution, Gemm and MatMul operators by running them through the one
 * and error_of helpers. Convolution and MatMul results are compared with plain loops written here,
 * within a small tolerance. Gemm on packed weights is held to a stricter rule: it has to equal the
 * plain Gemm followed by a separate function, bit for bit. Random inputs come from fixed seeds,
 * and refusals are checked by their exact message.
 */
#include <gtest/gtest.h>

#include <bit>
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

// The same shape and seed give the same values on each run, so a failure can be repeated.
Tensor random_tensor(Shape shape, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> d(-1.0f, 1.0f);
  std::vector<float> v(shape_count(shape));
  for (float &x : v) x = d(rng);
  return floats(std::move(shape), std::move(v));
}

TEST(NnOps, UnaryFunctions) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Six values, so that on x86-64 a four-wide loop handles the first four, with NaN, -0 and the
  // large magnitudes, and the scalar tail the last two.
  const Tensor x = floats({6}, {nan, -0.0f, -100.0f, 100.0f, -1.0f, 0.0f});
  auto apply = [&](UnaryOp u) {
    OpKind k = op(OpCode::Unary);
    k.unary = u;
    return one(k, {&x}).floats;
  };
  const auto relu = apply(UnaryOp::Relu);
  // NaN gives 0 here, unlike the other functions. The sign checks are separate because -0 == 0
  // would pass the comparison.
  EXPECT_EQ(relu[0], 0.0f);
  EXPECT_FALSE(std::signbit(relu[0]));
  EXPECT_FALSE(std::signbit(relu[1]));
  EXPECT_EQ(relu[3], 100.0f);
  const auto sig = apply(UnaryOp::Sigmoid);
  EXPECT_TRUE(std::isnan(sig[0]));
  // At -100 the exponential overflows to infinity, so the result is exactly 0; at 100 it is lost
  // next to 1. Hence the exact comparisons.
  EXPECT_EQ(sig[2], 0.0f);
  EXPECT_EQ(sig[3], 1.0f);
  EXPECT_TRUE(std::isnan(apply(UnaryOp::Sqrt)[4]));
  EXPECT_EQ(apply(UnaryOp::Log)[5], -std::numeric_limits<float>::infinity());
  EXPECT_EQ(apply(UnaryOp::Tanh)[4], std::tanh(-1.0f));
  const auto id = apply(UnaryOp::Identity);
  EXPECT_TRUE(std::isnan(id[0]));
  EXPECT_EQ(id[4], -1.0f);
}

// The direct definition: each output is its bias plus the products in c, kh, kw order.
Tensor conv_reference(const Tensor &x, const Tensor &w, const Tensor *b, const OpKind &k) {
  const uint64_t n = x.shape[0], c = x.shape[1], ih = x.shape[2], iw = x.shape[3];
  const uint64_t m = w.shape[0], cg = w.shape[1], kh = w.shape[2], kw = w.shape[3];
  // Signed, because positions in the padding become negative further down. Nothing is validated
  // here, so callers must pass a kernel that fits its padded input.
  const int64_t eh = static_cast<int64_t>((kh - 1) * k.dilations[0] + 1);
  const int64_t ew = static_cast<int64_t>((kw - 1) * k.dilations[1] + 1);
  const int64_t oh = (static_cast<int64_t>(ih + k.pads[0] + k.pads[2]) - eh) / static_cast<int64_t>(k.strides[0]) + 1;
  const int64_t ow = (static_cast<int64_t>(iw + k.pads[1] + k.pads[3]) - ew) / static_cast<int64_t>(k.strides[1]) + 1;
  Tensor y = Tensor::zeros({n, m, static_cast<uint64_t>(oh), static_cast<uint64_t>(ow)});
  // The loops visit image, channel, row and column in storage order, so a running index is enough.
  size_t out = 0;
  (void)c;
  for (uint64_t img = 0; img < n; ++img)
    for (uint64_t mm = 0; mm < m; ++mm)
      for (int64_t r = 0; r < oh; ++r)
        for (int64_t q = 0; q < ow; ++q) {
          float acc = b != nullptr ? b->floats[mm] : 0.0f;
          const uint64_t g = mm / (m / k.group);
          for (uint64_t ci = 0; ci < cg; ++ci)
            for (uint64_t a = 0; a < kh; ++a)
              for (uint64_t e = 0; e < kw; ++e) {
                const int64_t row = r * static_cast<int64_t>(k.strides[0]) + static_cast<int64_t>(a * k.dilations[0]) -
                                    static_cast<int64_t>(k.pads[0]);
                const int64_t colm = q * static_cast<int64_t>(k.strides[1]) + static_cast<int64_t>(e * k.dilations[1]) -
                                     static_cast<int64_t>(k.pads[1]);
                // Padding counts as zero, so its products are left out of the sum.
                if (row < 0 || colm < 0 || row >= static_cast<int64_t>(ih) || colm >= static_cast<int64_t>(iw))
                  continue;
                const float xv = x.floats[((img * x.shape[1] + g * cg + ci) * ih + static_cast<uint64_t>(row)) * iw +
                                          static_cast<uint64_t>(colm)];
                acc = xv * w.floats[((mm * cg + ci) * kh + a) * kw + e] + acc;
              }
          y.floats[out++] = acc;
        }
  return y;
}

TEST(NnOps, ConvAgainstTheDirectDefinition) {
  struct Case {
    Shape x, w;
    uint64_t group;
    std::array<uint64_t, 2> strides, dilations;
    std::array<uint64_t, 4> pads;
    bool bias;
  };
  // The third case mixes groups, a stride in one direction, dilation in the other and uneven
  // padding: its output is 3 rows, (5 + 1 + 2 - 3) / 2 + 1, by 7 columns, (6 + 0 + 3 - 3) / 1 + 1.
  // The fourth gives each channel its own group. In the fifth the padding keeps a 1 x 1 kernel off
  // the pointwise path, and 4 of the 144 outputs receive a product.
  const Case cases[] = {
      {{1, 2, 1, 161}, {8, 2, 1, 3}, 1, {1, 1}, {1, 1}, {0, 1, 0, 1}, true},
      {{2, 8, 1, 7}, {4, 8, 1, 1}, 1, {1, 1}, {1, 1}, {0, 0, 0, 0}, true},  // pointwise path
      {{1, 4, 5, 6}, {6, 2, 3, 2}, 2, {2, 1}, {1, 2}, {1, 0, 2, 3}, false},
      {{1, 3, 4, 4}, {3, 1, 3, 3}, 3, {1, 2}, {2, 1}, {2, 2, 2, 2}, true},
      {{1, 1, 2, 2}, {1, 1, 1, 1}, 1, {1, 1}, {1, 1}, {5, 5, 5, 5}, true},   // borders hold only the bias
      {{1, 2, 3, 3}, {2, 2, 3, 3}, 1, {1, 1}, {1, 1}, {0, 0, 0, 0}, false},  // kernel covers the input: 1 x 1
  };
  uint32_t seed = 1;
  for (const Case &c : cases) {
    OpKind k = op(OpCode::Conv);
    k.group = c.group;
    k.strides = c.strides;
    k.dilations = c.dilations;
    k.pads = c.pads;
    const Tensor x = random_tensor(c.x, seed++);
    const Tensor w = random_tensor(c.w, seed++);
    // Shape [1, m] rather than [m], which Conv accepts because it looks at the number of bias
    // values.
    const Tensor b = random_tensor({1, c.w[0]}, seed++);
    const Tensor y = c.bias ? one(k, {&x, &w, &b}) : one(k, {&x, &w});
    const Tensor want = conv_reference(x, w, c.bias ? &b : nullptr, k);
    EXPECT_EQ(y.shape, want.shape);
    // Fatal, since the loop below indexes both vectors by the size of the first.
    ASSERT_EQ(y.floats.size(), want.floats.size());
    // The pointwise path goes through the matrix product, which may fuse.
    for (size_t i = 0; i < y.floats.size(); ++i) EXPECT_NEAR(y.floats[i], want.floats[i], 1e-5f) << i;
  }
}

TEST(NnOps, ConvFailures) {
  const Tensor x = random_tensor({1, 2, 3, 3}, 1), w = random_tensor({2, 2, 3, 3}, 2),
               w4 = random_tensor({2, 2, 4, 3}, 3);
  const Tensor x3 = random_tensor({2, 3, 3}, 4), bias3 = random_tensor({3}, 5), wc = random_tensor({2, 1, 1, 1}, 6);
  // Defaults apply until dilations and pads are changed below; each refusal must come from the one
  // setting under test, so dilations are put back before the padding cases.
  OpKind k = op(OpCode::Conv);
  EXPECT_EQ(error_of(k, {&x3, &w}), "Conv that is not two-dimensional");
  EXPECT_EQ(error_of(k, {&x, &wc}), "Conv with mismatched channels");
  EXPECT_EQ(error_of(k, {&x, &w, &bias3}), "Conv with mismatched channels");
  EXPECT_EQ(error_of(k, {&x, &w4}), "Conv kernel larger than its input");
  // The extent (3 - 1) * 2^62 + 1 = 2^63 + 1 does not wrap, so this exercises the size comparison
  // and not the overflow check.
  k.dilations = {1, uint64_t{1} << 62};
  EXPECT_EQ(error_of(k, {&x, &w}), "Conv kernel larger than its input");
  k.dilations = {1, 1};
  // 3 + (2^64 - 2) would wrap to 1, a small and plausible width.
  k.pads = {0, 0, 0, std::numeric_limits<uint64_t>::max() - 1};
  EXPECT_EQ(error_of(k, {&x, &w}), "a shape that overflows");
  // This padding passes the size arithmetic but asks for 2 x (2^40 + 1) floats, about 8 TiB, so
  // the refusal comes from the memory limit.
  k.pads = {0, uint64_t{1} << 40, 0, 0};
  EXPECT_EQ(error_of(k, {&x, &w}), "a tensor too large for memory");
}

TEST(NnOps, Gemm) {
  const Tensor a = test::iota({2, 3}), b = test::iota({3, 4}), bt = test::iota({4, 3});
  OpKind k = op(OpCode::Gemm);
  const Tensor y = one(k, {&a, &b});
  EXPECT_EQ(y.shape, (Shape{2, 4}));
  // iota counts up from 0, so the first row of a is 0, 1, 2 and the first column of b is 0, 4, 8:
  // 0 * 0 + 1 * 4 + 2 * 8 = 20. With trans_b the first row of bt, 0, 1, 2, is used instead, giving
  // 0 + 1 + 4 = 5.
  EXPECT_EQ(y.floats[0], 20.0f);
  k.trans_b = true;
  EXPECT_EQ(one(k, {&a, &bt}).floats[0], 5.0f);
  k.trans_b = false;
  // A NaN alpha must be multiplied in, not mistaken for 1 and skipped.
  k.alpha = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(std::isnan(one(k, {&a, &b}).floats[0]));
  k.alpha = 1.0f;
  k.beta = 2.0f;
  // One value per column, per row, for all, and per output. Each starts at 1, so the first result
  // is 20 + 2 * 1 = 22.
  for (const Shape &cs : {Shape{4}, Shape{2, 1}, Shape{1}, Shape{2, 4}}) {
    const Tensor c = test::iota(cs, 1.0f);
    const Tensor r = one(k, {&a, &b, &c});
    EXPECT_EQ(r.shape, (Shape{2, 4})) << shape_text(cs);
    EXPECT_EQ(r.floats[0], 22.0f) << shape_text(cs);
  }
  // big has values enough but one rank too many, so it broadcasts and enlarges the output; wrong
  // does not broadcast at all. The two give different messages.
  const Tensor big = test::iota({1, 2, 4}), wrong = test::iota({3});
  EXPECT_EQ(error_of(k, {&a, &b, &big}), "Gemm with a bias larger than its output");
  EXPECT_EQ(error_of(k, {&a, &b, &wrong}), "[2, 4] and [3] do not broadcast");
  const Tensor v = test::iota({3});
  EXPECT_EQ(error_of(k, {&v, &b}), "Gemm of something other than matrices");
  EXPECT_EQ(error_of(k, {&a, &bt}), "Gemm with mismatched sizes");
}

// A Gemm on packed weights, with an element-wise function joined to it, gives what the
// plain Gemm and then the function give, to the bit: per-panel scaling, bias and function
// (deferred while the next panel streams) change when things happen, not what.
TEST(NnOps, GemmOnPackedWeightsWithAJoinedFunctionEqualsGemmThenFunction) {
  struct Case {
    uint64_t m, k, n;
    Shape bias;  // empty: no bias
    float alpha, beta;
  };
  // Biases of shape [n], [1, n] and single values can be added panel by panel. The shapes [2, 64]
  // and [2, 1] cannot, so those cases cover the packed product followed by the general bias step.
  // The empty shape leaves the bias out.
  const Case cases[] = {
      {1, 1024, 322, {322}, 1.0f, 1.0f}, {3, 37, 70, {1, 70}, 0.5f, 2.0f}, {1, 9, 37, {1}, 1.0f, -1.0f},
      {2, 5, 128, {}, 1.5f, 1.0f},       {1, 7, 200, {1, 1}, 1.0f, 0.25f}, {2, 6, 64, {2, 64}, 1.0f, 1.0f},
      {2, 6, 90, {2, 1}, 1.0f, 1.0f},
  };
  const UnaryOp functions[] = {UnaryOp::Identity, UnaryOp::Relu, UnaryOp::Sigmoid,
                               UnaryOp::Tanh,     UnaryOp::Sqrt, UnaryOp::Log};
  uint32_t seed = 40;
  for (const Case &c : cases) {
    Tensor a = random_tensor({c.m, c.k}, ++seed);
    // As after a Relu: every third input zero, for the weights kept by rows to skip.
    for (size_t i = 0; i < a.floats.size(); i += 3) a.floats[i] = 0.0f;
    const Tensor b = random_tensor({c.k, c.n}, ++seed);
    // Drawn even when the case has no bias; it is then simply not added to the inputs.
    const Tensor bias = random_tensor(c.bias.empty() ? Shape{1} : c.bias, ++seed);
    std::vector<const Tensor *> in{&a, &b};
    if (!c.bias.empty()) in.push_back(&bias);
    OpKind plain = op(OpCode::Gemm);
    plain.alpha = c.alpha;
    plain.beta = c.beta;
    // No packed weights here, so this is the plain path that the packed results are measured
    // against.
    const Tensor product = one(plain, in);
    // Panels, rows, and both (rows chosen when a third of the inputs are zero, as here).
    for (const int layout : {0, 1, 2}) {
      const bool by_rows = layout != 0;
      // A fresh copy for each layout, so no joined function is left over when the product alone is
      // compared first.
      OpKind joined = plain;
      auto weights = std::make_shared<PackedWeights>();
      weights->inputs.push_back(layout == 1 ? PackedMatrix::by_rows(b.floats, c.k, c.n)
                                            : PackedMatrix(b.floats, c.k, c.n));
      if (layout == 2) weights->by_rows.push_back(PackedMatrix::by_rows(b.floats, c.k, c.n));
      joined.packed = std::move(weights);
      EXPECT_EQ(one(joined, in).floats, product.floats)
          << c.m << "x" << c.k << "x" << c.n << (by_rows ? " by rows" : "");
      for (const UnaryOp f : functions) {
        OpKind unary = op(OpCode::Unary);
        unary.unary = f;
        const Tensor want = one(unary, {&product});
        joined.then = f;
        const Tensor got = one(joined, in);
        ASSERT_EQ(got.shape, want.shape);
        for (size_t i = 0; i < want.floats.size(); ++i) {
          // Compared as bits because Sqrt and Log of negative sums give NaN, which never equals
          // itself, and because == would not tell -0 from +0.
          ASSERT_EQ(std::bit_cast<uint32_t>(got.floats[i]), std::bit_cast<uint32_t>(want.floats[i]))
              << "function " << static_cast<int>(f) << ", " << c.m << "x" << c.k << "x" << c.n << ", value " << i
              << (by_rows ? " by rows" : "");
        }
      }
    }
  }
}

TEST(NnOps, MatMulBatches) {
  struct Row {
    Shape a, b, out;
  };
  // A stack against a single matrix, two stacks that broadcast ([2, 1] with [4] gives [2, 4]), and
  // two plain matrices.
  const Row rows[] = {
      {{5, 2, 3}, {3, 4}, {5, 2, 4}}, {{2, 1, 2, 3}, {4, 3, 6}, {2, 4, 2, 6}}, {{2, 3}, {3, 1}, {2, 1}}};
  for (const Row &row : rows) {
    const Tensor a = random_tensor(row.a, 1), b = random_tensor(row.b, 2);
    const Tensor y = one(op(OpCode::MatMul), {&a, &b});
    ASSERT_EQ(y.shape, row.out);
    // Spot-check the last matrix against a direct product of its broadcast pair.
    const uint64_t m = row.a[row.a.size() - 2], k = row.a.back(), n = row.b.back();
    const uint64_t pairs = shape_count(row.out) / (m * n);
    // The last output pairs the last matrix of each input, which the remainder finds: in the
    // second case there are 8 pairs, so a uses 7 % 2 = 1 and b uses 7 % 4 = 3.
    const uint64_t ia = (pairs - 1) % (shape_count(row.a) / (m * k));
    const uint64_t ib = (pairs - 1) % (shape_count(row.b) / (k * n));
    for (uint64_t i = 0; i < m; ++i)
      for (uint64_t j = 0; j < n; ++j) {
        float acc = 0.0f;
        for (uint64_t p = 0; p < k; ++p) acc += a.floats[ia * m * k + i * k + p] * b.floats[ib * k * n + p * n + j];
        EXPECT_NEAR(y.floats[(pairs - 1) * m * n + i * n + j], acc, 1e-5f);
      }
  }
  const Tensor a = test::iota({2, 3}), b = test::iota({4, 5}), v = test::iota({3});
  EXPECT_EQ(error_of(op(OpCode::MatMul), {&a, &v}), "MatMul of a vector");
  EXPECT_EQ(error_of(op(OpCode::MatMul), {&a, &b}), "MatMul of [2, 3] and [4, 5]");
  // The inner sizes agree here, 4 and 4 being replaced by 4 against 4 rows is not the point: the
  // stack shapes [5, 2] and [3] are what the message names.
  const Tensor a5 = test::iota({5, 2, 3, 4}), b3 = test::iota({3, 4, 6});
  EXPECT_EQ(error_of(op(OpCode::MatMul), {&a5, &b3}), "[5, 2] and [3] do not broadcast");
}

}  // namespace
}  // namespace tuvo::mufflet
