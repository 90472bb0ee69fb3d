/*
 * Pins down how operators reject bad inputs, how axes are normalized and that running an operator
 * has no side effects on its inputs. Failing runs go through run_error, which reduces a result to
 * one string so that a table of rows can be compared directly. The messages are compared in full,
 * so rewording one in the engine means changing it here too.
 */
#include <gtest/gtest.h>

#include "engine/engine_test_support.h"
#include "engine/executor.h"

namespace tuvo::mufflet {
namespace {

using test::floats;
using test::ints;

std::string run_error(const OpKind &k, std::vector<const Tensor *> in) {
  const Expected<Outputs> r = execute_node(k, in);
  return r.ok() ? std::string("(ran)") : r.error();
}

// All fields but the code keep their defaults; a test that needs others sets them afterwards.
OpKind kind(OpCode code) {
  OpKind k;
  k.code = code;
  return k;
}

TEST(Executor, InputAccessRows) {
  const Tensor x = floats({2}, {1, 2});
  const Tensor i64 = ints({2}, {1, 2});
  OpKind concat = kind(OpCode::Concat);
  concat.axis = 0;
  struct Row {
    const char *what;
    OpKind kind;
    std::vector<const Tensor *> inputs;
    const char *text;
  };
  // The rows fix the order of the checks as well as their texts. With {nullptr, &i64} the missing
  // input 0 must be reported before the wrong type of input 1.
  const Row rows[] = {
      {"empty list", kind(OpCode::Unary), {}, "input 0 is missing"},
      {"empty Concat", concat, {}, "Concat of nothing"},
      {"second input past the end", kind(OpCode::Binary), {&x}, "input 1 is missing"},
      {"second input absent", kind(OpCode::Binary), {&x, nullptr}, "input 1 is missing"},
      {"input 0 missing before anything else", kind(OpCode::Binary), {nullptr, &i64}, "input 0 is missing"},
      {"Identity of int64", kind(OpCode::Unary), {&i64}, "int64 values where floats were expected"},
      {"Reshape of int64 data", kind(OpCode::Reshape), {&i64, &i64}, "int64 values where floats were expected"},
      {"Reshape with a float shape", kind(OpCode::Reshape), {&x, &x}, "floats where int64 values were expected"},
      {"Slice with a float optional axes",
       kind(OpCode::Slice),
       {&x, &i64, &i64, &x},
       "floats where int64 values were expected"},
      {"Concat with an absent entry", concat, {&x, nullptr}, "Concat input missing"},
      {"Concat with int64", concat, {&x, &i64}, "int64 values where floats were expected"},
      {"Gemm with int64 B", kind(OpCode::Gemm), {&x, &i64}, "int64 values where floats were expected"},
      {"inputs it does not read are ignored", kind(OpCode::Unary), {&x, &i64, nullptr}, "(ran)"},
  };
  for (const Row &row : rows) EXPECT_EQ(run_error(row.kind, row.inputs), row.text) << row.what;
}

TEST(Executor, NormalizeAxis) {
  EXPECT_EQ(normalize_axis(-1, 3), 2u);
  EXPECT_EQ(normalize_axis(0, 0), 0u);
  // One past the last axis, one before the first (-4 + 3 = -1), and -1 for a scalar, which has no
  // last axis to count back from.
  const std::pair<int64_t, uint64_t> bad[] = {{3, 3}, {-4, 3}, {-1, 0}};
  for (const auto &[axis, rank] : bad) {
    try {
      (void)normalize_axis(axis, rank);
      // Reached only when normalize_axis accepted the axis.
      ADD_FAILURE() << axis;
    } catch (const EngineFailure &f) {
      EXPECT_EQ(f.text(), fill("axis {} for rank {}", axis, rank));
    }
  }
  const std::vector<int64_t> axes{-1, 0, -1};
  EXPECT_EQ(normalize_axes(axes, 2), (std::vector<uint64_t>{1, 0, 1}));
}

TEST(Executor, RepeatedCallsGiveEqualOutputsAndLeaveInputsAlone) {
  const Tensor x = floats({2, 2}, {1, -2, 3, -4});
  const Tensor y = floats({2}, {10, 20});
  OpKind add = kind(OpCode::Binary);
  const std::vector<const Tensor *> in{&x, &y};
  const Expected<Outputs> first = execute_node(add, in);
  const Expected<Outputs> second = execute_node(add, in);
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_EQ(first.value()[0].floats, second.value()[0].floats);
  // y is repeated for each row of x: 1 + 10, -2 + 20, then 3 + 10, -4 + 20.
  EXPECT_EQ(first.value()[0].floats, (std::vector<float>{11, 18, 13, 16}));
  EXPECT_EQ(x.floats, (std::vector<float>{1, -2, 3, -4}));
  // Different addresses show that the output has its own buffer and does not share that of x.
  EXPECT_NE(first.value()[0].floats.data(), x.floats.data());
}

}  // namespace
}  // namespace tuvo::mufflet
