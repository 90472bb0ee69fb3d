/*
 * Checks the value rules of tensors, the text helpers, and how failures turn into a status and a
 * message. Each test builds its own values and shares no state with the others, so they can run in
 * any order.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <limits>

#include "engine/clean_error.h"
#include "engine/failure.h"
#include "engine/tensor.h"

namespace tuvo::mufflet {
namespace {

TEST(Tensor, CountFollowsTheShapeAndCopiesOwnTheirLists) {
  // An empty shape is a product of no factors, which is 1, so rank 0 means one value.
  const Tensor scalar = Tensor::zeros({});
  EXPECT_EQ(scalar.count(), 1u);
  EXPECT_EQ(Tensor::zeros({2, 0, 3}).count(), 0u);

  Tensor original = Tensor::of_floats({2}, {1.0f, 2.0f});
  Tensor copy = original;
  copy.floats[0] = 9.0f;
  copy.shape[0] = 7;
  EXPECT_EQ(original.floats[0], 1.0f);
  EXPECT_EQ(original.shape[0], 2u);
}

TEST(Tensor, ShapeTextAndFill) {
  EXPECT_EQ(shape_text({1, 161, 2}), "[1, 161, 2]");
  EXPECT_EQ(shape_text({}), "[]");
  EXPECT_EQ(fill("{} has {} values for {}", "w", 1, 2), "w has 1 values for 2");
  EXPECT_EQ(fill("axis {} for rank {}", int64_t{-5}, uint64_t{4}), "axis -5 for rank 4");
}

TEST(Tensor, CheckedCountRefusesWrappingShapes) {
  uint64_t n = 0;
  EXPECT_TRUE(checked_count({2, 3, 4}, n));
  EXPECT_EQ(n, 24u);
  // [-1, -1] as unsigned sizes would wrap to a product of 1.
  const uint64_t minus_one = std::numeric_limits<uint64_t>::max();
  EXPECT_FALSE(checked_count({minus_one, minus_one}, n));
  // 2^32 times 2^32 is 2^64, which would wrap to 0 and pass for an empty tensor.
  EXPECT_FALSE(checked_count({uint64_t{1} << 32, uint64_t{1} << 32}, n));
  // The non-zero dimensions multiply to 2^40, which fits, and the zero then makes the count 0.
  EXPECT_TRUE(checked_count({uint64_t{1} << 40, 0}, n));
  EXPECT_EQ(n, 0u);
}

TEST(CleanError, KindsGiveStatusAndCallerText) {
  struct Row {
    CleanError error;
    int32_t status;
    const char *text;
  };
  // The cancelled and transform rows carry no prefix; the others name the part that failed.
  const Row rows[] = {
      {CleanError::cancelled(), 1, "cancelled"},
      {CleanError(ErrorKind::Model, "not an ONNX model"), 2, "model: not an ONNX model"},
      {error_from_io_input("failed to fill whole buffer"), 3, "input: failed to fill whole buffer"},
      {error_from_io_output("disk full"), 4, "output: disk full"},
      {error_from_fft("bad size"), 5, "bad size"},
  };
  for (const Row &row : rows) {
    EXPECT_EQ(row.error.status(), row.status);
    EXPECT_EQ(row.error.caller_text(), row.text);
  }
  EXPECT_EQ(io_text(ENOENT), "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace tuvo::mufflet
