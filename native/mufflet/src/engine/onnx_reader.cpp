/*
 * Turns the protobuf bytes of an ONNX model, or of a single tensor, into plain records.
 * decode_model walks the top level, then decode_graph hands the byte range of each node,
 * initializer and value name to its own decoder, which reads it with a fresh ProtoReader and
 * passes over field numbers it doesn't use. The ranges are views into the caller's buffer, so that
 * buffer must live until decoding ends. Failures at any depth end the whole decoding and come out
 * of decode_within as the text of a failed Expected.
 */
#include "engine/onnx_reader.h"

#include <cstring>
#include <optional>

namespace tuvo::mufflet {

namespace {

using Type = WireValue::Type;

bool is_length_delimited(const FieldHeader &h) {
  return h.value.type == Type::LengthDelimited;
}

void decode_metadata_entry(Bytes bytes, Metadata &metadata) {
  ProtoReader reader(bytes);
  std::string key;
  std::string value;
  while (auto field = reader.read_field_header()) {
    if (field->number == 1) key = read_string(field->value);
    if (field->number == 2) value = read_string(field->value);
  }
  metadata[key] = std::move(value);
}

// The type field may come before or after the value, so the candidates are gathered first and one
// is chosen at the end. The name goes back through the reference and stays empty if the field is
// missing.
AttrValue decode_attribute(Bytes bytes, std::string &name) {
  ProtoReader reader(bytes);
  float f = 0.0f;
  int64_t i = 0;
  std::string s;
  std::vector<int64_t> ints;
  std::optional<uint64_t> type;
  while (auto field = reader.read_field_header()) {
    const WireValue &v = field->value;
    switch (field->number) {
      case 1:
        name = read_string(v);
        break;
      case 2:
        // Copies the bit pattern rather than converting the number: 0x3E800000 becomes 0.25.
        if (v.type == Type::Fixed32) std::memcpy(&f, &v.fixed32, sizeof f);
        break;
      case 3:
        if (v.type == Type::Varint) i = static_cast<int64_t>(v.varint);
        break;
      case 4:
        s = read_string(v);
        break;
      case 8:
        read_int64_list(v, ints);
        break;
      case 20:
        if (v.type == Type::Varint) type = v.varint;
        break;
      default:
        break;
    }
  }
  AttrValue attr;
  // Without a type field this is 0 and the attribute becomes Unsupported, even when a value was
  // read.
  switch (type.value_or(0)) {
    case 1:
      attr.kind = AttrValue::Kind::Float;
      attr.f = f;
      break;
    case 2:
      attr.kind = AttrValue::Kind::Int;
      attr.i = i;
      break;
    case 3:
      attr.kind = AttrValue::Kind::String;
      attr.s = std::move(s);
      break;
    case 7:
      attr.kind = AttrValue::Kind::Ints;
      attr.ints = std::move(ints);
      break;
    default:
      attr.kind = AttrValue::Kind::Unsupported;
  }
  return attr;
}

NodeRecord decode_node(Bytes bytes) {
  ProtoReader reader(bytes);
  NodeRecord node;
  while (auto field = reader.read_field_header()) {
    switch (field->number) {
      case 1:
        node.inputs.push_back(read_string(field->value));
        break;
      case 2:
        node.outputs.push_back(read_string(field->value));
        break;
      case 4:
        node.op_type = read_string(field->value);
        break;
      case 7:
        node.domain = read_string(field->value);
        break;
      case 5:
        if (is_length_delimited(*field)) {
          std::string name;
          AttrValue attr = decode_attribute(field->value.bytes, name);
          // A repeated attribute name keeps the last value.
          node.attributes[name] = std::move(attr);
        }
        break;
      default:
        break;
    }
  }
  return node;
}

Initializer decode_tensor(Bytes bytes) {
  ProtoReader reader(bytes);
  std::vector<int64_t> dims;
  uint64_t data_type = 0;
  std::vector<float> float_data;
  std::vector<int64_t> int64_data;
  std::string name;
  std::optional<Bytes> raw;
  while (auto field = reader.read_field_header()) {
    const WireValue &v = field->value;
    switch (field->number) {
      case 1:
        read_int64_list(v, dims);
        break;
      case 2:
        if (v.type == Type::Varint) data_type = v.varint;
        break;
      case 4:
        read_float_list(v, float_data);
        break;
      case 7:
        read_int64_list(v, int64_data);
        break;
      case 8:
        name = read_string(v);
        break;
      case 9:
        if (v.type == Type::LengthDelimited) raw = v.bytes;
        break;
      case 14:
        // Refused as soon as the field is met, so raw data later in the same tensor can't make it
        // pass.
        if (v.type == Type::Varint && v.varint == 1) fail("weights stored outside the file");
        break;
      default:
        break;
    }
  }
  Shape shape;
  shape.reserve(dims.size());
  bool negative = false;
  for (const int64_t d : dims) {
    // The sign must be noted before the cast, which turns -1 into 2^64 - 1 and hides it from the
    // later checks.
    negative = negative || d < 0;
    shape.push_back(static_cast<uint64_t>(d));
  }
  // Non-empty raw bytes replace the typed list; an empty raw field leaves the list in use.
  const bool use_raw = raw && !raw->empty();
  Initializer init;
  init.name = name;
  if (data_type == 1) {
    if (use_raw) {
      // The division drops leftover bytes: 9 raw bytes give two floats and 7 give one. Dims of {2}
      // therefore accept the first and fail the count check below on the second.
      const size_t n = raw->size() / 4;
      float_data.assign(n, 0.0f);
      if (n > 0) std::memcpy(float_data.data(), raw->data(), n * 4);
    }
    // The shape stays empty until the dims have been checked against the number of values.
    init.value = Tensor::of_floats({}, std::move(float_data));
  } else if (data_type == 7) {
    if (use_raw) {
      const size_t n = raw->size() / 8;
      int64_data.assign(n, 0);
      if (n > 0) std::memcpy(int64_data.data(), raw->data(), n * 8);
    }
    init.value = Tensor::of_ints({}, std::move(int64_data));
  } else {
    fail(fill("{} has element type {}", name, data_type));
  }
  // Dims taken as unsigned sizes could wrap a negative or huge shape onto the value
  // count; such a shape would break the count invariant every operator relies on.
  uint64_t expected = 0;
  if (negative || !checked_count(shape, expected)) fail(fill("{} has a malformed shape", name));
  if (init.value.count() != expected) fail(fill("{} has {} values for {}", name, init.value.count(), expected));
  init.value.shape = std::move(shape);
  return init;
}

// Returns at the first name, wherever it stands among the fields; what follows it is not read.
std::string read_value_info_name(Bytes bytes) {
  ProtoReader reader(bytes);
  while (auto field = reader.read_field_header()) {
    if (field->number == 1) return read_string(field->value);
  }
  fail("a graph input with no name");
}

GraphRecord decode_graph(Bytes bytes) {
  ProtoReader reader(bytes);
  GraphRecord graph;
  while (auto field = reader.read_field_header()) {
    if (!is_length_delimited(*field)) continue;
    const Bytes view = field->value.bytes;
    switch (field->number) {
      case 1:
        graph.nodes.push_back(decode_node(view));
        break;
      case 5:
        graph.initializers.push_back(decode_tensor(view));
        break;
      case 11:
        graph.inputs.push_back(read_value_info_name(view));
        break;
      case 12:
        graph.outputs.push_back(read_value_info_name(view));
        break;
      default:
        break;
    }
  }
  return graph;
}

// Runs a decoder over bytes, naming the byte where the wire format breaks.
template <typename Fn>
auto decode_within(Bytes bytes, Fn &&fn) {
  return catch_failure([&] {
    try {
      return fn();
    } catch (const MalformedBytes &m) {
      // Nested readers work on views of the same buffer, so subtracting its start gives an offset
      // from the outermost message at whatever depth the error arose. Calling fail inside
      // catch_failure turns it into the returned text.
      fail(fill("not an ONNX model: {} at byte {}", m.text(), static_cast<uint64_t>(m.at() - bytes.data())));
    }
  });
}

}  // namespace

Expected<DecodedModel> decode_model(Bytes file) {
  return decode_within(file, [&] {
    ProtoReader reader(file);
    DecodedModel model;
    std::optional<Bytes> graph;
    while (auto field = reader.read_field_header()) {
      if (!is_length_delimited(*field)) continue;
      // The range is just remembered here, so a later graph replaces an earlier one, whose
      // contents are then not decoded at all.
      if (field->number == 7) graph = field->value.bytes;
      if (field->number == 14) decode_metadata_entry(field->value.bytes, model.metadata);
    }
    if (!graph || graph->empty()) fail("not an ONNX model");
    model.graph = decode_graph(*graph);
    return model;
  });
}

Expected<Initializer> decode_tensor_message(Bytes message) {
  return decode_within(message, [&] { return decode_tensor(message); });
}

}  // namespace tuvo::mufflet
