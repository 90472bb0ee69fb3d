#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <random>

#include "engine/failure.h"
#include "engine/kernels.h"

namespace tuvo::mufflet {
namespace {

std::vector<float> random_values(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> d(-1.0f, 1.0f);
  std::vector<float> v(n);
  for (float &x : v) x = d(rng);
  return v;
}

// The plain triple loop in the required order: products added in increasing k.
std::vector<float> reference(const std::vector<float> &a, const std::vector<float> &b, uint64_t m, uint64_t k,
                             uint64_t n, std::vector<float> c, bool fused) {
  for (uint64_t i = 0; i < m; ++i)
    for (uint64_t p = 0; p < k; ++p)
      for (uint64_t j = 0; j < n; ++j) {
        float &dst = c[i * n + j];
        dst = fused ? std::fma(a[i * k + p], b[p * n + j], dst) : a[i * k + p] * b[p * n + j] + dst;
      }
  return c;
}

TEST(Kernels, MatmulMatchesTheReferenceOnEveryColumnPath) {
  struct Case {
    uint64_t m, k, n;
  };
  // N = 37: blocks of 32, 4 and 1 (fused); 8 and 1 (portable). The others reach each path alone.
  const Case cases[] = {{1, 5, 37}, {3, 7, 37}, {2, 3, 8}, {2, 3, 3}, {1, 644, 96}, {4, 1, 33}, {2, 0, 5}, {0, 3, 4}};
  for (const Case &c : cases) {
    const auto a = random_values(c.m * c.k, 1);
    const auto b = random_values(c.k * c.n, 2);
    const auto bias = random_values(c.m * c.n, 3);
    std::vector<float> portable = bias;
    matmul_accumulate_portable(a, b, c.m, c.k, c.n, portable);
    EXPECT_EQ(portable, reference(a, b, c.m, c.k, c.n, bias, false)) << c.m << "x" << c.k << "x" << c.n;
    if (!processor_has_fma()) continue;
    std::vector<float> fused = bias;
    matmul_accumulate_fma(a, b, c.m, c.k, c.n, fused);
    EXPECT_EQ(fused, reference(a, b, c.m, c.k, c.n, bias, true)) << c.m << "x" << c.k << "x" << c.n;
  }
}

// Packed weights must give exactly what the unpacked product gives on the same processor:
// the portable kernel the portable sums, every fused kernel the fused ones.
TEST(Kernels, PackedProductsEqualTheUnpackedOnes) {
  struct Case {
    uint64_t m, k, n;
  };
  // Panels of 64 and of 128: one partial panel, one full, full plus partial, none; K = 0
  // and M = 0. Columns past full panels joining the last one: 2 (the model's last layer,
  // 322), 8, 48, and 49 and 56, which get a panel of their own.
  const Case cases[] = {{1, 5, 37}, {1, 9, 64}, {3, 7, 101},    {1, 9, 128}, {2, 5, 165}, {1, 644, 768}, {2, 0, 70},
                        {0, 3, 4},  {1, 3, 0},  {1, 1024, 322}, {2, 9, 72},  {1, 9, 112}, {1, 9, 113},   {2, 17, 248}};
  for (const ProductIsa isa : {ProductIsa::Portable, ProductIsa::Avx2Fma, ProductIsa::Avx512}) {
    if (!processor_runs(isa)) continue;
    for (const Case &c : cases) {
      const auto a = random_values(c.m * c.k, 4);
      const auto b = random_values(c.k * c.n, 5);
      const auto bias = random_values(c.m * c.n, 6);
      std::vector<float> want = bias;
      if (isa == ProductIsa::Portable) {
        matmul_accumulate_portable(a, b, c.m, c.k, c.n, want);
      } else {
        matmul_accumulate_fma(a, b, c.m, c.k, c.n, want);
      }
      const PackedMatrix packed(b, c.k, c.n, isa);
      std::vector<float> got = bias;
      packed.multiply_accumulate(a, c.m, got);
      EXPECT_EQ(got, want) << "kernel " << static_cast<int>(isa) << ", " << c.m << "x" << c.k << "x" << c.n;
    }
  }
  // The kernel chosen for this processor agrees with the unpacked product it replaces.
  const auto a = random_values(300, 7);
  const auto b = random_values(300 * 90, 8);
  std::vector<float> want(90, 0.5f);
  std::vector<float> got = want;
  matmul_accumulate(a, b, 1, 300, 90, want);
  PackedMatrix(b, 300, 90).multiply_accumulate(a, 1, got);
  EXPECT_EQ(got, want);
  EXPECT_THROW(PackedMatrix(b, 300, 91), std::out_of_range);
  EXPECT_THROW(PackedMatrix(b, 300, 90).multiply_accumulate(a, 2, got), std::out_of_range);
}

// Weights kept by rows skip the rows of zero inputs and still give the unpacked product
// to the bit: with no, some and all inputs zero, a sum that is -0 until a skipped row
// (adding +0 makes it +0), and a zero input against an infinite weight (NaN).
TEST(Kernels, RowsSkippingZeroInputsEqualTheUnpackedProduct) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char *what;
    uint64_t k, n;
    std::vector<float> a, b, c;
  };
  std::vector<Case> cases = {
      {"-0 then a skipped row", 2, 2, {-1e-30f, 0.0f}, {1e-30f, 1.0f, 1.0f, 1.0f}, {0.0f, 0.0f}},
      {"zero against infinity", 2, 3, {0.0f, 2.0f}, {inf, 1.0f, -inf, 1.0f, 1.0f, 1.0f}, {0.0f, 0.5f, -0.0f}},
      {"zero start kept", 1, 2, {0.0f}, {1.0f, -1.0f}, {-0.0f, 0.0f}},
  };
  for (const double zeros : {0.0, 0.5, 1.0}) {
    Case c{"random", 300, 70, random_values(300, 9), random_values(300 * 70, 10), random_values(70, 11)};
    std::mt19937 rng(12);
    std::uniform_real_distribution<double> d(0.0, 1.0);
    for (float &v : c.a) {
      if (d(rng) < zeros) v = d(rng) < 0.5 ? 0.0f : -0.0f;
    }
    cases.push_back(std::move(c));
  }
  for (const ProductIsa isa : {ProductIsa::Portable, ProductIsa::Avx2Fma, ProductIsa::Avx512}) {
    if (!processor_runs(isa)) continue;
    for (const Case &c : cases) {
      std::vector<float> want = c.c;
      if (isa == ProductIsa::Portable) {
        matmul_accumulate_portable(c.a, c.b, 1, c.k, c.n, want);
      } else {
        matmul_accumulate_fma(c.a, c.b, 1, c.k, c.n, want);
      }
      const PackedMatrix rows = PackedMatrix::by_rows(c.b, c.k, c.n, isa);
      EXPECT_TRUE(rows.skips_zero_rows());
      std::vector<float> got = c.c;
      rows.multiply_accumulate(c.a, 1, got);
      for (size_t j = 0; j < want.size(); ++j) {
        EXPECT_EQ(std::bit_cast<uint32_t>(got[j]), std::bit_cast<uint32_t>(want[j]))
            << c.what << ", kernel " << static_cast<int>(isa) << ", column " << j;
      }
    }
  }
}

