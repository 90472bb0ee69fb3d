/*
 * Builds an operator and its input tensors, passes them to execute_node and unpacks the answer:
 * error_of for tests that expect a refusal, one for those that expect a single tensor.
 */
#pragma once
// Runs single operators in the ops tests.

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <variant>
#include <vector>

#include "engine/engine_test_support.h"

namespace tuvo::mufflet::test {

inline OpKind op(OpCode code) {
  OpKind k;
  k.code = code;
  return k;
}

// iota({2, 3}, 1) holds 1 to 6 in storage order, so a misplaced value is easy to spot.
inline Tensor iota(Shape shape, float start = 0.0f) {
  std::vector<float> v(shape_count(shape));
  std::iota(v.begin(), v.end(), start);
  return Tensor::of_floats(std::move(shape), std::move(v));
}

// The outputs, or the failure text as the only string.
inline std::variant<Outputs, std::string> run(const OpKind &k, const std::vector<const Tensor *> &in) {
  Expected<Outputs> r = execute_node(k, in);
  if (!r.ok()) return r.error();
  return std::move(r.value());
}

inline std::string error_of(const OpKind &k, const std::vector<const Tensor *> &in) {
  auto r = run(k, in);
  return std::holds_alternative<std::string>(r) ? std::get<std::string>(r) : std::string("(ran)");
}

// A failed run is recorded and gives an empty tensor, so the calling test carries on.
inline Tensor one(const OpKind &k, const std::vector<const Tensor *> &in) {
  auto r = run(k, in);
  if (std::holds_alternative<std::string>(r)) {
    ADD_FAILURE() << std::get<std::string>(r);
    return {};
  }
  auto &outs = std::get<Outputs>(r);
  EXPECT_EQ(outs.size(), 1u);
  return outs.empty() ? Tensor{} : std::move(outs[0]);
}

}  // namespace tuvo::mufflet::test
