/*
 * Checks the single-frame run on small graphs that are mostly built through the real graph
 * builder, so folding and joining apply here as they do for a model file. The success tests feed
 * the state of one call into the next and compare whole vectors. The failure tests pin the exact
 * error text, which tells apart the stage that refused: an operator, the collection of outputs or
 * the final size check.
 */
#include "engine/frame_step.h"

#include <gtest/gtest.h>

#include <numeric>

#include "engine/engine_test_support.h"
#include "engine/graph_builder.h"

namespace tuvo::mufflet {
namespace {

using test::float_tensor;
using test::int_tensor;
using test::node;

// A failed build is recorded without stopping the test, and the model then keeps an empty graph.
// The caller picks initial_state freely; its length is the state size that run_model_step will
// demand of the graph's last output.
NoiseModel model_of(const test::GraphSpec &spec, std::vector<float> initial_state) {
  Expected<BuiltGraph> built = build_graph(test::model_bytes(spec));
  EXPECT_TRUE(built.ok()) << (built.ok() ? "" : built.error());
  NoiseModel m;
  if (built.ok()) m.graph = std::move(built.value().graph);
  m.initial_state = std::move(initial_state);
  m.window = vorbis_window();
  return m;
}

// Counts up in steps of one, so ramp(3, 7) is 7, 8, 9. Distinct values make a shifted or reordered
// result show up, and whole numbers this small are exact in float.
std::vector<float> ramp(size_t n, float start) {
  std::vector<float> v(n);
  std::iota(v.begin(), v.end(), start);
  return v;
}

// A state_out of another shape but the right count is accepted, in row-major order.
TEST(FrameStep, StateCarriesFromFrameToFrame) {
  test::GraphSpec g;
  g.nodes = {node("Identity", {"spec"}, {"spec_e"}), node("Add", {"state_in", "one"}, {"bumped"}),
             node("Reshape", {"bumped", "row"}, {"state_out"})};
  g.initializers = {float_tensor("one", {1}, {1.0f}), int_tensor("row", {2}, {1, 3})};
  const NoiseModel m = model_of(g, {0.5f, 0.0f, -1.0f});
  std::vector<float> state = m.initial_state;
  const std::vector<float> spectrum = ramp(kSpectrumValues, 0.0f);
  for (int frame = 1; frame <= 3; ++frame) {
    CleanResult<std::vector<float>> r = run_model_step(m, spectrum, state);
    ASSERT_TRUE(r.ok()) << r.error().message();
    EXPECT_EQ(r.value(), spectrum);
    const float f = static_cast<float>(frame);
    // Each frame adds one to the state left by the frame before: after frame 2 it is 2.5, 2, 1. A
    // run that restarted from initial_state would give 1.5, 1, 0 again. These sums are exact in
    // binary, so plain equality works.
    EXPECT_EQ(state, (std::vector<float>{0.5f + f, f, -1.0f + f}));
  }
}

TEST(FrameStep, FoldedConstantOutputIsCopiedEveryFrame) {
  test::GraphSpec g;
  // The first Identity reads a constant, so it is folded at build and spec_e becomes a constant
  // slot that no op writes at run time.
  g.nodes = {node("Identity", {"fixed"}, {"spec_e"}), node("Identity", {"state_in"}, {"state_out"})};
  g.initializers = {float_tensor("fixed", {1, 1, 161, 2}, ramp(kSpectrumValues, 7.0f))};
  const NoiseModel m = model_of(g, {1.0f, 2.0f});
  std::vector<float> state = m.initial_state;
  // The second pass is the one that matters: had the first moved the constant out of the graph,
  // its values would be gone here.
  for (int frame = 0; frame < 2; ++frame) {
    CleanResult<std::vector<float>> r = run_model_step(m, std::vector<float>(kSpectrumValues, 0.0f), state);
    ASSERT_TRUE(r.ok()) << r.error().message();
    EXPECT_EQ(r.value(), ramp(kSpectrumValues, 7.0f));
    EXPECT_EQ(state, (std::vector<float>{1.0f, 2.0f}));
  }
}

TEST(FrameStep, Failures) {
  struct Case {
    const char *name;
    test::GraphSpec graph;
    std::string message;
  };
  std::vector<Case> cases;
  {
    test::GraphSpec g;
    // 323 values: the spectrum and one more.
    g.nodes = {node("Reshape", {"spec", "flat"}, {"f"}),
               node("Concat", {"f", "extra"}, {"spec_e"}, {test::attr_int("axis", 0)}),
               node("Identity", {"state_in"}, {"state_out"})};
    g.initializers = {int_tensor("flat", {1}, {322}), float_tensor("extra", {1}, {0.0f})};
    cases.push_back({"spectrum of 323 values", g, "the model's outputs have the wrong size"});
  }
  {
    test::GraphSpec g;
    g.nodes = {node("Identity", {"spec"}, {"spec_e"}),
               node("Concat", {"state_in", "state_in"}, {"state_out"}, {test::attr_int("axis", 0)})};
    // Joining the two state values to themselves gives 4 where initial_state has 2, while the
    // spectrum keeps its right size.
    cases.push_back({"state grows", g, "the model's outputs have the wrong size"});
  }
  {
    test::GraphSpec g;
    g.nodes = {node("Identity", {"spec"}, {"spec_e"})};
    // The output slot does hold a value here, but an int64 one, and the float check answers with
    // the same message as for an empty slot.
    g.initializers = {int_tensor("state_out", {2}, {1, 2})};
    cases.push_back({"int64 output", g, "an output was never computed"});
  }
  {
    test::GraphSpec g;
    g.nodes = {node("Add", {"spec", "three"}, {"spec_e"}), node("Identity", {"state_in"}, {"state_out"})};
    g.initializers = {float_tensor("three", {3}, {1, 2, 3})};
    // The last dimensions, 2 and 3, differ and neither is 1. The operator's own text comes through
    // without a prefix.
    cases.push_back({"operator failure", g, "[1, 1, 161, 2] and [3] do not broadcast"});
  }
  for (const Case &c : cases) {
    Expected<BuiltGraph> built = build_graph(test::model_bytes(c.graph));
    ASSERT_TRUE(built.ok()) << c.name << ": " << built.error();
    NoiseModel m;
    m.graph = std::move(built.value().graph);
    m.initial_state = {1.0f, 2.0f};
    std::vector<float> state = m.initial_state;
    CleanResult<std::vector<float>> r = run_model_step(m, std::vector<float>(kSpectrumValues, 1.0f), state);
    ASSERT_FALSE(r.ok()) << c.name;
    EXPECT_EQ(r.error().kind(), ErrorKind::Other) << c.name;
    EXPECT_EQ(r.error().message(), c.message) << c.name;
  }
}

// A graph built by hand rather than by the builder may lack outputs.
TEST(FrameStep, GraphWithTooFewOutputs) {
  // Two empty value slots give the run a table just large enough for both inputs, and with no ops
  // the inputs stay where they were put.
  NoiseModel m;
  m.graph.values.resize(2);
  m.graph.inputs = {0, 1};
  m.initial_state = {0.0f};
  std::vector<float> state = m.initial_state;
  const std::vector<float> spectrum(kSpectrumValues, 0.0f);
  EXPECT_EQ(run_model_step(m, spectrum, state).error().message(), "the model gave no state");
  // Slot 1 is the state input itself, so one output is collected and the run stops at the count,
  // before any size is compared.
  m.graph.outputs = {1};
  // The failed call above emptied state, so it is filled again.
  state = m.initial_state;
  EXPECT_EQ(run_model_step(m, spectrum, state).error().message(), "the model gave no output");
}

}  // namespace
}  // namespace tuvo::mufflet
