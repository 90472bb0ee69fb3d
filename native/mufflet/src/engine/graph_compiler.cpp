/*
 * Turns a parsed ONNX node into an OpKind, which carries the operator code and its parameters, and
 * throws through fail for what the engine does not take. compile_node checks the domain, tries the
 * table of operators without attributes, then fills in the parameters by operator name, with
 * helpers for Conv, LayerNormalization and GRU. In each case the attribute names are checked
 * before the OpKind is returned, so an unknown attribute is reported by name instead of being
 * ignored. Separately, NameMap numbers value names as they are first met, and check_model_io
 * compares a model's input and output names with the expected lists.
 */
#include "engine/graph_compiler.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string_view>

namespace tuvo::mufflet {

namespace {

using Kind = AttrValue::Kind;

// The pointer leads into the node's own map, so it is good only while the node and its attributes
// stay unchanged. Null means absent, which callers turn into a default.
const AttrValue *find_attribute(const NodeRecord &node, const std::string &name) {
  const auto it = node.attributes.find(name);
  return it == node.attributes.end() ? nullptr : &it->second;
}

void check_attribute_names(const NodeRecord &node, std::initializer_list<std::string_view> allowed) {
  for (const auto &[name, value] : node.attributes) {
    if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) fail(fill("{} with {}", node.op_type, name));
  }
}

// The fallback covers absence only. An attribute present with another kind fails instead of being
// converted, so a Gemm alpha stored as an integer is refused by attr_float.
int64_t attr_int(const NodeRecord &node, const std::string &name, int64_t fallback) {
  const AttrValue *a = find_attribute(node, name);
  if (a == nullptr) return fallback;
  if (a->kind != Kind::Int) fail(fill("{} has a malformed {}", node.op_type, name));
  return a->i;
}

float attr_float(const NodeRecord &node, const std::string &name, float fallback) {
  const AttrValue *a = find_attribute(node, name);
  if (a == nullptr) return fallback;
  if (a->kind != Kind::Float) fail(fill("{} has a malformed {}", node.op_type, name));
  return a->f;
}

// Absent means 1 in both dimensions, the ONNX default for strides and dilations. Values below 1
// are refused before the cast, which would turn -1 into a huge unsigned number.
std::array<uint64_t, 2> attr_pair(const NodeRecord &node, const std::string &name) {
  const AttrValue *a = find_attribute(node, name);
  if (a == nullptr) return {1, 1};
  if (a->kind != Kind::Ints || a->ints.size() != 2 || a->ints[0] < 1 || a->ints[1] < 1)
    fail(fill("{} has a {} that is not two-dimensional", node.op_type, name));
  return {static_cast<uint64_t>(a->ints[0]), static_cast<uint64_t>(a->ints[1])};
}

void no_attributes(const NodeRecord &node) {
  check_attribute_names(node, {});
}

OpKind compile_conv(const NodeRecord &node) {
  OpKind k;
  k.code = OpCode::Conv;
  check_attribute_names(node, {"dilations", "group", "kernel_shape", "pads", "strides", "auto_pad"});
  if (const AttrValue *a = find_attribute(node, "auto_pad")) {
    // NOTSET means that the explicit pads apply, so it is the one value that changes nothing;
    // SAME_UPPER, for example, is refused.
    if (a->kind != Kind::String || a->s != "NOTSET") fail("Conv with automatic padding");
  }
  if (const AttrValue *a = find_attribute(node, "pads")) {
    if (a->kind != Kind::Ints || a->ints.size() != 4) fail("Conv with padding that is not two-dimensional");
    for (size_t i = 0; i < 4; ++i) {
      // The sign is tested before the cast to unsigned. Absent pads leave k.pads as OpKind
      // initialises it.
      if (a->ints[i] < 0) fail("Conv with padding that is not two-dimensional");
      k.pads[i] = static_cast<uint64_t>(a->ints[i]);
    }
  }
  const int64_t group = attr_int(node, "group", 1);
  if (group < 1) fail("Conv with no groups");
  k.group = static_cast<uint64_t>(group);
  k.strides = attr_pair(node, "strides");
  k.dilations = attr_pair(node, "dilations");
  return k;
}

OpKind compile_layer_norm(const NodeRecord &node) {
  OpKind k;
  k.code = OpCode::LayerNormalization;
  check_attribute_names(node, {"axis", "epsilon", "stash_type"});
  // ONNX marks an omitted optional output with an empty name, so outputs y, "", "" pass while y,
  // mean fails.
  for (size_t i = 1; i < node.outputs.size(); ++i) {
    if (!node.outputs[i].empty()) fail("LayerNormalization with its statistics as outputs");
  }
  // A negative axis counts from the end and is stored as it stands, since the rank of the input is
  // not known here.
  k.axis = attr_int(node, "axis", -1);
  k.epsilon = attr_float(node, "epsilon", 1e-5f);
  return k;
}

OpKind compile_gru(const NodeRecord &node) {
  OpKind k;
  k.code = OpCode::Gru;
  check_attribute_names(node, {"layout", "direction", "hidden_size", "linear_before_reset"});
  // The ONNX default for linear_before_reset is 0, so a GRU that leaves the attribute out is
  // refused too.
  if (attr_int(node, "linear_before_reset", 0) != 1 || attr_int(node, "layout", 0) != 0)
    fail("a GRU other than linear-before-reset, sequence first");
  if (const AttrValue *a = find_attribute(node, "direction")) {
    if (a->kind != Kind::String) fail("GRU with a malformed direction");
    // The match is case-sensitive: "Forward" is malformed. Without the attribute, the direction
    // stays at OpKind's initial value.
    if (a->s == "forward") {
      k.direction = GruDirection::Forward;
    } else if (a->s == "reverse") {
      k.direction = GruDirection::Reverse;
    } else if (a->s == "bidirectional") {
      k.direction = GruDirection::Bidirectional;
    } else {
      fail("GRU with a malformed direction");
    }
  }
  // The fallback of 0 sends a missing hidden_size into the same failure as a value below 1.
  const int64_t hidden = attr_int(node, "hidden_size", 0);
  if (hidden < 1) fail("GRU with no hidden size");
  k.hidden_size = static_cast<uint64_t>(hidden);
  // The fifth GRU input is sequence_lens. A list of five inputs still passes when that name is
  // empty, because the input then counts as omitted.
  if (node.inputs.size() >= 5 && !node.inputs[4].empty()) fail("GRU with sequence lengths");
  return k;
}

// For Unary and Binary rows, sub is cast straight to UnaryOp or BinaryOp, so it has to equal the
// enumerator's value; for the other codes it is not read.
struct SimpleRow {
  std::string_view name;
  OpCode code;
  uint8_t sub;
};

// Reordering either enum without changing these numbers would silently select another operation:
// Pow, for instance, relies on BinaryOp::Pow being 4.
constexpr SimpleRow kSimpleRows[] = {
    {"Identity", OpCode::Unary, 0},  {"Relu", OpCode::Unary, 1},          {"Sigmoid", OpCode::Unary, 2},
    {"Tanh", OpCode::Unary, 3},      {"Sqrt", OpCode::Unary, 4},          {"Log", OpCode::Unary, 5},
    {"Add", OpCode::Binary, 0},      {"Sub", OpCode::Binary, 1},          {"Mul", OpCode::Binary, 2},
    {"Div", OpCode::Binary, 3},      {"Pow", OpCode::Binary, 4},          {"Slice", OpCode::Slice, 0},
    {"Squeeze", OpCode::Squeeze, 0}, {"Unsqueeze", OpCode::Unsqueeze, 0}, {"MatMul", OpCode::MatMul, 0},
};

}  // namespace

