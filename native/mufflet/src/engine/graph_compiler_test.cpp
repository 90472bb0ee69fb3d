/*
 * Tests node compilation and the check of model inputs and outputs. Accepted and rejected forms go
 * through build_graph on serialised model bytes, and the error text is compared exactly. Parameter
 * values and defaults are tested by calling compile_node on hand-made NodeRecords, where the
 * resulting OpKind can be inspected directly.
 */
#include <gtest/gtest.h>

#include "engine/engine_test_support.h"
#include "engine/graph_builder.h"
#include "engine/graph_compiler.h"

namespace tuvo::mufflet {
namespace {

using test::attr_float;
using test::attr_int;
using test::attr_ints;
using test::attr_string;
using test::node;
using test::Proto;

// Success is turned into the text "(compiled)", so one column of expected strings serves both
// accepted and rejected nodes.
std::string compile_error(const Proto &n) {
  // Through the whole reader so that the attribute encodings are the file's own.
  test::GraphSpec spec;
  spec.nodes.push_back(n);
  const Expected<BuiltGraph> r = build_graph(test::model_bytes(spec));
  return r.ok() ? std::string("(compiled)") : r.error();
}

TEST(GraphCompiler, OperatorTableAndAttributeChecks) {
  // In an ONNX NodeProto, fields 1 and 2 are input and output. The operator type is never written,
  // so it reads back as empty and the expected message has two spaces: "no  operator".
  Proto no_type;
  no_type.string_field(1, "x").string_field(2, "y");
  Proto other_domain = node("Relu", {"spec"}, {"y"});
  // Field 7 of a NodeProto is its domain.
  other_domain.string_field(7, "com.microsoft");
  Proto onnx_domain = node("Relu", {"spec"}, {"y"});
  onnx_domain.string_field(7, "ai.onnx");
  struct Row {
    const char *what;
    Proto node;
    const char *text;
  };
  // The expected text also fixes the order of the checks. The GRU with clip lacks
  // linear_before_reset as well, yet clip is reported, because attribute names are checked first.
  // For the same reason, rows aimed at a later GRU check set linear_before_reset to 1, so that
  // they get past the earlier one.
  const Row rows[] = {
      {"Constant", node("Constant", {}, {"c"}), "no Constant operator"},
      {"Shape", node("Shape", {"spec"}, {"s"}), "no Shape operator"},
      {"LSTM", node("LSTM", {"spec"}, {"s"}), "no LSTM operator"},
      {"lower-case relu", node("relu", {"spec"}, {"y"}), "no relu operator"},
      {"no op type", no_type, "no  operator"},
      {"other domain", other_domain, "Relu from com.microsoft"},
      {"ai.onnx domain", onnx_domain, "(compiled)"},
      {"Relu with an attribute", node("Relu", {"spec"}, {"y"}, {attr_int("alpha", 1)}), "Relu with alpha"},
      {"Gemm broadcast", node("Gemm", {"a", "b"}, {"y"}, {attr_int("broadcast", 1)}), "Gemm with broadcast"},
      {"Gemm alpha as INT", node("Gemm", {"a", "b"}, {"y"}, {attr_int("alpha", 1)}), "Gemm has a malformed alpha"},
      {"Split with split", node("Split", {"a"}, {"y"}, {attr_ints("split", {1})}), "Split with split"},
      {"Transpose perm as INT", node("Transpose", {"a"}, {"y"}, {attr_int("perm", 1)}),
       "Transpose has a malformed perm"},
      {"Conv NOTSET with kernel_shape",
       node("Conv", {"a", "b"}, {"y"}, {attr_string("auto_pad", "NOTSET"), attr_ints("kernel_shape", {1, 1})}),
       "(compiled)"},
      {"Conv SAME_UPPER", node("Conv", {"a", "b"}, {"y"}, {attr_string("auto_pad", "SAME_UPPER")}),
       "Conv with automatic padding"},
      {"Conv two pads", node("Conv", {"a", "b"}, {"y"}, {attr_ints("pads", {1, 1})}),
       "Conv with padding that is not two-dimensional"},
      {"Conv negative pad", node("Conv", {"a", "b"}, {"y"}, {attr_ints("pads", {0, 0, -1, 0})}),
       "Conv with padding that is not two-dimensional"},
      {"Conv group 0", node("Conv", {"a", "b"}, {"y"}, {attr_int("group", 0)}), "Conv with no groups"},
      {"Conv one stride", node("Conv", {"a", "b"}, {"y"}, {attr_ints("strides", {2})}),
       "Conv has a strides that is not two-dimensional"},
      {"Conv zero dilation", node("Conv", {"a", "b"}, {"y"}, {attr_ints("dilations", {1, 0})}),
       "Conv has a dilations that is not two-dimensional"},
      {"GRU without linear_before_reset", node("GRU", {"x", "w", "r"}, {"y"}, {attr_int("hidden_size", 2)}),
       "a GRU other than linear-before-reset, sequence first"},
      {"GRU batch first",
       node("GRU", {"x", "w", "r"}, {"y"},
            {attr_int("linear_before_reset", 1), attr_int("layout", 1), attr_int("hidden_size", 2)}),
       "a GRU other than linear-before-reset, sequence first"},
      {"GRU clip", node("GRU", {"x", "w", "r"}, {"y"}, {attr_float("clip", 1.0f)}), "GRU with clip"},
      {"GRU direction Forward",
       node("GRU", {"x", "w", "r"}, {"y"},
            {attr_int("linear_before_reset", 1), attr_string("direction", "Forward"), attr_int("hidden_size", 2)}),
       "GRU with a malformed direction"},
      {"GRU no hidden size", node("GRU", {"x", "w", "r"}, {"y"}, {attr_int("linear_before_reset", 1)}),
       "GRU with no hidden size"},
      {"GRU sequence lengths",
       node("GRU", {"x", "w", "r", "", "lens"}, {"y"},
            {attr_int("linear_before_reset", 1), attr_int("hidden_size", 2)}),
       "GRU with sequence lengths"},
      {"GRU empty fifth input",
       node("GRU", {"x", "w", "r", "", ""}, {"y"}, {attr_int("linear_before_reset", 1), attr_int("hidden_size", 2)}),
       "(compiled)"},
      {"LayerNormalization y, empty, empty", node("LayerNormalization", {"x", "s"}, {"y", "", ""}), "(compiled)"},
      {"LayerNormalization with mean", node("LayerNormalization", {"x", "s"}, {"y", "mean"}),
       "LayerNormalization with its statistics as outputs"},
      {"LayerNormalization stash_type",
       node("LayerNormalization", {"x", "s"}, {"y"}, {attr_int("stash_type", 1), attr_float("epsilon", 1e-3f)}),
       "(compiled)"},
      {"Concat without axis", node("Concat", {"spec"}, {"y"}), "(compiled)"},
  };
  // All rows share this one assertion, so row.what is what identifies the failing one.
  for (const Row &row : rows) EXPECT_EQ(compile_error(row.node), row.text) << row.what;
}

// Calls compile_node directly, so a rejected node would throw out of the test instead of giving an
// error text.
TEST(GraphCompiler, ParametersAndDefaults) {
  NodeRecord n;
  n.op_type = "Gemm";
  // The initialiser order is kind, integer, float, integer list, string; only the member that
  // matches the kind is read.
  n.attributes["alpha"] = AttrValue{AttrValue::Kind::Float, 0, 0.5f, {}, {}};
  // The value 3 shows that any non-zero integer switches the flag on, not just 1. beta and transA
  // are left out so that their defaults show.
  n.attributes["transB"] = AttrValue{AttrValue::Kind::Int, 3, 0, {}, {}};
  OpKind k = compile_node(n);
  EXPECT_EQ(k.code, OpCode::Gemm);
  EXPECT_EQ(k.alpha, 0.5f);
  EXPECT_EQ(k.beta, 1.0f);
  EXPECT_FALSE(k.trans_a);
  EXPECT_TRUE(k.trans_b);

  NodeRecord concat;
  concat.op_type = "Concat";
  // Concat has no default axis, so a missing one comes back as the lowest int64_t instead of a
  // usable number.
  EXPECT_EQ(compile_node(concat).axis, std::numeric_limits<int64_t>::min());
  NodeRecord split;
  split.op_type = "Split";
  // The unnamed middle output still counts as a part, hence 3 and not 2.
  split.outputs = {"a", "", "c"};
  EXPECT_EQ(compile_node(split).parts, 3u);
  NodeRecord ln;
  ln.op_type = "LayerNormalization";
  EXPECT_EQ(compile_node(ln).axis, -1);
  EXPECT_EQ(compile_node(ln).epsilon, 1e-5f);
  // Ties a number in the operator table to its enumerator: Pow has the highest Binary number, so
  // an enumerator inserted before it in BinaryOp would show here.
  NodeRecord pow;
  pow.op_type = "Pow";
  EXPECT_EQ(compile_node(pow).binary, BinaryOp::Pow);
  NodeRecord conv;
  conv.op_type = "Conv";
  // Four different pads and two different strides make any swap of positions visible. Dilations
  // are left out and have to come back as {1, 1}.
  conv.attributes["pads"] = AttrValue{AttrValue::Kind::Ints, 0, 0, {1, 2, 3, 4}, {}};
  conv.attributes["strides"] = AttrValue{AttrValue::Kind::Ints, 0, 0, {2, 3}, {}};
  const OpKind ck = compile_node(conv);
  EXPECT_EQ(ck.pads, (std::array<uint64_t, 4>{1, 2, 3, 4}));
  EXPECT_EQ(ck.strides, (std::array<uint64_t, 2>{2, 3}));
  EXPECT_EQ(ck.dilations, (std::array<uint64_t, 2>{1, 1}));
  NodeRecord gru;
  gru.op_type = "GRU";
  gru.attributes["linear_before_reset"] = AttrValue{AttrValue::Kind::Int, 1, 0, {}, {}};
  gru.attributes["hidden_size"] = AttrValue{AttrValue::Kind::Int, 8, 0, {}, {}};
  gru.attributes["direction"] = AttrValue{AttrValue::Kind::String, 0, 0, {}, "bidirectional"};
  const OpKind gk = compile_node(gru);
  EXPECT_EQ(gk.direction, GruDirection::Bidirectional);
  EXPECT_EQ(gk.hidden_size, 8u);
  // compile_node never sets this field for a GRU, so it has to keep its initial value.
  EXPECT_FALSE(gk.weights_transposed);
}

// The rows cover a swapped order, an extra input, an empty list, and a name with a quote and a
// backslash, which has to appear escaped in the message.
TEST(GraphCompiler, InputAndOutputCheck) {
  struct Row {
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
    const char *text;
  };
  const Row rows[] = {
      {{"state_in", "spec"},
       {"spec_e", "state_out"},
       R"(a model with inputs ["state_in", "spec"] and outputs ["spec_e", "state_out"])"},
      {{"spec", "state_in", "extra"},
       {"spec_e", "state_out"},
       R"(a model with inputs ["spec", "state_in", "extra"] and outputs ["spec_e", "state_out"])"},
      {{}, {"x"}, R"(a model with inputs [] and outputs ["x"])"},
      {{"sp\"ec\\"}, {"spec_e"}, R"(a model with inputs ["sp\"ec\\"] and outputs ["spec_e"])"},
  };
  for (const Row &row : rows) {
    test::GraphSpec spec;
    spec.inputs = row.inputs;
    spec.outputs = row.outputs;
    const Expected<BuiltGraph> r = build_graph(test::model_bytes(spec));
    // ASSERT ends the test here, because r.error() on the next line has meaning only for a failed
    // result.
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), row.text);
  }
  // Initializers listed among the graph inputs are not inputs of the model.
  test::GraphSpec spec;
  // The weight w comes first, so unless it is dropped both the count and the order of the inputs
  // differ from what check_model_io wants.
  spec.inputs = {"w", "spec", "state_in"};
  spec.initializers.push_back(test::float_tensor("w", {1}, {1.0f}));
  EXPECT_TRUE(build_graph(test::model_bytes(spec)).ok());
}

}  // namespace
}  // namespace tuvo::mufflet
