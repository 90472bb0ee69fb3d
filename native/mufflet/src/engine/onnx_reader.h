#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/failure.h"
#include "engine/proto_reader.h"
#include "engine/tensor.h"

namespace tuvo::mufflet {

// An attribute of a node. Types the engine never reads decode as Unsupported.
struct AttrValue {
  enum class Kind : uint8_t { Int, Float, Ints, String, Unsupported };
  Kind kind = Kind::Unsupported;
  int64_t i = 0;
  float f = 0.0f;
  std::vector<int64_t> ints;
  std::string s;
};

struct NodeRecord {
  std::string op_type;
  std::string domain;
  std::vector<std::string> inputs;  // an empty name is an absent optional input
  std::vector<std::string> outputs;
  std::map<std::string, AttrValue> attributes;
};

struct Initializer {
  std::string name;
  Tensor value;
};

struct GraphRecord {
  std::vector<NodeRecord> nodes;
  std::vector<Initializer> initializers;
  std::vector<std::string> inputs;
  std::vector<std::string> outputs;
};

using Metadata = std::map<std::string, std::string>;

struct DecodedModel {
  Metadata metadata;
  GraphRecord graph;
};

// Decodes the subset of an ONNX ModelProto the engine runs. Everything in the result is
// a copy; nothing refers to the bytes afterwards.
[[nodiscard]] Expected<DecodedModel> decode_model(Bytes file);

// One TensorProto on its own (the test data of the operator conformance cases).
[[nodiscard]] Expected<Initializer> decode_tensor_message(Bytes message);

}  // namespace tuvo::mufflet
