/*
 * Checks operator inputs and hands each compiled operator to its implementation in ops. run_node
 * picks the implementation by operator code and lets an EngineFailure travel on, while
 * execute_node wraps the same call and returns the failure as a value. The input helpers test
 * presence before element type: a required input that is absent throws, an optional one gives
 * nullptr, and a wrong type throws in either case.
 */
#include "engine/executor.h"

#include <algorithm>

#include "engine/broadcast.h"
#include "engine/ops.h"

namespace tuvo::mufflet {

const Tensor &required_input(Inputs inputs, uint64_t i) {
  if (i >= inputs.size() || inputs[i] == nullptr) fail(fill("input {} is missing", i));
  return *inputs[i];
}

const Tensor *optional_input(Inputs inputs, uint64_t i) {
  return i < inputs.size() ? inputs[i] : nullptr;
}

const std::vector<float> &expect_floats(const Tensor &t) {
  if (!t.is_float()) fail("int64 values where floats were expected");
  return t.floats;
}

const std::vector<int64_t> &expect_ints(const Tensor &t) {
  if (t.is_float()) fail("floats where int64 values were expected");
  return t.ints;
}

const Tensor &float_input(Inputs inputs, uint64_t i) {
  const Tensor &t = required_input(inputs, i);
  (void)expect_floats(t);
  return t;
}

const Tensor *optional_float_input(Inputs inputs, uint64_t i) {
  const Tensor *t = optional_input(inputs, i);
  if (t != nullptr) (void)expect_floats(*t);
  return t;
}

const Tensor *optional_int_input(Inputs inputs, uint64_t i) {
  const Tensor *t = optional_input(inputs, i);
  if (t != nullptr) (void)expect_ints(*t);
  return t;
}

uint64_t normalize_axis(int64_t axis, uint64_t rank) {
  const int64_t r = static_cast<int64_t>(rank);
  // With rank 3, -1 becomes 2, while -4 becomes -1 and is rejected. A scalar counts as having one
  // axis, so 0 passes for rank 0 but -1 does not. The message quotes the axis as it was given.
  const int64_t a = axis < 0 ? axis + r : axis;
  if (a < 0 || a >= std::max<int64_t>(r, 1)) fail(fill("axis {} for rank {}", axis, rank));
  return static_cast<uint64_t>(a);
}

// Keeps order and duplicates: {-1, 0, -1} with rank 2 gives {1, 0, 1}.
std::vector<uint64_t> normalize_axes(std::span<const int64_t> axes, uint64_t rank) {
  std::vector<uint64_t> out;
  out.reserve(axes.size());
  for (const int64_t a : axes) out.push_back(normalize_axis(a, rank));
  return out;
}

Outputs run_node(const OpKind &kind, Inputs in) {
  switch (kind.code) {
    case OpCode::Unary:
      return ops::unary(kind, in);
    case OpCode::Binary:
      return ops::binary(kind, in);
    case OpCode::Reshape:
      return ops::reshape(kind, in);
    case OpCode::Transpose:
      return ops::transpose(kind, in);
    case OpCode::Slice:
      return ops::slice(kind, in);
    case OpCode::Split:
      return ops::split(kind, in);
    case OpCode::Squeeze:
      return ops::squeeze(kind, in);
    case OpCode::Unsqueeze:
      return ops::unsqueeze(kind, in);
    case OpCode::Concat:
      return ops::concat(kind, in);
    case OpCode::Flatten:
      return ops::flatten(kind, in);
    case OpCode::Gather:
      return ops::gather(kind, in);
    case OpCode::ReduceSum:
      return ops::reduce_sum(kind, in);
    case OpCode::Conv:
      return ops::conv(kind, in);
    case OpCode::Gemm:
      return ops::gemm(kind, in);
    case OpCode::MatMul:
      return ops::matmul(kind, in);
    case OpCode::LayerNormalization:
      return ops::layer_normalization(kind, in);
    case OpCode::Gru:
      return ops::gru(kind, in);
  }
  // Reached only by a code that matches no case. fail does not return, so no result is needed
  // here.
  fail("an unknown operator");
}

Expected<Outputs> execute_node(const OpKind &kind, Inputs inputs) {
  // Only EngineFailure is caught; other exceptions, such as a failed allocation, still reach the
  // caller.
  return catch_failure([&] { return run_node(kind, inputs); });
}

namespace ops {

Outputs binary(const OpKind &k, Inputs in) {
  const Tensor &a = float_input(in, 0);
  const Tensor &b = float_input(in, 1);
  return single_output(elementwise_binary(a, b, k.binary));
}

}  // namespace ops

}  // namespace tuvo::mufflet
