/*
 * Checks the ONNX reader against messages assembled field by field with Proto and against two
 * fixture models. Bad input is compared by its exact failure text, including the byte offset, so a
 * change in wording or in the layout of a test message shows up here. Good input is checked record
 * by record, above all where the format leaves a choice: repeated fields, packed and unpacked
 * lists, missing types and raw data beside typed data.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/engine_test_support.h"
#include "engine/onnx_reader.h"

namespace tuvo::mufflet {
namespace {

using test::ByteString;
using test::Proto;

// The placeholder makes an unexpected success show up as a plain text mismatch in the table test.
std::string decode_error(const ByteString &bytes) {
  const Expected<DecodedModel> r = decode_model(bytes);
  return r.ok() ? std::string("(decoded)") : r.error();
}

// A model whose graph holds one initializer given as raw bytes.
ByteString model_with_tensor(const Proto &tensor) {
  // For a short tensor the graph header and the tensor header take two bytes each, one for the key
  // and one for the length. The tensor's first field thus starts at byte 4, the offset many rows
  // expect.
  return Proto().message_field(7, Proto().message_field(5, tensor)).bytes();
}

TEST(OnnxReader, RefusesMalformedBytesWithTheirTexts) {
  // A varint carries seven bits per byte, so a 64-bit number needs ten bytes at most. Here the
  // tenth still announces another one.
  ByteString ten_ff(10, 0xFF);
  // The top bit of the last byte promises a further byte that isn't there.
  ByteString key_cut = {0x80, 0x80, 0x80};
  struct Row {
    const char *what;
    ByteString bytes;
    const char *text;
  };
  // A key byte is the field number times 8 plus the wire type: 0x1B is field 3 with type 3, 0x0C
  // field 1 with type 4, 0x0F field 1 with type 7, and 0x3A field 7 with type 2. In the
  // nested-length row the inner field asks for 9 bytes while its graph has 3 left. The zeros after
  // the graph make the file itself long enough, so the row passes only if the reader stops at the
  // end of the enclosing message. Offsets grow by two per short header, hence byte 6 for a string
  // inside an attribute, node and graph.
  const Row rows[] = {
      {"empty file", {}, "not an ONNX model"},
      {"metadata only", Proto().message_field(14, Proto().string_field(1, "k")).bytes(), "not an ONNX model"},
      {"empty graph", Proto().bytes_field(7, {}).bytes(), "not an ONNX model"},
      {"key cut off", key_cut, "not an ONNX model: the file ends early, inside the field at byte 0"},
      {"tenth byte with top bit", ten_ff, "not an ONNX model: a number too long for its field at byte 0"},
      {"group start", {0x1B}, "not an ONNX model: unexpected data at byte 0"},
      {"group end", {0x0C}, "not an ONNX model: unexpected data at byte 0"},
      {"wire type 7 after a field", {0x08, 0x01, 0x0F}, "not an ONNX model: unexpected data at byte 2"},
      {"fixed64 cut", {0x09, 1, 2, 3}, "not an ONNX model: the file ends early, inside the field at byte 0"},
      {"fixed32 cut", {0x08, 0x01, 0x0D, 1, 2},
       "not an ONNX model: the file ends early, inside the field at byte 2"},
      {"length past the end", {0x3A, 0x05, 0x01}, "not an ONNX model: the file ends early, inside the field at byte 0"},
      {"nested length past its message",
       Proto().bytes_field(7, {0x0A, 0x09, 0x22, 0x01, 'A'}).raw({0, 0, 0, 0, 0, 0, 0, 0}).bytes(),
       "not an ONNX model: the file ends early, inside the field at byte 2"},
      {"metadata key not a string", Proto().message_field(14, Proto().varint_field(1, 3)).bytes(),
       "not an ONNX model: a number where text belongs, in the field at byte 2"},
      {"metadata value not UTF-8", Proto().message_field(14, Proto().bytes_field(2, {0xC3, 0x28})).bytes(),
       "not an ONNX model: text that is not UTF-8, in the field at byte 2"},
      {"graph input without name",
       Proto().message_field(7, Proto().message_field(11, Proto().varint_field(2, 1))).bytes(),
       "a graph input with no name"},
      {"graph output without name", Proto().message_field(7, Proto().bytes_field(12, {})).bytes(),
       "a graph input with no name"},
      {"attribute string not UTF-8",
       Proto()
           .message_field(7, Proto().message_field(1, Proto().message_field(5, Proto().bytes_field(4, {0xFF}))))
           .bytes(),
       "not an ONNX model: text that is not UTF-8, in the field at byte 6"},
      {"dims as fixed32", model_with_tensor(Proto().fixed32_field(1, 3)),
       "not an ONNX model: a list of integers in the wrong form, in the field at byte 4"},
      {"float_data as varint", model_with_tensor(Proto().varint_field(4, 3)),
       "not an ONNX model: a list of floats in the wrong form, in the field at byte 4"},
      {"packed float_data of 5 bytes", model_with_tensor(Proto().bytes_field(4, {1, 2, 3, 4, 5})),
       "not an ONNX model: a list of floats in the wrong form, in the field at byte 4"},
      {"packed dims cut off", model_with_tensor(Proto().varint_field(2, 1).bytes_field(1, {0x80})),
       "not an ONNX model: the file ends early, inside the field at byte 6"},
      {"external data before raw data",
       model_with_tensor(Proto().varint_field(2, 1).varint_field(14, 1).bytes_field(9, {0, 0, 0, 0})),
       "weights stored outside the file"},
      {"int32 initializer", model_with_tensor(Proto().string_field(8, "w").varint_field(2, 6)), "w has element type 6"},
      {"double initializer", model_with_tensor(Proto().string_field(8, "w").varint_field(2, 11)),
       "w has element type 11"},
      {"no data type", model_with_tensor(Proto().string_field(8, "w")), "w has element type 0"},
      {"seven raw bytes for two floats",
       model_with_tensor(
           Proto().string_field(8, "w").varint_field(1, 2).varint_field(2, 1).bytes_field(9, {0, 0, 128, 63, 0, 0, 0})),
       "w has 1 values for 2"},
      {"zero among dims with a value", model_with_tensor(test::float_tensor("z", {2, 0}, {1.0f})),
       "z has 1 values for 0"},
      // Dims [-1, -1] would wrap to a product of 1 and pass as one value.
      {"negative dims", model_with_tensor(test::float_tensor("n", {-1, -1}, {1.0f})), "n has a malformed shape"},
      {"dims whose product overflows",
       model_with_tensor(test::float_tensor("o", {int64_t{1} << 32, int64_t{1} << 32}, {1.0f})),
       "o has a malformed shape"},
  };
  // EXPECT rather than ASSERT, so one wrong row doesn't hide the others.
  for (const Row &row : rows) EXPECT_EQ(decode_error(row.bytes), row.text) << row.what;
}

TEST(OnnxReader, VarintRules) {
  // Ten bytes whose last is 0x7F decode as if it were 0x01: only bit 63 is kept.
  ByteString key = {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x7F};
  // The first nine bytes supply 63 zero bits. The lowest bit of the tenth lands on bit 63 and its
  // other six bits would lie beyond the 64-bit value, so they are dropped.
  ProtoReader reader(key);
  EXPECT_EQ(reader.read_varint(), uint64_t{1} << 63);
  EXPECT_TRUE(reader.at_end());
  // A huge field number is accepted and passed over.
  ByteString big_field = Proto()
                             .varint_field(uint64_t{1} << 58, 5)
                             .message_field(7, Proto().message_field(12, test::value_info("o")))
                             .bytes();
  // Field number 2^58 makes a key of 2^61, which still fits in 64 bits. Finding the output
  // afterwards shows that the unknown field was skipped by exactly its own length.
  const Expected<DecodedModel> r = decode_model(big_field);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r.value().graph.outputs, std::vector<std::string>{"o"});
}

TEST(OnnxReader, ReadsEveryFieldItNeeds) {
  // The empty second input has to survive as an entry, or "b" would move up one position. Of the
  // two hand-made attributes, "floats" has a type the reader doesn't handle, and "notype" has an
  // integer value but no type field.
  Proto attrs_node = test::node(
      "Conv", {"x", "", "b"}, {"y"},
      {test::attr_int("group", -3), test::attr_float("alpha", 0.25f), test::attr_string("auto_pad", "NOTSET"),
       Proto().string_field(1, "floats").varint_field(20, 6), Proto().string_field(1, "notype").varint_field(3, 4)});
  // Packed and unpacked ints of one attribute append in file order.
  attrs_node.message_field(5, Proto()
                                  .string_field(1, "pads")
                                  .varint_field(8, 1)
                                  .bytes_field(8, {2, 3})
                                  .varint_field(8, static_cast<uint64_t>(-4))
                                  .varint_field(20, 7));
  // Written after the attributes to show that the order of a node's fields doesn't matter.
  attrs_node.string_field(7, "ai.onnx");
  // A value-info whose name follows its type still yields the name.
  Proto input_info = Proto().bytes_field(2, {0x0A, 0x00}).string_field(1, "spec");
  Proto graph;
  // The initializers cover the ways a tensor can carry its data. In "both" the raw bytes 0, 0,
  // 128, 63 are 1.0 and 0, 0, 0, 64 are 2.0, little-endian, so the result tells them apart from
  // the 5.0 and 6.0 in float_data. "scalar" has no dims at all and must hold one value.
  graph.message_field(1, attrs_node)
      .message_field(5, test::float_tensor("w", {2}, {1.5f, -2.0f}))
      .message_field(5, test::int_tensor("shape", {3}, {1, -1, 0}))
      .message_field(5, Proto().string_field(8, "scalar").varint_field(2, 1).float_field(4, 7.0f))
      // raw_data (9 bytes: the ninth is ignored) wins over float_data.
      .message_field(5, Proto()
                            .string_field(8, "both")
                            .varint_field(1, 2)
                            .varint_field(2, 1)
                            .float_field(4, 5.0f)
                            .float_field(4, 6.0f)
                            .bytes_field(9, {0, 0, 128, 63, 0, 0, 0, 64, 9}))
      // An empty raw_data leaves float_data in charge.
      .message_field(5, Proto()
                            .string_field(8, "empty_raw")
                            .varint_field(1, 1)
                            .varint_field(2, 1)
                            .float_field(4, 3.0f)
                            .bytes_field(9, {}))
      .message_field(11, input_info)
      .message_field(12, test::value_info("spec_e"));
  // Metadata stands on both sides of the first graph and repeats the key "k", so the test sees
  // that entries gather over the whole file while a second graph replaces the first.
  Proto model;
  model.message_field(14, Proto().string_field(1, "k").string_field(2, "old"))
      .message_field(7, Proto().message_field(1, test::node("Relu", {"a"}, {"b"})))  // replaced below
      .message_field(14, Proto().string_field(1, "k").string_field(2, "new"))
      .message_field(14, Proto().string_field(2, "no key"))
      .message_field(7, graph);
  const Expected<DecodedModel> r = decode_model(model.bytes());
  ASSERT_TRUE(r.ok()) << r.error();
  const DecodedModel &m = r.value();
  EXPECT_EQ(m.metadata.at("k"), "new");
  // An entry with no key is kept under the empty string rather than refused.
  EXPECT_EQ(m.metadata.at(""), "no key");
  // One node, not two: the Relu graph was replaced, not merged. Fatal, because the next line
  // indexes the list.
  ASSERT_EQ(m.graph.nodes.size(), 1u);
  const NodeRecord &n = m.graph.nodes[0];
  EXPECT_EQ(n.op_type, "Conv");
  EXPECT_EQ(n.domain, "ai.onnx");
  EXPECT_EQ(n.inputs, (std::vector<std::string>{"x", "", "b"}));
  EXPECT_EQ(n.outputs, std::vector<std::string>{"y"});
  EXPECT_EQ(n.attributes.at("group").kind, AttrValue::Kind::Int);
  EXPECT_EQ(n.attributes.at("group").i, -3);
  EXPECT_EQ(n.attributes.at("alpha").f, 0.25f);
  EXPECT_EQ(n.attributes.at("auto_pad").s, "NOTSET");
  // Both attributes remain in the map under their names; just their values are marked as unusable.
  EXPECT_EQ(n.attributes.at("floats").kind, AttrValue::Kind::Unsupported);
  EXPECT_EQ(n.attributes.at("notype").kind, AttrValue::Kind::Unsupported);
  // The single 1 comes first, then the packed 2 and 3, then -4, which travels as the unsigned
  // number 2^64 - 4 and is cast back to a signed one.
  EXPECT_EQ(n.attributes.at("pads").ints, (std::vector<int64_t>{1, 2, 3, -4}));

  ASSERT_EQ(m.graph.initializers.size(), 5u);
  EXPECT_EQ(m.graph.initializers[0].value.floats, (std::vector<float>{1.5f, -2.0f}));
  EXPECT_EQ(m.graph.initializers[1].value.ints, (std::vector<int64_t>{1, -1, 0}));
  EXPECT_EQ(m.graph.initializers[1].value.element_type, ElementType::Int64);
  // Having no dims means an empty shape, whose value count is 1, not 0.
  EXPECT_TRUE(m.graph.initializers[2].value.shape.empty());
  EXPECT_EQ(m.graph.initializers[2].value.floats, std::vector<float>{7.0f});
  EXPECT_EQ(m.graph.initializers[3].value.floats, (std::vector<float>{1.0f, 2.0f}));
  EXPECT_EQ(m.graph.initializers[4].value.floats, std::vector<float>{3.0f});
  EXPECT_EQ(m.graph.inputs, std::vector<std::string>{"spec"});
  EXPECT_EQ(m.graph.outputs, std::vector<std::string>{"spec_e"});
}

TEST(OnnxReader, OnlyTheLastGraphCounts) {
  // The earlier graph is malformed but never decoded.
  Proto model;
  // 0x0F is a key with wire type 7, which the reader refuses, so this test would fail if the first
  // graph were decoded.
  model.bytes_field(7, {0x0F}).message_field(7, Proto().message_field(12, test::value_info("last")));
  const Expected<DecodedModel> r = decode_model(model.bytes());
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r.value().graph.outputs, std::vector<std::string>{"last"});
}

TEST(OnnxReader, ReadsTheDelayFixture) {
  MUFFLET_REQUIRE_FIXTURE(path, "delay4.onnx");
  const test::ByteString bytes = test::read_bytes(path);
  const Expected<DecodedModel> r = decode_model(bytes);
  ASSERT_TRUE(r.ok()) << r.error();
  const DecodedModel &m = r.value();
  EXPECT_EQ(m.metadata.at("model_type"), "dpdfnet");
  EXPECT_EQ(m.metadata.at("state_size"), "1288");
  EXPECT_EQ(m.metadata.size(), 13u);
  EXPECT_EQ(m.graph.inputs, (std::vector<std::string>{"spec", "state_in"}));
  EXPECT_EQ(m.graph.outputs, (std::vector<std::string>{"spec_e", "state_out"}));
  ASSERT_EQ(m.graph.nodes.size(), 5u);
  // Nodes keep the order of the file, so they can be checked by index.
  EXPECT_EQ(m.graph.nodes[1].op_type, "Concat");
  EXPECT_EQ(m.graph.nodes[1].attributes.at("axis").i, 0);
  // The order matters: Concat joins its inputs as listed, here the state before the new values.
  EXPECT_EQ(m.graph.nodes[1].inputs, (std::vector<std::string>{"state_in", "flat"}));
  ASSERT_EQ(m.graph.initializers.size(), 6u);
  EXPECT_EQ(m.graph.initializers[1].name, "spec_shape");
  EXPECT_EQ(m.graph.initializers[1].value.ints, (std::vector<int64_t>{1, 1, 161, 2}));
  // The shape of the shape tensor itself: a list of four numbers, not the dims it describes.
  EXPECT_EQ(m.graph.initializers[1].value.shape, Shape{4});
  // Every truncation of a valid model is refused or decodes: never a crash.
  for (size_t cut = 0; cut < bytes.size(); ++cut) (void)decode_model(Bytes(bytes.data(), cut));
}

TEST(OnnxReader, ReadsTheAttributesOfTheOperatorMix) {
  MUFFLET_REQUIRE_FIXTURE(path, "grumix.onnx");
  const test::ByteString bytes = test::read_bytes(path);
  const Expected<DecodedModel> r = decode_model(bytes);
  ASSERT_TRUE(r.ok()) << r.error();
  std::map<std::string, const NodeRecord *> first;
  // try_emplace keeps the first node of each operator type and ignores later ones. The pointers
  // refer into r, which must outlive the map.
  for (const NodeRecord &n : r.value().graph.nodes) first.try_emplace(n.op_type, &n);
  // at throws when the model has no such operator, which fails the test instead of reading a null
  // pointer.
  const NodeRecord &conv = *first.at("Conv");
  EXPECT_EQ(conv.attributes.at("pads").kind, AttrValue::Kind::Ints);
  EXPECT_EQ(conv.attributes.at("pads").ints, (std::vector<int64_t>{0, 1, 0, 1}));
  EXPECT_EQ(conv.attributes.at("kernel_shape").ints, (std::vector<int64_t>{1, 3}));
  const NodeRecord &gru = *first.at("GRU");
  EXPECT_EQ(gru.attributes.at("hidden_size").i, 32);
  EXPECT_EQ(gru.attributes.at("linear_before_reset").i, 1);
  // The empty fifth name is the absent sequence_lens input of ONNX's GRU; it has to stay so that
  // h0 remains sixth, the initial state.
  EXPECT_EQ(gru.inputs, (std::vector<std::string>{"gx", "gru_w", "gru_r", "gru_b", "", "h0"}));
  EXPECT_EQ(gru.outputs, (std::vector<std::string>{"y", "yh"}));
  // Exact comparison works because the float's bits are copied from the file without any
  // conversion.
  EXPECT_EQ(first.at("LayerNormalization")->attributes.at("epsilon").f, 1e-4f);
  EXPECT_EQ(first.at("Gemm")->attributes.at("alpha").f, 0.5f);
  EXPECT_EQ(first.at("ReduceSum")->attributes.at("keepdims").i, 0);
  for (const Initializer &init : r.value().graph.initializers) {
    if (init.name == "gru_w") {
      // ONNX lays out GRU input weights as directions, three times hidden_size, input size: with
      // the hidden size of 32 checked above, 3 * 32 = 96.
      EXPECT_EQ(init.value.shape, (Shape{1, 96, 644}));
      EXPECT_EQ(init.value.count(), 96u * 644u);
    }
  }
  EXPECT_EQ(r.value().metadata.at("erb_norm_init"), "0.25");
}

}  // namespace
}  // namespace tuvo::mufflet
