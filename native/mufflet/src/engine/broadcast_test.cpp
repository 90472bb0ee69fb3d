/*
 * Checks broadcasting against a slow reference that works out both operand positions afresh for
 * each output element, over a grid of shapes and the five operators. Separate tests pin down
 * special float results, the failure text and the pairing of batch indices. The reference takes
 * its padding from pad_shape, the code under test, so it is independent in its index arithmetic
 * but not in how ranks are aligned.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "engine/broadcast.h"
#include "engine/engine_test_support.h"

namespace tuvo::mufflet {
namespace {

using test::floats;

Tensor counting(Shape shape, float start) {
  std::vector<float> v(shape_count(shape));
  for (size_t i = 0; i < v.size(); ++i) v[i] = start + static_cast<float>(i);
  return floats(std::move(shape), std::move(v));
}

// Naive reference: every output coordinate mapped back to each operand.
Tensor reference(const Tensor &l, const Tensor &r, BinaryOp op) {
  const uint64_t rank = std::max(l.rank(), r.rank());
  const Shape pl = pad_shape(l.shape, rank);
  const Shape pr = pad_shape(r.shape, rank);
  Shape out(rank);
  // Compatible shapes are assumed here; a mismatch would go unnoticed.
  for (uint64_t i = 0; i < rank; ++i) out[i] = pl[i] == 1 ? pr[i] : pl[i];
  std::vector<float> v(shape_count(out));
  for (uint64_t flat = 0; flat < v.size(); ++flat) {
    // Peels coordinates off flat from the last axis. For {2, 1} with {1, 3}, flat 4 has coordinate
    // 1 on both axes, giving li = 1 and ri = 1. With an empty output this loop never runs, so the
    // division by out[a] does not meet a zero.
    uint64_t rest = flat, li = 0, ri = 0, lstride = 1, rstride = 1;
    for (uint64_t a = rank; a-- > 0;) {
      const uint64_t coord = rest % out[a];
      rest /= out[a];
      li += (pl[a] == 1 ? 0 : coord) * lstride;
      ri += (pr[a] == 1 ? 0 : coord) * rstride;
      lstride *= pl[a];
      rstride *= pr[a];
    }
    const float x = l.floats[li], y = r.floats[ri];
    switch (op) {
      case BinaryOp::Add:
        v[flat] = x + y;
        break;
      case BinaryOp::Sub:
        v[flat] = x - y;
        break;
      case BinaryOp::Mul:
        v[flat] = x * y;
        break;
      case BinaryOp::Div:
        v[flat] = x / y;
        break;
      case BinaryOp::Pow:
        // Squares by multiplication as the tested code does, since the results are compared for
        // exact equality.
        v[flat] = y == 2.0f ? x * x : std::pow(x, y);
        break;
    }
  }
  return floats(out, v);
}

TEST(Broadcast, ShapeGridAgainstTheNaiveReference) {
  // Covers equal shapes, a single value on either side, rank 0, both operands stretched at once,
  // and axes of size 0.
  const std::pair<Shape, Shape> grid[] = {
      {{2, 3}, {2, 3}}, {{2, 3}, {3}},    {{2, 1}, {1, 3}},
      {{3}, {1, 1}},    {{1}, {1, 1}},    {{}, {2, 2}},
      {{}, {}},         {{2, 3, 4}, {4}}, {{2, 1, 4}, {3, 1}},
      {{4, 1}, {4}},    {{1, 5}, {3, 1}}, {{2, 3, 1}, {1, 1, 5}},
      {{0, 3}, {3}},    {{4, 0}, {1}},    {{1, 1, 3}, {2, 1, 1}},
  };
  for (const BinaryOp op : {BinaryOp::Add, BinaryOp::Sub, BinaryOp::Mul, BinaryOp::Div, BinaryOp::Pow}) {
    for (const auto &[ls, rs] : grid) {
      // Positive starts keep zero divisors and negative bases out, so no NaN arises, which would
      // never compare equal. The right values run 1.25, 2.25 and so on, so an exponent of exactly
      // 2 is left to ArithmeticEdges.
      const Tensor l = counting(ls, 0.5f);
      const Tensor r = counting(rs, 1.25f);
      const Tensor got = elementwise_binary(l, r, op);
      const Tensor want = reference(l, r, op);
      EXPECT_EQ(got.shape, want.shape) << shape_text(ls) << " " << shape_text(rs);
      EXPECT_EQ(got.floats, want.floats) << shape_text(ls) << " " << shape_text(rs);
      EXPECT_EQ(l.floats, counting(ls, 0.5f).floats) << "operands stay unchanged";
    }
  }
  // A single-valued right operand of higher rank takes the general path.
  EXPECT_EQ(elementwise_binary(counting({3}, 0), counting({1, 1}, 0), BinaryOp::Add).shape, (Shape{1, 3}));
}

TEST(Broadcast, ArithmeticEdges) {
  // 1 - 5 and 1 - 6 show that a single left value stays the left operand.
  EXPECT_EQ(elementwise_binary(floats({1}, {1}), floats({2}, {5, 6}), BinaryOp::Sub).floats,
            (std::vector<float>{-4, -5}));
  const Tensor q = elementwise_binary(floats({2}, {1, 0}), floats({}, {0}), BinaryOp::Div);
  EXPECT_EQ(q.floats[0], std::numeric_limits<float>::infinity());
  // 0 / 0 is NaN, which is unequal to itself and so needs isnan.
  EXPECT_TRUE(std::isnan(q.floats[1]));
  EXPECT_EQ(elementwise_binary(floats({}, {-3}), floats({}, {2}), BinaryOp::Pow).floats[0], 9.0f);
  // A negative base with a fractional exponent gives NaN, not the real cube root -2.
  EXPECT_TRUE(std::isnan(elementwise_binary(floats({}, {-8}), floats({}, {1.0f / 3}), BinaryOp::Pow).floats[0]));
  EXPECT_EQ(elementwise_binary(floats({3}, {1, -2, 3}), floats({}, {2}), BinaryOp::Pow).floats,
            (std::vector<float>{1, 4, 9}));
}

TEST(Broadcast, ShapesThatDoNotBroadcast) {
  // {0} with {2} fails because only size 1 stretches, not size 0.
  const std::pair<Shape, Shape> bad[] = {{{2, 3}, {4}}, {{0}, {2}}, {{2}, {3}}};
  for (const auto &[ls, rs] : bad) {
    try {
      (void)elementwise_binary(counting(ls, 0), counting(rs, 0), BinaryOp::Add);
      ADD_FAILURE() << shape_text(ls);
    } catch (const EngineFailure &f) {
      // The text shows the shapes as passed: {4} is not reported in its padded form {1, 4}.
      EXPECT_EQ(f.text(), shape_text(ls) + " and " + shape_text(rs) + " do not broadcast");
    }
  }
}

TEST(Broadcast, BatchPairs) {
  // Two rank 0 batches still hold one matrix each, hence one pair and an empty shape.
  const BatchPairs plain = broadcast_batch_pairs(counting({}, 0), counting({}, 0));
  EXPECT_TRUE(plain.shape.empty());
  EXPECT_EQ(plain.pairs, (std::vector<std::pair<uint64_t, uint64_t>>{{0, 0}}));
  const BatchPairs grid = broadcast_batch_pairs(counting({2, 1}, 0), counting({3}, 0));
  EXPECT_EQ(grid.shape, (Shape{2, 3}));
  EXPECT_EQ(grid.pairs, (std::vector<std::pair<uint64_t, uint64_t>>{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}}));
  const BatchPairs left = broadcast_batch_pairs(counting({2, 3}, 0), counting({}, 0));
  ASSERT_EQ(left.pairs.size(), 6u);
  // The lone right matrix, index 0, is reused for each of the six on the left.
  EXPECT_EQ(left.pairs[5], (std::pair<uint64_t, uint64_t>{5, 0}));
  EXPECT_THROW((void)broadcast_batch_pairs(counting({2}, 0), counting({3}, 0)), EngineFailure);
}

}  // namespace
}  // namespace tuvo::mufflet
