/*
 * Runs the shape operators on small tensors and compares shapes, values and failure messages. Most
 * inputs come from iota, which counts up in row-major order, so an expected value usually names
 * the input position it was read from. The helper one returns a single output, and error_of
 * returns the failure text, which is compared in full: rewording a message in the operators breaks
 * these tests. The last test covers shapes that hold no values but have a huge dimension.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/ops_test_support.h"

namespace tuvo::mufflet {
namespace {

using test::error_of;
using test::ints;
using test::iota;
using test::one;
using test::op;

// The extreme bounds and steps reach the clamps and the step negation in slice, where careless
// arithmetic would overflow.
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

TEST(ShapeOps, Reshape) {
  const Tensor x = iota({2, 3, 4});
  OpKind k = op(OpCode::Reshape);
  // A null error means success, and only then is shape compared.
  struct Row {
    std::vector<int64_t> target;
    bool allowzero;
    Shape shape;
    const char *error;
  };
  const Row rows[] = {
      {{0, -1}, false, {2, 12}, nullptr},
      {{-1}, false, {24}, nullptr},
      {{0, 0, -1, -1}, false, {}, "Reshape to a malformed shape"},
      {{2, -2}, false, {}, "Reshape to a malformed shape"},
      {{2, 3, 0, 0}, false, {}, "Reshape copies a missing dimension"},
      {{5, -1}, false, {}, "Reshape cannot infer a dimension"},
      {{4, 5}, false, {}, "Reshape of [2, 3, 4] to [4, 5]"},
      {{0, -1}, true, {}, "Reshape cannot infer a dimension"},
      // Products that would wrap to 24 are refused, never wrapped.
      {{int64_t{1} << 62, 8, 3}, false, {}, "Reshape of [2, 3, 4] to [4611686018427387904, 8, 3]"},
      {{int64_t{1} << 62, 4, -1}, false, {}, "Reshape cannot infer a dimension"},
  };
  for (const Row &row : rows) {
    k.allowzero = row.allowzero;
    const Tensor t = ints({row.target.size()}, row.target);
    if (row.error != nullptr) {
      EXPECT_EQ(error_of(k, {&x, &t}), row.error);
    } else {
      const Tensor y = one(k, {&x, &t});
      EXPECT_EQ(y.shape, row.shape);
      EXPECT_EQ(y.floats, x.floats);
    }
  }
  k.allowzero = false;
  // Here the copied dimension is 2 and the inferred one is 0 / 2 = 0. An empty tensor can be
  // inferred as long as the known product is not 0.
  const Tensor empty = iota({2, 0});
  const Tensor t = ints({2}, {0, -1});
  EXPECT_EQ(one(k, {&empty, &t}).shape, (Shape{2, 0}));
}

TEST(ShapeOps, Transpose) {
  const Tensor x = iota({2, 3, 4});
  OpKind k = op(OpCode::Transpose);
  const Tensor y = one(k, {&x});
  EXPECT_EQ(y.shape, (Shape{4, 3, 2}));
  // Output position [0, 0, 1] reads input [1, 0, 0], which lies 3 * 4 = 12 values in.
  EXPECT_EQ(y.floats[1], 12.0f);
  k.perm = std::vector<int64_t>{0, 2, 1};
  const Tensor z = one(k, {&x});
  EXPECT_EQ(z.shape, (Shape{2, 4, 3}));
  EXPECT_EQ(z.floats[1], 4.0f);
  // A duplicate, a short list and a negative axis; the last shows that perm entries are not
  // counted from the end.
  for (const std::vector<int64_t> &bad : {std::vector<int64_t>{0, 2, 2}, {0, 1}, {-1, 0, 1}}) {
    k.perm = bad;
    EXPECT_EQ(error_of(k, {&x}), "Transpose with a malformed perm");
  }
}

TEST(ShapeOps, Slice) {
  const Tensor x = iota({5});
  struct Row {
    int64_t start, end, step;
    std::vector<float> values;
  };
  // The kMax and kMin steps take one value each: the length is 3 / kMax + 1 = 1 for the first and
  // 4 / 2^63 + 1 = 1 for the second. The row 3:1:1 runs the wrong way and is empty.
  const Row rows[] = {
      {4, -6, -1, {4, 3, 2, 1, 0}},      {0, 10, 2, {0, 2, 4}}, {3, 1, 1, {}},         {kMin, kMax, 1, {0, 1, 2, 3, 4}},
      {kMax, kMin, -1, {4, 3, 2, 1, 0}}, {1, kMax, kMax, {1}},  {-1, kMin, kMin, {4}}, {-2, 5, 1, {3, 4}},
  };
  for (const Row &row : rows) {
    const Tensor s = ints({1}, {row.start}), e = ints({1}, {row.end}), a = ints({1}, {0}), st = ints({1}, {row.step});
    const Tensor y = one(op(OpCode::Slice), {&x, &s, &e, &a, &st});
    EXPECT_EQ(y.floats, row.values) << row.start << ":" << row.end << ":" << row.step;
  }
  const Tensor m = iota({3, 4});
  // On the second axis -1 becomes 3, and stepping by -2 towards the exclusive end 0 takes columns
  // 3 and 1. Rows 1 and 2 then give 7, 5 and 11, 9.
  const Tensor s = ints({2}, {1, -1}), e = ints({2}, {3, 0}), st = ints({2}, {1, -2});
  const Tensor y = one(op(OpCode::Slice), {&m, &s, &e, nullptr, &st});
  EXPECT_EQ(y.shape, (Shape{2, 2}));
  EXPECT_EQ(y.floats, (std::vector<float>{7, 5, 11, 9}));

  const Tensor one_start = ints({1}, {0}), two = ints({2}, {0, 1}), zero_step = ints({1}, {0});
  // In rank 2 the axes 1 and -1 are the same, so the duplicate shows only after normalizing.
  const Tensor axes_bad = ints({1}, {2}), axes_twice = ints({2}, {1, -1}), three = ints({3}, {0, 0, 0});
  EXPECT_EQ(error_of(op(OpCode::Slice), {&m, &one_start, &one_start, nullptr, &zero_step}), "Slice with a zero step");
  EXPECT_EQ(error_of(op(OpCode::Slice), {&m, &one_start, &two}), "Slice with lists of different lengths");
  EXPECT_EQ(error_of(op(OpCode::Slice), {&m, &one_start, &one_start, &axes_bad}), "axis 2 for rank 2");
  EXPECT_EQ(error_of(op(OpCode::Slice), {&m, &two, &two, &axes_twice}), "Slice of one axis twice");
  // Without an axes input, three entries stand for axes 0, 1 and 2, and the last does not exist.
  EXPECT_EQ(error_of(op(OpCode::Slice), {&m, &three, &three}), "axis 2 for rank 2");
  // Empty lists name no axis, so the tensor comes back whole.
  const Tensor no_list = ints({0}, {});
  EXPECT_EQ(one(op(OpCode::Slice), {&m, &no_list, &no_list}).floats, m.floats);
}

TEST(ShapeOps, SplitSqueezeUnsqueeze) {
  const Tensor x = iota({2, 7});
  OpKind split = op(OpCode::Split);
  split.axis = 1;
  split.parts = 2;
  EXPECT_EQ(error_of(split, {&x}), "Split into uneven parts");
  const Tensor sizes = ints({2}, {3, 4});
  auto r = test::run(split, {&x, &sizes});
  ASSERT_TRUE(std::holds_alternative<Outputs>(r));
  EXPECT_EQ(std::get<Outputs>(r)[0].shape, (Shape{2, 3}));
  // The second part holds columns 3 to 6 of both rows.
  EXPECT_EQ(std::get<Outputs>(r)[1].floats, (std::vector<float>{3, 4, 5, 6, 10, 11, 12, 13}));
  // In turn: a wrong sum, a right sum with a negative size, and a right sum with too many sizes.
  for (const Tensor &bad : {ints({2}, {3, 3}), ints({2}, {-1, 8}), ints({3}, {3, 3, 1})})
    EXPECT_EQ(error_of(split, {&x, &bad}), "Split sizes that do not add up");
  split.parts = 0;
  EXPECT_EQ(error_of(split, {&x}), "Split into uneven parts");
  const Tensor scalar = iota({});
  split.axis = 0;
  EXPECT_EQ(error_of(split, {&scalar}), "Split of a single value");

  const Tensor s = iota({1, 3, 1});
  EXPECT_EQ(one(op(OpCode::Squeeze), {&s}).shape, Shape{3});
  // The empty list must keep the shape, unlike the missing input above, which drops every 1.
  const Tensor last = ints({1}, {-1}), middle = ints({1}, {1}), none = ints({0}, {});
  EXPECT_EQ(one(op(OpCode::Squeeze), {&s, &last}).shape, (Shape{1, 3}));
  EXPECT_EQ(error_of(op(OpCode::Squeeze), {&s, &middle}), "Squeeze of a dimension that is not 1");
  EXPECT_EQ(one(op(OpCode::Squeeze), {&s, &none}).shape, (Shape{1, 3, 1}));
  const Tensor zero_axis = ints({1}, {0});
  EXPECT_EQ(error_of(op(OpCode::Squeeze), {&scalar, &zero_axis}), "Squeeze of a dimension that is not 1");

  const Tensor u = iota({3, 4});
  // With one new axis the output rank is 3, so 4 is out of range. The repeated axis is accepted,
  // and the place left over becomes a trailing 1.
  const Tensor ends = ints({2}, {0, -1}), four = ints({1}, {4}), twice = ints({2}, {1, 1});
  EXPECT_EQ(one(op(OpCode::Unsqueeze), {&u, &ends}).shape, (Shape{1, 3, 4, 1}));
  EXPECT_EQ(error_of(op(OpCode::Unsqueeze), {&u, &four}), "axis 4 for rank 3");
  EXPECT_EQ(one(op(OpCode::Unsqueeze), {&u, &twice}).shape, (Shape{3, 1, 4, 1}));
}

TEST(ShapeOps, ConcatFlattenGather) {
  const Tensor a = iota({2, 3}), b = iota({2, 5}, 100), c = iota({3, 3});
  OpKind concat = op(OpCode::Concat);
  concat.axis = -1;
  const Tensor y = one(concat, {&a, &b});
  EXPECT_EQ(y.shape, (Shape{2, 8}));
  // Each row takes 3 values from a, then 5 from b, whose values start at 100.
  EXPECT_EQ(y.floats, (std::vector<float>{0, 1, 2, 100, 101, 102, 103, 104, 3, 4, 5, 105, 106, 107, 108, 109}));
  concat.axis = 1;
  EXPECT_EQ(error_of(concat, {&a, &c}), "Concat of [2, 3] and [3, 3]");
  // The message must show the axis as given, without an overflow from adding the rank.
  concat.axis = std::numeric_limits<int64_t>::min();
  EXPECT_EQ(error_of(concat, {&a}), "axis -9223372036854775808 for rank 2");

  const Tensor x = iota({2, 3, 4});
  OpKind flatten = op(OpCode::Flatten);
  // Axis 3 equals the rank and is allowed; -1 means axis 2, which splits the shape into 2 * 3 = 6
  // and 4.
  for (const auto &[axis, shape] : std::vector<std::pair<int64_t, Shape>>{{3, {24, 1}}, {0, {1, 24}}, {-1, {6, 4}}}) {
    flatten.axis = axis;
    EXPECT_EQ(one(flatten, {&x}).shape, shape) << axis;
  }
  // The first values outside the range on either side: 4 is above the rank, and -4 + 3 is below 0.
  for (const int64_t axis : {4, -4}) {
    flatten.axis = axis;
    EXPECT_EQ(error_of(flatten, {&x}), "Flatten with a malformed axis");
  }
  // A single value has no dimensions to multiply, so both products are 1.
  flatten.axis = 0;
  const Tensor scalar = iota({});
  EXPECT_EQ(one(flatten, {&scalar}).shape, (Shape{1, 1}));

  const Tensor g = iota({3, 2});
  OpKind gather = op(OpCode::Gather);
  const Tensor idx = ints({1, 2}, {0, -1});
  const Tensor gy = one(gather, {&g, &idx});
  EXPECT_EQ(gy.shape, (Shape{1, 2, 2}));
  EXPECT_EQ(gy.floats, (std::vector<float>{0, 1, 4, 5}));
  gather.axis = 1;
  // An index of rank 0 selects column 1 from each row.
  const Tensor col = ints({}, {1});
  EXPECT_EQ(one(gather, {&g, &col}).floats, (std::vector<float>{1, 3, 5}));
  gather.axis = 0;
  // For 3 rows, 3 is one past the end and -4 becomes -1.
  for (const int64_t bad : {3, -4}) {
    const Tensor i = ints({1}, {bad});
    EXPECT_EQ(error_of(gather, {&g, &i}), "Gather index out of range");
  }
  const Tensor fidx = iota({1});
  EXPECT_EQ(error_of(gather, {&g, &fidx}), "Gather with float indices");
}

TEST(ShapeOps, ReduceSum) {
  const Tensor x = iota({2, 3});
  OpKind k = op(OpCode::ReduceSum);
  // Axis 0 named twice is still summed once: 0 + 3, 1 + 4 and 2 + 5.
  const Tensor axis1 = ints({1}, {1}), empty = ints({0}, {}), twice = ints({2}, {0, 0});
  const Tensor y = one(k, {&x, &axis1});
  EXPECT_EQ(y.shape, (Shape{2, 1}));
  EXPECT_EQ(y.floats, (std::vector<float>{3, 12}));
  EXPECT_EQ(one(k, {&x}).shape, (Shape{1, 1}));
  EXPECT_EQ(one(k, {&x}).floats, std::vector<float>{15});
  EXPECT_EQ(one(k, {&x, &twice}).floats, (std::vector<float>{3, 5, 7}));
  k.keepdims = false;
  EXPECT_EQ(one(k, {&x, &axis1}).shape, Shape{2});
  // With all axes reduced and none kept, the result has rank 0.
  EXPECT_EQ(one(k, {&x}).shape, Shape{});
  k.noop_with_empty_axes = true;
  EXPECT_EQ(one(k, {&x, &empty}).shape, (Shape{2, 3}));
  EXPECT_EQ(one(k, {&x, &empty}).floats, x.floats);
  // Sums run in input order in single precision: 2^24 + 1 + 1 stays 2^24.
  const Tensor big = test::floats({3}, {16777216.0f, 1.0f, 1.0f});
  // With the flag still set, the missing axes input would return the three values unsummed.
  k.noop_with_empty_axes = false;
  EXPECT_EQ(one(k, {&big}).floats, std::vector<float>{16777216.0f});
}

// A model can give shapes like [2^40, 0]: no values, but a huge count of outer indices.
// Nothing may walk that count or allocate by it.
TEST(ShapeOps, ZeroDimensionsDoNotWalkHugeOuterCounts) {
  const uint64_t huge = uint64_t{1} << 40;
  const Tensor x = test::floats({huge, 0}, {});
  OpKind concat = op(OpCode::Concat);
  concat.axis = 1;
  // The joined axis adds up to 0 + 0, so the result is empty and no outer index is visited.
  EXPECT_EQ(one(concat, {&x, &x}).shape, (Shape{huge, 0}));
  const Tensor g = test::floats({huge, 2, 0}, {});
  OpKind gather = op(OpCode::Gather);
  gather.axis = 1;
  const Tensor idx = ints({1}, {1}), bad = ints({1}, {2});
  EXPECT_EQ(one(gather, {&g, &idx}).shape, (Shape{huge, 1, 0}));
  // A bad index fails even though nothing would be copied, because the outer count is not zero.
  EXPECT_EQ(error_of(gather, {&g, &bad}), "Gather index out of range");
  const Tensor axis1 = ints({1}, {1});
  // The reduced axis becomes 1, so the output would need 2^40 sums although the input is empty.
  EXPECT_EQ(error_of(op(OpCode::ReduceSum), {&x, &axis1}), "a tensor too large for memory");
  const Tensor a = test::floats({huge, 0, 3}, {}), b = test::floats({3, 2}, {1, 2, 3, 4, 5, 6});
  EXPECT_EQ(error_of(op(OpCode::MatMul), {&a, &b}), "a tensor too large for memory");
}

}  // namespace
}  // namespace tuvo::mufflet
