#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "engine/tensor.h"

namespace tuvo::mufflet {

// The executor dispatches on this number; the order is fixed.
enum class OpCode : uint8_t {
  Unary = 0,
  Binary = 1,
  Reshape = 2,
  Transpose = 3,
  Slice = 4,
  Split = 5,
  Squeeze = 6,
  Unsqueeze = 7,
  Concat = 8,
  Flatten = 9,
  Gather = 10,
  ReduceSum = 11,
  Conv = 12,
  Gemm = 13,
  MatMul = 14,
  LayerNormalization = 15,
  Gru = 16,
};

struct PackedWeights;

enum class UnaryOp : uint8_t { Identity = 0, Relu = 1, Sigmoid = 2, Tanh = 3, Sqrt = 4, Log = 5 };
enum class BinaryOp : uint8_t { Add = 0, Sub = 1, Mul = 2, Div = 3, Pow = 4 };
enum class GruDirection : uint8_t { Forward = 0, Reverse = 1, Bidirectional = 2 };

// A compiled operator: its code and the parameters fixed at load. Like a tensor
// library's op parameters, every kind reads only its own fields; the rest keep their
// defaults.
struct OpKind {
  OpCode code = OpCode::Unary;
  UnaryOp unary = UnaryOp::Identity;
  BinaryOp binary = BinaryOp::Add;
  bool allowzero = false;                    // Reshape
  std::optional<std::vector<int64_t>> perm;  // Transpose
  int64_t axis = 0;                          // Split, Concat, Flatten, Gather, LayerNormalization
  uint64_t parts = 0;                        // Split
  bool keepdims = true;                      // ReduceSum
  bool noop_with_empty_axes = false;         // ReduceSum
  uint64_t group = 1;                        // Conv
  std::array<uint64_t, 2> strides{1, 1};     // Conv
  std::array<uint64_t, 2> dilations{1, 1};   // Conv
  std::array<uint64_t, 4> pads{0, 0, 0, 0};  // Conv: top, left, bottom, right
  float alpha = 1.0f;                        // Gemm
  float beta = 1.0f;                         // Gemm
  bool trans_a = false;                      // Gemm
  bool trans_b = false;                      // Gemm
  float epsilon = 1e-5f;                     // LayerNormalization
  GruDirection direction = GruDirection::Forward;
  uint64_t hidden_size = 0;         // GRU
  bool weights_transposed = false;  // GRU
  // Gemm: the element-wise function of the op that read only its result, joined to it at
  // load (that op no longer runs).
  std::optional<UnaryOp> then;
  // Gemm, GRU: the constant weights packed at load for the product kernel; the weight
  // inputs are still fetched and checked, and a packing that does not fit them is unused.
  std::shared_ptr<const PackedWeights> packed;
};

using Slot = uint64_t;

struct Op {
  std::vector<std::optional<Slot>> inputs;
  std::vector<std::optional<Slot>> outputs;
  OpKind kind;
};

// The compiled model: constants by slot, the ops in run order, and the slots of the
// two graph inputs ("spec", "state_in") and outputs ("spec_e", "state_out").
struct Graph {
  std::vector<std::optional<Tensor>> values;
  std::vector<Op> ops;
  std::vector<Slot> inputs;
  std::vector<Slot> outputs;
};

}  // namespace tuvo::mufflet
