/*
 * Lets a test write an ONNX model in memory, build tensors and evaluate a graph without the rest
 * of the engine's callers. Proto appends encoded fields to a byte buffer, the small functions
 * after it compose tensors, attributes and nodes, and model_bytes nests them into a whole model.
 * run_graph then walks the ops in their stored order, so each op must come after those whose
 * results it reads. Tests that need a file on disk go through MUFFLET_REQUIRE_FIXTURE, which skips
 * them when it is absent.
 */
#pragma once
// Test helpers of the engine tests: protobuf bytes written by hand, fixture files, and a
// plain run of a compiled graph.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/executor.h"
#include "engine/graph.h"
#include "engine/tensor.h"

namespace tuvo::mufflet::test {

using ByteString = std::vector<uint8_t>;

// Writes protobuf messages field by field.
class Proto {
public:
  // Like the other field writers, this appends and returns the object for chaining. Writing the
  // same field twice adds a second entry, which is how repeated fields are made.
  Proto &varint_field(uint64_t field, uint64_t value) {
    key(field, 0);
    varint(value);
    return *this;
  }
  Proto &bytes_field(uint64_t field, const ByteString &value) {
    key(field, 2);
    varint(value.size());
    m_bytes.insert(m_bytes.end(), value.begin(), value.end());
    return *this;
  }
  Proto &string_field(uint64_t field, const std::string &value) {
    return bytes_field(field, ByteString(value.begin(), value.end()));
  }
  Proto &message_field(uint64_t field, const Proto &value) { return bytes_field(field, value.bytes()); }
  Proto &fixed32_field(uint64_t field, uint32_t value) {
    key(field, 5);
    // Lowest byte first, whatever the host's byte order: 0x3F800000 is written as 00 00 80 3F.
    for (int i = 0; i < 4; ++i) m_bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return *this;
  }
  Proto &float_field(uint64_t field, float value) {
    uint32_t bits;
    // Copies the bit pattern instead of converting the value, so 1.0f becomes 0x3F800000.
    std::memcpy(&bits, &value, 4);
    return fixed32_field(field, bits);
  }
  // Adds neither key nor length, so the caller has to supply complete encoded fields.
  Proto &raw(const ByteString &bytes) {
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
  }
  // The low three bits hold the wire type. Field 1 with wire type 2 gives 0x0A, while field 20
  // with wire type 0 gives 160 and already takes two bytes, A0 01.
  void key(uint64_t field, unsigned wire) { varint(field << 3 | wire); }
  // Seven bits per byte, lowest group first, with the high bit set while more follow: 300 becomes
  // AC 02. The loop tests at its end so that 0 still writes one byte.
  void varint(uint64_t v) {
    do {
      uint8_t b = v & 0x7F;
      v >>= 7;
      if (v) b |= 0x80;
      m_bytes.push_back(b);
    } while (v);
  }
  [[nodiscard]] const ByteString &bytes() const { return m_bytes; }

private:
  ByteString m_bytes;
};

inline Proto value_info(const std::string &name) {
  return Proto().string_field(1, name);
}

// The dims are not compared with the number of values, so a tensor whose data disagrees with its
// shape can be written as well.
inline Proto float_tensor(const std::string &name, const std::vector<int64_t> &dims, const std::vector<float> &v) {
  Proto t;
  // A negative dimension wraps to a large unsigned value and takes ten bytes, the protobuf form of
  // a negative int64.
  for (const int64_t d : dims) t.varint_field(1, static_cast<uint64_t>(d));
  t.varint_field(2, 1).string_field(8, name);
  ByteString raw(v.size() * 4);
  // Skipped for an empty tensor, where data() may be null and memcpy must not be given a null
  // pointer.
  if (!v.empty()) std::memcpy(raw.data(), v.data(), raw.size());
  return t.bytes_field(9, raw);
}

inline Proto int_tensor(const std::string &name, const std::vector<int64_t> &dims, const std::vector<int64_t> &v) {
  Proto t;
  for (const int64_t d : dims) t.varint_field(1, static_cast<uint64_t>(d));
  t.varint_field(2, 7).string_field(8, name);
  // One entry per value, unlike float_tensor, which stores its values as a single block of bytes.
  for (const int64_t x : v) t.varint_field(7, static_cast<uint64_t>(x));
  return t;
}

inline Proto attr_int(const std::string &name, int64_t v) {
  return Proto().string_field(1, name).varint_field(3, static_cast<uint64_t>(v)).varint_field(20, 2);
}
inline Proto attr_float(const std::string &name, float v) {
  return Proto().string_field(1, name).float_field(2, v).varint_field(20, 1);
}
inline Proto attr_string(const std::string &name, const std::string &v) {
  return Proto().string_field(1, name).string_field(4, v).varint_field(20, 3);
}
// An empty list still writes the name and the type, so the attribute is present but holds no
// values.
inline Proto attr_ints(const std::string &name, const std::vector<int64_t> &v) {
  Proto a;
  a.string_field(1, name);
  for (const int64_t x : v) a.varint_field(8, static_cast<uint64_t>(x));
  return a.varint_field(20, 7);
}

inline Proto node(const std::string &op, const std::vector<std::string> &inputs,
                  const std::vector<std::string> &outputs, const std::vector<Proto> &attrs = {}) {
  Proto n;
  // An empty name is written too. It marks an omitted optional input in ONNX and keeps the later
  // inputs at their positions.
  for (const auto &i : inputs) n.string_field(1, i);
  for (const auto &o : outputs) n.string_field(2, o);
  n.string_field(4, op);
  for (const auto &a : attrs) n.message_field(5, a);
  return n;
}

// A graph with the model's usual inputs and outputs unless told otherwise.
struct GraphSpec {
  std::vector<Proto> nodes;
  std::vector<Proto> initializers;
  std::vector<std::string> inputs{"spec", "state_in"};
  std::vector<std::string> outputs{"spec_e", "state_out"};
};

// The graph is finished before it is added to the model, because a nested message is preceded by
// its length.
inline ByteString model_bytes(const GraphSpec &spec,
                              const std::vector<std::pair<std::string, std::string>> &metadata = {}) {
  Proto g;
  for (const auto &n : spec.nodes) g.message_field(1, n);
  for (const auto &t : spec.initializers) g.message_field(5, t);
  for (const auto &i : spec.inputs) g.message_field(11, value_info(i));
  for (const auto &o : spec.outputs) g.message_field(12, value_info(o));
  Proto m;
  m.varint_field(1, 8);
  for (const auto &[k, v] : metadata) m.message_field(14, Proto().string_field(1, k).string_field(2, v));
  m.message_field(7, g);
  return m.bytes();
}

inline Tensor floats(Shape shape, std::vector<float> v) {
  return Tensor::of_floats(std::move(shape), std::move(v));
}
inline Tensor ints(Shape shape, std::vector<int64_t> v) {
  return Tensor::of_ints(std::move(shape), std::move(v));
}

inline std::optional<std::filesystem::path> fixture(const std::string &name) {
  const std::filesystem::path p = std::filesystem::path(MUFFLET_FIXTURE_DIR) / name;
  if (!std::filesystem::exists(p)) return std::nullopt;
  return p;
}

// Declares two variables in the calling scope, so each use there needs its own var. GTEST_SKIP
// returns from the enclosing function, which must therefore be a test body or another void
// function.
#define MUFFLET_REQUIRE_FIXTURE(var, name)                                                    \
  const auto var##_path = ::tuvo::mufflet::test::fixture(name);                               \
  if (!var##_path) {                                                                          \
    GTEST_SKIP() << "fixture " << (name) << " missing: run it through ctest, which makes it " \
                 << "with /usr/bin/python3, python3-onnx and python3-numpy";                  \
  }                                                                                           \
  const std::filesystem::path var = *var##_path

// A file that cannot be opened gives an empty result, not an error.
inline ByteString read_bytes(const std::filesystem::path &p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One run of a compiled graph the way the per-frame step does it: constants or earlier
// results as inputs, results into their slots, then the two outputs.
inline std::pair<Tensor, Tensor> run_graph(const Graph &g, Tensor spec, Tensor state) {
  // Sized once and never resized, so the pointers into it stay valid while an op runs.
  std::vector<std::optional<Tensor>> slots(g.values.size());
  slots[g.inputs.at(0)] = std::move(spec);
  slots[g.inputs.at(1)] = std::move(state);
  std::vector<const Tensor *> inputs;
  for (const Op &op : g.ops) {
    inputs.clear();
    for (const auto &s : op.inputs) {
      const Tensor *t = nullptr;
      if (s && g.values[*s])
        t = &*g.values[*s];
      else if (s && slots[*s])
        t = &*slots[*s];
      // Absent inputs are passed as nullptr and not left out, since operators find their inputs by
      // position.
      inputs.push_back(t);
    }
    Outputs results = run_node(op.kind, inputs);
    for (size_t i = 0; i < results.size() && i < op.outputs.size(); ++i) {
      if (op.outputs[i]) slots[*op.outputs[i]] = std::move(results[i]);
    }
  }
  // Moves a computed result out of its slot but copies a constant, because the graph is reused for
  // later runs. An output can thus also be an input passed straight through.
  auto take = [&](Slot s) {
    if (slots[s]) return std::move(*slots[s]);
    return *g.values[s];
  };
  Tensor spec_e = take(g.outputs.at(0));
  Tensor state_out = take(g.outputs.at(1));
  return {std::move(spec_e), std::move(state_out)};
}

}  // namespace tuvo::mufflet::test