// The current map size is taken before the insertion, so the first name gets 0 and the next new
// one 1. A name already present keeps its slot and the offered number is dropped, which leaves the
// numbering without gaps.
Slot NameMap::intern_name(const std::string &name) {
  const auto [it, added] = m_slots.try_emplace(name, m_slots.size());
  return it->second;
}

std::vector<Slot> NameMap::slots_for_names(const std::vector<std::string> &names) {
  std::vector<Slot> slots;
  for (const auto &n : names) slots.push_back(intern_name(n));
  return slots;
}

// Positions are kept, because operators tell their optional inputs apart by position: x, "", w
// gives a slot, nullopt, a slot. The empty name is never interned here and uses up no number.
std::vector<std::optional<Slot>> NameMap::optional_slots_for_names(const std::vector<std::string> &names) {
  std::vector<std::optional<Slot>> slots;
  for (const auto &n : names) {
    if (n.empty()) {
      slots.emplace_back();
    } else {
      slots.emplace_back(intern_name(n));
    }
  }
  return slots;
}

OpKind compile_node(const NodeRecord &node) {
  // ONNX treats an empty domain and "ai.onnx" as the same default operator set.
  if (!node.domain.empty() && node.domain != "ai.onnx") fail(fill("{} from {}", node.op_type, node.domain));
  const std::string &t = node.op_type;
  for (const SimpleRow &row : kSimpleRows) {
    if (t != row.name) continue;
    no_attributes(node);
    OpKind k;
    k.code = row.code;
    if (row.code == OpCode::Unary) k.unary = static_cast<UnaryOp>(row.sub);
    if (row.code == OpCode::Binary) k.binary = static_cast<BinaryOp>(row.sub);
    return k;
  }
  OpKind k;
  if (t == "Reshape") {
    check_attribute_names(node, {"allowzero"});
    k.code = OpCode::Reshape;
    k.allowzero = attr_int(node, "allowzero", 0) != 0;
  } else if (t == "Transpose") {
    check_attribute_names(node, {"perm"});
    k.code = OpCode::Transpose;
    // An absent perm leaves k.perm as OpKind initialises it. The entries are not compared with a
    // rank here, since the node record alone does not give one.
    if (const AttrValue *a = find_attribute(node, "perm")) {
      if (a->kind != Kind::Ints) fail("Transpose has a malformed perm");
      k.perm = a->ints;
    }
  } else if (t == "Split") {
    check_attribute_names(node, {"axis"});
    k.code = OpCode::Split;
    k.axis = attr_int(node, "axis", 0);
    // Empty output names count as well: outputs a, "", c give 3 parts, so the later parts keep
    // their positions.
    k.parts = node.outputs.size();
  } else if (t == "Concat") {
    check_attribute_names(node, {"axis"});
    k.code = OpCode::Concat;
    // ONNX requires an axis for Concat. A missing one is not refused here but recorded as the
    // lowest int64_t, which cannot be mistaken for a real axis.
    k.axis = attr_int(node, "axis", std::numeric_limits<int64_t>::min());
  } else if (t == "Flatten") {
    check_attribute_names(node, {"axis"});
    k.code = OpCode::Flatten;
    k.axis = attr_int(node, "axis", 1);
  } else if (t == "Gather") {
    check_attribute_names(node, {"axis"});
    k.code = OpCode::Gather;
    k.axis = attr_int(node, "axis", 0);
  } else if (t == "ReduceSum") {
    check_attribute_names(node, {"keepdims", "noop_with_empty_axes"});
    k.code = OpCode::ReduceSum;
    k.keepdims = attr_int(node, "keepdims", 1) != 0;
    k.noop_with_empty_axes = attr_int(node, "noop_with_empty_axes", 0) != 0;
  } else if (t == "Gemm") {
    check_attribute_names(node, {"alpha", "beta", "transA", "transB"});
    k.code = OpCode::Gemm;
    k.alpha = attr_float(node, "alpha", 1.0f);
    k.beta = attr_float(node, "beta", 1.0f);
    k.trans_a = attr_int(node, "transA", 0) != 0;
    k.trans_b = attr_int(node, "transB", 0) != 0;
  } else if (t == "Conv") {
    k = compile_conv(node);
  } else if (t == "LayerNormalization") {
    k = compile_layer_norm(node);
  } else if (t == "GRU") {
    k = compile_gru(node);
  } else {
    fail(fill("no {} operator", t));
  }
  return k;
}

