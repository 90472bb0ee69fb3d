/*
 * Checks what the builder leaves in a compiled graph: which ops survive, in which order, and which
 * weights were transposed, packed or kept by rows. Most tests describe a tiny model, encode it to
 * bytes, build it and inspect the ops and constant slots without running anything. The last two
 * also run the graph, because absent inputs and repeated writers of a slot show their effect only
 * then. Slot numbers follow the order in which names are first met, so reordering initializers or
 * nodes in a test shifts the numbers it expects.
 */
#include <gtest/gtest.h>

#include "engine/engine_test_support.h"
#include "engine/graph_builder.h"
#include "engine/kernels.h"

namespace tuvo::mufflet {
namespace {

using test::attr_int;
using test::float_tensor;
using test::int_tensor;
using test::node;

// The metadata pair goes through encoding and decoding with each graph, so its check covers that
// path too. A failed build is recorded and yields an empty graph, which is why callers check sizes
// before they index ops.
Graph build(const test::GraphSpec &spec) {
  Expected<BuiltGraph> r = build_graph(test::model_bytes(spec, {{"model_type", "dpdfnet"}}));
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error());
  if (!r.ok()) return {};
  EXPECT_EQ(r.value().metadata.at("model_type"), "dpdfnet");
  return std::move(r.value().graph);
}

// Lists the ops that are left to run: folded ops and functions joined to a product do not appear.
std::vector<OpCode> codes(const Graph &g) {
  std::vector<OpCode> out;
  for (const Op &op : g.ops) out.push_back(op.kind.code);
  return out;
}

// 161 × 2 makes the 322 values of one spectrum frame.
Tensor spec_input() {
  return Tensor::zeros({1, 1, 161, 2});
}

TEST(GraphBuilder, FoldsConstantChainsAndKeepsFileOrder) {
  test::GraphSpec spec;
  spec.initializers = {float_tensor("w", {2, 3}, {1, 2, 3, 4, 5, 6}), int_tensor("shape", {1}, {6})};
  spec.nodes = {
      node("Transpose", {"w"}, {"wt"}),
      node("Reshape", {"wt", "shape"}, {"flat"}),
      node("Identity", {"state_in"}, {"state_out"}),
      node("Identity", {"spec"}, {"spec_e"}),
  };
  const Graph g = build(spec);
  // Transpose and Reshape read nothing but constants and vanish; the two Identity ops read graph
  // inputs and must stay.
  EXPECT_EQ(codes(g), (std::vector<OpCode>{OpCode::Unary, OpCode::Unary}));
  // The folded result is a constant of its slot: the slot order is initializers first,
  // then inputs, then node names in file order.
  const auto &flat = g.values[5];
  // Counting names as they are met: w 0, shape 1, spec 2, state_in 3, wt 4, flat 5.
  ASSERT_TRUE(flat.has_value());
  EXPECT_EQ(flat->shape, Shape{6});
  // The rows 1 2 3 and 4 5 6 become the rows 1 4, 2 5 and 3 6, which Reshape then reads out in
  // order.
  EXPECT_EQ(flat->floats, (std::vector<float>{1, 4, 2, 5, 3, 6}));
  EXPECT_EQ(g.inputs, (std::vector<Slot>{2, 3}));
}

// The graph is built but never run, so the weights need not fit the shape of spec. Both GRU
// weights are [1, 6, 2] because 6 is three gates times a hidden size of 2.
TEST(GraphBuilder, PretransposesConstantGemmAndGruWeights) {
  test::GraphSpec spec;
  spec.initializers = {float_tensor("b", {3, 2}, {1, 2, 3, 4, 5, 6}),
                       float_tensor("gw", {1, 6, 2}, std::vector<float>(12, 0.5f)),
                       float_tensor("gr", {1, 6, 2}, std::vector<float>(12, 0.25f))};
  spec.nodes = {
      node("Gemm", {"spec", "b"}, {"g1"}, {attr_int("transB", 1)}),
      node("Gemm", {"spec", "state_in"}, {"g2"}, {attr_int("transB", 1)}),
      node("GRU", {"spec", "gw", "gr"}, {"y"}, {attr_int("linear_before_reset", 1), attr_int("hidden_size", 2)}),
      node("GRU", {"spec", "gw", "state_in"}, {"y2"}, {attr_int("linear_before_reset", 1), attr_int("hidden_size", 2)}),
  };
  const Graph g = build(spec);
  // All four nodes read spec, which is no constant, so none is folded away.
  ASSERT_EQ(g.ops.size(), 4u);
  const Op &gemm = g.ops[0];
  EXPECT_FALSE(gemm.kind.trans_b);
  ASSERT_TRUE(gemm.inputs[1].has_value());
  // The op now points at a new slot with the transposed copy: the rows 1 2, 3 4, 5 6 turn into 1 3
  // 5 and 2 4 6.
  const Tensor &bt = *g.values[*gemm.inputs[1]];
  EXPECT_EQ(bt.shape, (Shape{2, 3}));
  EXPECT_EQ(bt.floats, (std::vector<float>{1, 3, 5, 2, 4, 6}));
  EXPECT_TRUE(g.values[0].has_value()) << "the copied weight keeps its constant";
  EXPECT_TRUE(g.ops[1].kind.trans_b) << "a weight computed at run time stays as it is";
  EXPECT_TRUE(g.ops[2].kind.weights_transposed);
  EXPECT_EQ(g.values[*g.ops[2].inputs[1]]->shape, (Shape{1, 2, 6}));
  EXPECT_EQ(g.values[*g.ops[2].inputs[2]]->shape, (Shape{1, 2, 6}));
  // One flag covers both GRU weights, so they are transposed together or not at all. Here the
  // recurrent weight is state_in, which leaves the constant gw untransposed as well.
  EXPECT_FALSE(g.ops[3].kind.weights_transposed);
}

// A Gemm on packed weights takes in the element-wise function right after it when
// nothing else needs its result; otherwise both stay.
TEST(GraphBuilder, JoinsAFunctionToTheProductBeforeIt) {
  using U = OpCode;
  struct Row {
    const char *what;
    std::vector<test::Proto> nodes;
    std::vector<OpCode> ops;
  };
  // These nodes are shared by the rows below. The product turns [1, 322] into [1, 4], and its
  // transB is cleared at build because w is constant; without that step the weight would not be
  // packed and nothing could be joined.
  const auto flat = node("Reshape", {"spec", "row"}, {"flat"});
  const auto product = node("Gemm", {"flat", "w"}, {"g"}, {attr_int("transB", 1)});
  const auto tanh = node("Tanh", {"g"}, {"t"});
  const auto spec_e = node("Identity", {"spec"}, {"spec_e"});
  const auto state_out = node("Identity", {"state_in"}, {"state_out"});
  // The first row meets every condition for joining, and each later row breaks one of them.
  const std::vector<Row> rows = {
      {"joined", {flat, product, tanh, spec_e, state_out}, {U::Reshape, U::Gemm, U::Unary, U::Unary}},
      {"result read again",
       {flat, product, tanh, node("Add", {"g", "t"}, {"x"}), spec_e, state_out},
       {U::Reshape, U::Gemm, U::Unary, U::Binary, U::Unary, U::Unary}},
      {"result is a graph output",
       {flat, node("Gemm", {"flat", "w"}, {"spec_e"}, {attr_int("transB", 1)}), node("Tanh", {"spec_e"}, {"t"}),
        state_out},
       {U::Reshape, U::Gemm, U::Unary, U::Unary}},
      {"weight computed per frame",
       {flat, node("Gemm", {"flat", "state_in"}, {"g"}, {attr_int("transB", 1)}), tanh, spec_e, state_out},
       {U::Reshape, U::Gemm, U::Unary, U::Unary, U::Unary}},
      {"function not next",
       {flat, product, state_out, tanh, spec_e},
       {U::Reshape, U::Gemm, U::Unary, U::Unary, U::Unary}},
      {"next is no function",
       {flat, product, node("Add", {"g", "g"}, {"t"}), spec_e, state_out},
       {U::Reshape, U::Gemm, U::Binary, U::Unary, U::Unary}},
  };
  for (const Row &row : rows) {
    test::GraphSpec spec;
    spec.initializers = {int_tensor("row", {2}, {1, 322}), float_tensor("w", {4, 322}, std::vector<float>(1288, 0.5f))};
    spec.nodes = row.nodes;
    const Graph g = build(spec);
    EXPECT_EQ(codes(g), row.ops) << row.what;
    // Keeps the index below in range when the build failed; in these rows op 1 is the Gemm.
    if (g.ops.size() < 2) continue;
    // Joining removes exactly one op and nothing else here is folded, so five nodes with four ops
    // left mean a join.
    const bool joined = row.ops.size() + 1 == row.nodes.size();
    EXPECT_EQ(g.ops[1].kind.then.has_value(), joined) << row.what;
    if (joined) {
      EXPECT_EQ(*g.ops[1].kind.then, UnaryOp::Tanh);
    }
  }
}

// A product of what a Relu made (alone or joined to the product before) keeps its weight
// by rows too; one of other inputs keeps only panels.
TEST(GraphBuilder, KeepsRowsForProductsOfReluOutputs) {
  test::GraphSpec spec;
  spec.initializers = {int_tensor("row", {2}, {1, 322}), float_tensor("w", {4, 322}, std::vector<float>(1288, 0.5f)),
                       float_tensor("v", {3, 4}, std::vector<float>(12, 0.25f))};
  spec.nodes = {node("Reshape", {"spec", "row"}, {"flat"}),
                node("Relu", {"flat"}, {"r"}),
                node("Gemm", {"r", "w"}, {"g"}, {attr_int("transB", 1)}),
                node("Relu", {"g"}, {"gr"}),
                node("Gemm", {"gr", "v"}, {"h"}, {attr_int("transB", 1)}),
                node("Gemm", {"flat", "w"}, {"k"}, {attr_int("transB", 1)}),
                node("Identity", {"spec"}, {"spec_e"}),
                node("Identity", {"state_in"}, {"state_out"})};
  // Joining runs before the search for Relu inputs. The product g therefore already writes gr
  // itself, and h must recognise a Gemm that ends in Relu as the maker of its input.
  const Graph g = build(spec);
  std::vector<bool> rows;
  for (const Op &op : g.ops) {
    if (op.kind.code != OpCode::Gemm) continue;
    ASSERT_TRUE(op.kind.packed);
    EXPECT_FALSE(op.kind.packed->inputs.at(0).skips_zero_rows()) << "panels stay for inputs with few zeros";
    rows.push_back(op.kind.packed->by_rows.size() == 1 && op.kind.packed->by_rows[0].skips_zero_rows());
  }
  // In file order: g reads r from a separate Relu, h reads gr from the joined one, and k reads
  // flat, which a Reshape made.
  EXPECT_EQ(rows, (std::vector<bool>{true, true, false}));
}

// In each braced spec the nodes come first and the initializers second. The prefix "folding: "
// marks an error thrown by an operator run at build time; errors from transposing a weight carry
// none.
TEST(GraphBuilder, FailuresWhileFoldingOrPretransposing) {
  struct Row {
    const char *what;
    test::GraphSpec spec;
    const char *text;
  };
  std::vector<Row> rows;
  // Both inputs are constants, so the op runs during the build, where six values cannot fill four
  // places.
  rows.push_back({"shape mismatch in a folded Reshape",
                  {{node("Reshape", {"w", "shape"}, {"r"})},
                   {float_tensor("w", {2, 3}, {1, 2, 3, 4, 5, 6}), int_tensor("shape", {1}, {4})}},
                  "folding: Reshape of [2, 3] to [4]"});
  // An empty name stands for an omitted input, and omitted inputs do not hold back folding. An op
  // with no others is thus run at once and refuses the gap itself.
  rows.push_back({"op without any input", {{node("Relu", {""}, {"r"})}, {}}, "folding: input 0 is missing"});
  // Because spec is known only at run time this Gemm is not folded, and the weight is refused when
  // the builder goes to transpose it.
  rows.push_back({"int64 Gemm weight",
                  {{node("Gemm", {"spec", "b"}, {"g"}, {attr_int("transB", 1)})}, {int_tensor("b", {1, 1}, {1})}},
                  "int64 values where floats were expected"});
  rows.push_back({"one-dimensional Gemm weight",
                  {{node("Gemm", {"spec", "b"}, {"g"}, {attr_int("transB", 1)})}, {float_tensor("b", {2}, {1, 2})}},
                  "a matrix with fewer than two dimensions"});
  for (const Row &row : rows) {
    const Expected<BuiltGraph> r = build_graph(test::model_bytes(row.spec));
    ASSERT_FALSE(r.ok()) << row.what;
    EXPECT_EQ(r.error(), row.text) << row.what;
  }
}

TEST(GraphBuilder, MissingNamesAndLaterProducersAreAbsentAtRun) {
  // "missing" is produced by nothing; "late" only by a node after its reader: both reach
  // the reader as absent inputs, which the operator refuses when it runs.
  test::GraphSpec missing;
  missing.nodes = {node("Add", {"spec", "missing"}, {"spec_e"}), node("Identity", {"state_in"}, {"state_out"})};
  const Graph g1 = build(missing);
  // The inner handler checks the text and must throw again, since EXPECT_THROW fails if nothing
  // leaves its block.
  EXPECT_THROW(
      {
        try {
          (void)test::run_graph(g1, spec_input(), Tensor::zeros({2}));
        } catch (const EngineFailure &f) {
          EXPECT_EQ(f.text(), "input 1 is missing");
          throw;
        }
      },
      EngineFailure);

  // Ops are not sorted by dependency: the reader of late runs first and finds its slot still
  // empty.
  test::GraphSpec cycle;
  cycle.nodes = {node("Identity", {"late"}, {"spec_e"}), node("Identity", {"spec"}, {"late"}),
                 node("Identity", {"state_in"}, {"state_out"})};
  const Graph g2 = build(cycle);
  try {
    (void)test::run_graph(g2, spec_input(), Tensor::zeros({2}));
    // Reached only when the run did not throw, which would otherwise pass unnoticed.
    ADD_FAILURE() << "the reader of a later result must fail";
  } catch (const EngineFailure &f) {
    EXPECT_EQ(f.text(), "input 0 is missing");
  }
}

TEST(GraphBuilder, LaterWriterOfASlotWinsAndAnEmptyGraphBuilds) {
  test::GraphSpec spec;
  spec.initializers = {float_tensor("two", {}, {2.0f})};
  spec.nodes = {node("Identity", {"spec"}, {"spec_e"}), node("Mul", {"spec", "two"}, {"spec_e"}),
                node("Identity", {"state_in"}, {"state_out"})};
  const Graph g = build(spec);
  Tensor in = Tensor::of_floats({1, 1, 161, 2}, std::vector<float>(322, 1.5f));
  const auto [out, state] = test::run_graph(g, in, Tensor::of_floats({2}, {1, 2}));
  // Both nodes write spec_e: the first leaves 1.5, the second 1.5 × 2 = 3, so 3 shows that the
  // later one stands.
  EXPECT_EQ(out.floats[0], 3.0f);
  EXPECT_EQ(state.floats, (std::vector<float>{1, 2}));

  const Graph empty = build(test::GraphSpec{});
  EXPECT_TRUE(empty.ops.empty());
  // The two inputs and two outputs still get their slots, though no op fills the outputs.
  EXPECT_EQ(empty.values.size(), 4u);
}

}  // namespace
}  // namespace tuvo::mufflet
