// The ONNX backend node test cases of every supported operator, generated at test time
// by python3-onnx: each runs through the engine's own reader, compiler and executor.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/engine_test_support.h"
#include "engine/graph_compiler.h"
#include "engine/onnx_reader.h"

namespace tuvo::mufflet {
namespace {

namespace fs = std::filesystem;

// Cases whose form the engine refuses by design, with the refusal it must give.
std::optional<std::string> expected_refusal(const std::string &name) {
  // The test_gru_lbr_ names fall through to the end and must run, while a name such as
  // test_gru_defaults gets this refusal. run_case compares the whole text, so it has to change
  // together with the engine's message.
  if (name.starts_with("test_gru_") && !name.starts_with("test_gru_lbr_"))
    return "a GRU other than linear-before-reset, sequence first";
  if (name == "test_conv_with_autopad_same") return "Conv with automatic padding";
  // No operator computes on int64 values.
  if (name == "test_pow_types_float32_int64" || name == "test_pow_types_int64_float32" ||
      name == "test_pow_types_int64_int64")
    return "int64 values where floats were expected";
  return std::nullopt;
}

// run_case compares the compiler's failure text with this one to pick the cases it retries with a
// single output, so the two must stay equal.
constexpr const char *kStatistics = "LayerNormalization with its statistics as outputs";

// A case adds to one counter at most; one stopped by a fatal assertion adds to none.
struct CaseResult {
  int passed = 0;
  int refused = 0;
  int skipped = 0;
};

// On failure the result is empty and why holds the decoder's text; on success why is left as it
// was.
std::optional<Tensor> read_tensor(const fs::path &path, std::string &why) {
  const test::ByteString bytes = test::read_bytes(path);
  Expected<Initializer> r = decode_tensor_message(bytes);
  if (!r.ok()) {
    why = r.error();
    return std::nullopt;
  }
  return std::move(r.value().value);
}

// NaN matches only NaN, and an infinity must have the same sign. Otherwise a small absolute term
// covers values near zero and a relative one the rest: for want = 100 the limit is about 0.001.
bool close(float got, float want) {
  if (std::isnan(want)) return std::isnan(got);
  if (std::isinf(want)) return got == want;
  return std::fabs(got - want) <= 1e-6f + 1e-5f * std::fabs(want);
}

// Returns void because gtest's ASSERT macros leave the function with a bare return; the caller's
// loop then goes on to the next case.
void run_case(const fs::path &dir, const std::string &name, CaseResult &result) {
  SCOPED_TRACE(name);
  const test::ByteString bytes = test::read_bytes(dir / "model.onnx");
  Expected<DecodedModel> model = decode_model(bytes);
  ASSERT_TRUE(model.ok()) << model.error();
  const GraphRecord &g = model.value().graph;
  ASSERT_EQ(g.nodes.size(), 1u);
  const NodeRecord &node = g.nodes[0];
  Expected<OpKind> kind = compile_node_checked(node);
  const std::optional<std::string> refusal = expected_refusal(name);
  // A refusal may come here from the compiler or, when the node compiles, later from execute_node;
  // either place counts once.
  if (refusal && !kind.ok()) {
    EXPECT_EQ(kind.error(), *refusal);
    ++result.refused;
    return;
  }
  size_t checked_outputs = g.outputs.size();
  if (!kind.ok() && kind.error() == kStatistics) {
    // The statistics outputs are refused; the normalised output is still checked.
    NodeRecord y_only = node;
    y_only.outputs.resize(1);
    kind = compile_node_checked(y_only);
    checked_outputs = 1;
  }
  ASSERT_TRUE(kind.ok()) << kind.error();
  std::map<std::string, Tensor> values;
  std::string why;
  for (size_t j = 0; j < g.inputs.size(); ++j) {
    auto t = read_tensor(dir / "test_data_set_0" / ("input_" + std::to_string(j) + ".pb"), why);
    // Test data the reader can't decode, for instance because of its element type, skips the case
    // instead of failing it.
    if (!t) {
      ++result.skipped;
      std::cout << "  skipped " << name << ": " << why << "\n";
      return;
    }
    values[g.inputs[j]] = std::move(*t);
  }
  std::vector<Tensor> expected;
  for (size_t j = 0; j < checked_outputs; ++j) {
    auto t = read_tensor(dir / "test_data_set_0" / ("output_" + std::to_string(j) + ".pb"), why);
    if (!t) {
      ++result.skipped;
      std::cout << "  skipped " << name << ": " << why << "\n";
      return;
    }
    expected.push_back(std::move(*t));
  }
  std::vector<const Tensor *> inputs;
  for (const std::string &n : node.inputs) {
    const auto it = values.find(n);
    // An absent optional input keeps its slot as a null pointer, so the inputs after it stay at
    // their positions.
    inputs.push_back(n.empty() || it == values.end() ? nullptr : &it->second);
  }
  const Expected<Outputs> outputs = execute_node(kind.value(), inputs);
  if (refusal) {
    ASSERT_FALSE(outputs.ok()) << "refused by design";
    EXPECT_EQ(outputs.error(), *refusal);
    ++result.refused;
    return;
  }
  ASSERT_TRUE(outputs.ok()) << outputs.error();
  // Extra outputs are accepted, but fewer would let the loop below index past the end.
  ASSERT_GE(outputs.value().size(), expected.size());
  for (size_t j = 0; j < expected.size(); ++j) {
    const Tensor &got = outputs.value()[j];
    const Tensor &want = expected[j];
    EXPECT_EQ(got.shape, want.shape) << "output " << j;
    ASSERT_TRUE(want.is_float()) << "output " << j;
    ASSERT_EQ(got.floats.size(), want.floats.size()) << "output " << j;
    int bad = 0;
    // Stops after five bad values per output to keep the report short when a whole tensor is
    // wrong.
    for (size_t i = 0; i < want.floats.size() && bad < 5; ++i) {
      if (!close(got.floats[i], want.floats[i])) {
        ++bad;
        ADD_FAILURE() << "output " << j << " value " << i << ": " << got.floats[i] << " for " << want.floats[i];
      }
    }
  }
  ++result.passed;
}

class NodeCases : public ::testing::TestWithParam<const char *> {};

TEST_P(NodeCases, PassOrAreRefusedByDesign) {
  const fs::path root = fs::path(MUFFLET_FIXTURE_DIR) / "node";
  std::ifstream index(root / "cases.txt");
  if (!index) GTEST_SKIP() << "node cases missing: ctest makes them with /usr/bin/python3 and python3-onnx";
  CaseResult result;
  std::string line;
  while (std::getline(index, line)) {
    std::istringstream words(line);
    std::string op_type, name;
    words >> op_type >> name;
    // The case name is also its folder under root. A blank line leaves op_type empty, which
    // matches no parameter.
    if (op_type == GetParam()) run_case(root / name, name, result);
  }
  std::cout << GetParam() << ": " << result.passed << " passed, " << result.refused << " refused, " << result.skipped
            << " skipped (element types the engine does not read)\n";
  // Skipped cases don't count, so an operator whose data can't be read, or that has no line in the
  // index, fails here rather than passing unseen.
  EXPECT_GT(result.passed + result.refused, 0) << "no case ran";
}

INSTANTIATE_TEST_SUITE_P(Operators, NodeCases,
                         ::testing::Values("Identity", "Relu", "Sigmoid", "Tanh", "Sqrt", "Log", "Add", "Sub", "Mul",
                                           "Div", "Pow", "Reshape", "Transpose", "Slice", "Split", "Squeeze",
                                           "Unsqueeze", "Concat", "Flatten", "Gather", "ReduceSum", "Conv", "Gemm",
                                           "MatMul", "LayerNormalization", "GRU"),
                         [](const auto &param_info) { return std::string(param_info.param); });

}  // namespace
}  // namespace tuvo::mufflet