Expected<OpKind> compile_node_checked(const NodeRecord &node) {
  return catch_failure([&] { return compile_node(node); });
}

// Quoting and escaping keep the names distinguishable in an error message, even when a name holds
// quotes, line breaks or control characters.
std::string names_text(const std::vector<std::string> &names) {
  std::string out = "[";
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ", ";
    out += '"';
    for (const char c : names[i]) {
      // Where char is signed, bytes from 0x80 up are negative and would pass the test for u <
      // 0x20. As unsigned values they fall through to the last branch, which copies UTF-8 text
      // unchanged.
      const auto u = static_cast<unsigned char>(c);
      if (c == '"' || c == '\\') {
        out += '\\';
        out += c;
      } else if (c == '\n') {
        out += "\\n";
      } else if (c == '\r') {
        out += "\\r";
      } else if (c == '\t') {
        out += "\\t";
      } else if (u < 0x20 || u == 0x7F) {
        char buf[12];
        std::snprintf(buf, sizeof buf, "\\u{%x}", u);
        out += buf;
      } else {
        out += c;
      }
    }
    out += '"';
  }
  return out + "]";
}

void check_model_io(const std::vector<std::string> &inputs, const std::vector<std::string> &outputs) {
  const std::vector<std::string> want_in{"spec", "state_in"};
  const std::vector<std::string> want_out{"spec_e", "state_out"};
  // Vector comparison covers count and order, so "state_in", "spec" fails although both names are
  // present.
  if (inputs != want_in || outputs != want_out)
    fail(fill("a model with inputs {} and outputs {}", names_text(inputs), names_text(outputs)));
}

}  // namespace tuvo::mufflet