TEST(Kernels, MatmulKeepsSinglePrecisionRunningSums) {
  // 2^24 + 1 + 1 in float32 stays 2^24 after each add; a double accumulator gives 2^24 + 2.
  const std::vector<float> a{16777216.0f, 1.0f, 1.0f};
  const std::vector<float> b{1.0f, 1.0f, 1.0f};
  std::vector<float> c{0.0f};
  matmul_accumulate(a, b, 1, 3, 1, c);
  EXPECT_EQ(c[0], 16777216.0f);
  EXPECT_THROW(matmul_accumulate(a, b, 1, 4, 1, c), std::out_of_range);
}

TEST(Kernels, StridesGatherPermuteSplit) {
  EXPECT_EQ(row_major_strides({2, 3, 4}), (std::vector<int64_t>{12, 4, 1}));
  EXPECT_EQ(row_major_strides({5}), (std::vector<int64_t>{1}));
  EXPECT_TRUE(row_major_strides({}).empty());

  const std::vector<float> data{0, 1, 2, 3, 4, 5};
  EXPECT_EQ(gather_strided(data, 0, {3}, std::vector<int64_t>{2}), (std::vector<float>{0, 2, 4}));
  EXPECT_EQ(gather_strided(data, 4, {}, std::vector<int64_t>{}), (std::vector<float>{4}));
  EXPECT_EQ(gather_strided(data, 5, {2, 3}, std::vector<int64_t>{-3, -1}), (std::vector<float>{5, 4, 3, 2, 1, 0}));
  EXPECT_EQ(gather_strided(data, 1, {2, 2}, std::vector<int64_t>{0, 1}), (std::vector<float>{1, 2, 1, 2}));
  EXPECT_THROW((void)gather_strided(data, 0, {4}, std::vector<int64_t>{2}), std::out_of_range);
  EXPECT_THROW((void)gather_strided(data, 0, {2}, std::vector<int64_t>{-1}), std::out_of_range);

  const Tensor m = Tensor::of_floats({2, 3}, data);
  const Tensor t = swap_last_axes(m);
  EXPECT_EQ(t.shape, (Shape{3, 2}));
  EXPECT_EQ(t.floats, (std::vector<float>{0, 3, 1, 4, 2, 5}));
  const Tensor w = Tensor::of_floats({2, 3, 1}, data);
  EXPECT_EQ(swap_last_axes(w).shape, (Shape{2, 1, 3}));
  EXPECT_EQ(swap_last_axes(w).floats, data);
  EXPECT_THROW((void)swap_last_axes(Tensor::of_floats({3}, {1, 2, 3})), EngineFailure);

  const Tensor wide = Tensor::of_floats({2, 6}, {0, 1, 2, 3, 4, 5, 10, 11, 12, 13, 14, 15});
  uint64_t start = 0;
  const std::vector<uint64_t> sizes{2, 0, 4};
  const std::vector<Tensor> parts = split_along_axis(wide, 1, sizes, start);
  EXPECT_EQ(start, 6u);
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0].shape, (Shape{2, 2}));
  EXPECT_EQ(parts[0].floats, (std::vector<float>{0, 1, 10, 11}));
  EXPECT_EQ(parts[1].shape, (Shape{2, 0}));
  EXPECT_TRUE(parts[1].floats.empty());
  EXPECT_EQ(parts[2].floats, (std::vector<float>{2, 3, 4, 5, 12, 13, 14, 15}));
}

}  // namespace
}  // namespace tuvo::mufflet
