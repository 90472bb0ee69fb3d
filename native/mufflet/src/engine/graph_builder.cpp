#include "engine/graph_builder.h"

#include <algorithm>
#include <limits>
#include <set>

#include "engine/executor.h"
#include "engine/graph_compiler.h"
#include "engine/kernels.h"

namespace tuvo::mufflet {

namespace {

bool holds_constant(const Graph &g, const std::optional<Slot> &slot) {
  return slot && *slot < g.values.size() && g.values[*slot].has_value();
}

bool all_ready(const Graph &g, const Op &op) {
  return std::all_of(op.inputs.begin(), op.inputs.end(),
                     [&](const std::optional<Slot> &s) { return !s || holds_constant(g, s); });
}

std::vector<const Tensor *> constant_inputs(const Graph &g, const Op &op) {
  std::vector<const Tensor *> list;
  list.reserve(op.inputs.size());
  for (const auto &s : op.inputs) list.push_back(holds_constant(g, s) ? &*g.values[*s] : nullptr);
  return list;
}

// Stores a transposed copy of a constant input in a new slot and points the op at it.
bool pretranspose_input(Graph &g, Op &op, size_t index) {
  if (index >= op.inputs.size() || !holds_constant(g, op.inputs[index])) return false;
  const Tensor &weight = *g.values[*op.inputs[index]];
  (void)expect_floats(weight);
  Tensor copy = swap_last_axes(weight);
  g.values.emplace_back(std::move(copy));
  op.inputs[index] = g.values.size() - 1;
  return true;
}

// The constant float matrices of input index, one per leading index: [K, N] gives one,
// [D, K, N] gives D; with hidden > 0 each is a recurrent weight [K, 3 × hidden], packed
// by gate blocks when the hidden size fills whole panels. Empty when the input is not
// such a constant.
std::vector<PackedMatrix> pack_input(const Graph &g, const Op &op, size_t index, size_t rank, uint64_t hidden = 0) {
  if (index >= op.inputs.size() || !holds_constant(g, op.inputs[index])) return {};
  const Tensor &w = *g.values[*op.inputs[index]];
  if (!w.is_float() || w.rank() != rank) return {};
  const uint64_t k = w.shape[rank - 2];
  const uint64_t n = w.shape[rank - 1];
  if (hidden > 0 && n != 3 * hidden) return {};
  // Gate blocks pad every gate to whole panels: only worth it when nothing is padded.
  if (hidden % PackedMatrix::panel_width_for() != 0) hidden = 0;
  const uint64_t count = rank == 3 ? w.shape[0] : 1;
  std::vector<PackedMatrix> packed;
  packed.reserve(count);
  const std::span<const float> data(w.floats);
  for (uint64_t d = 0; d < count; ++d) {
    const std::span<const float> part = data.subspan(d * k * n, k * n);
    packed.push_back(hidden > 0 ? PackedMatrix::by_gate_blocks(part, k, hidden) : PackedMatrix(part, k, n));
  }
  return packed;
}

void pack_weights(const Graph &g, Op &op) {
  auto weights = std::make_shared<PackedWeights>();
  if (op.kind.code == OpCode::Gemm && !op.kind.trans_b) {
    weights->inputs = pack_input(g, op, 1, 2);
    if (weights->inputs.empty()) return;
  } else if (op.kind.code == OpCode::Gru && op.kind.weights_transposed) {
    // A hidden size that does not match the weights fails in the op; nothing to pack then.
    if (op.kind.hidden_size == 0 || op.kind.hidden_size > std::numeric_limits<uint64_t>::max() / 3) return;
    weights->inputs = pack_input(g, op, 1, 3, op.kind.hidden_size);
    weights->recurrent = pack_input(g, op, 2, 3, op.kind.hidden_size);
    if (weights->inputs.empty() || weights->recurrent.size() != weights->inputs.size()) return;
  } else {
    return;
  }
  op.kind.packed = std::move(weights);
}

void fold_and_pretranspose(Graph &g, std::vector<Op> compiled) {
  for (Op &op : compiled) {
    if (all_ready(g, op)) {
      const std::vector<const Tensor *> inputs = constant_inputs(g, op);
      Outputs results;
      try {
        results = run_node(op.kind, inputs);
      } catch (const EngineFailure &f) {
        fail("folding: " + f.text());
      }
      for (size_t i = 0; i < results.size() && i < op.outputs.size(); ++i) {
        if (op.outputs[i]) g.values[*op.outputs[i]] = std::move(results[i]);
      }
      continue;
    }
    if (op.kind.code == OpCode::Gemm && op.kind.trans_b) {
      if (pretranspose_input(g, op, 1)) op.kind.trans_b = false;
    } else if (op.kind.code == OpCode::Gru && !op.kind.weights_transposed && op.inputs.size() >= 3) {
      if (holds_constant(g, op.inputs[1]) && holds_constant(g, op.inputs[2])) {
        (void)pretranspose_input(g, op, 1);
        (void)pretranspose_input(g, op, 2);
        op.kind.weights_transposed = true;
      }
    }
    pack_weights(g, op);
    g.ops.push_back(std::move(op));
  }
}

bool reads_slot(const Op &op, Slot slot) {
  return std::any_of(op.inputs.begin(), op.inputs.end(), [&](const std::optional<Slot> &s) { return s == slot; });
}

// A Gemm on packed weights whose result only the next op reads, an element-wise function,
// applies that function itself as each panel of results is done (while the next panel
// streams in) and writes where the function wrote. Ops still run in file order.
void join_functions_to_products(Graph &g) {
  std::vector<Op> &ops = g.ops;
  for (size_t i = 0; i + 1 < ops.size(); ++i) {
    Op &gemm = ops[i];
    const Op &next = ops[i + 1];
    if (gemm.kind.code != OpCode::Gemm || !gemm.kind.packed || gemm.kind.then) continue;
    if (next.kind.code != OpCode::Unary || next.inputs.empty() || next.outputs.empty() || !next.outputs[0]) continue;
    const bool one_result =
        !gemm.outputs.empty() && gemm.outputs[0] &&
        std::all_of(gemm.outputs.begin() + 1, gemm.outputs.end(), [](const std::optional<Slot> &s) { return !s; });
    if (!one_result || next.inputs[0] != gemm.outputs[0]) continue;
    const Slot result = *gemm.outputs[0];
    // A constant in the slot would be what the function reads; a later reader or a graph
    // output needs the result itself.
    if (holds_constant(g, result)) continue;
    if (std::find(g.outputs.begin(), g.outputs.end(), result) != g.outputs.end()) continue;
    if (std::any_of(ops.begin() + static_cast<std::ptrdiff_t>(i) + 2, ops.end(),
                    [&](const Op &later) { return reads_slot(later, result); }))
      continue;
    gemm.kind.then = next.kind.unary;
    gemm.outputs = {next.outputs[0]};
    ops.erase(ops.begin() + static_cast<std::ptrdiff_t>(i) + 1);
  }
}

// A Gemm whose input a Relu made (often half of it zeros) also keeps its weight row by
// row, so that a frame with enough zero inputs streams only the rows of the others.
void keep_rows_after_relu(Graph &g) {
  for (size_t i = 0; i < g.ops.size(); ++i) {
    Op &op = g.ops[i];
    if (op.kind.code != OpCode::Gemm || !op.kind.packed || op.kind.packed->inputs.size() != 1 || op.inputs.size() < 2 ||
        !op.inputs[0] || !holds_constant(g, op.inputs[1]))
      continue;
    const Slot input = *op.inputs[0];
    const Op *maker = nullptr;
    for (size_t j = i; j-- > 0;) {
      if (std::find(g.ops[j].outputs.begin(), g.ops[j].outputs.end(), input) != g.ops[j].outputs.end()) {
        maker = &g.ops[j];
        break;
      }
    }
    const bool after_relu =
        maker != nullptr && ((maker->kind.code == OpCode::Unary && maker->kind.unary == UnaryOp::Relu) ||
                             (maker->kind.code == OpCode::Gemm && maker->kind.then == UnaryOp::Relu));
    const Tensor &w = *g.values[*op.inputs[1]];
    if (!after_relu || !w.is_float() || w.rank() != 2) continue;
    auto weights = std::make_shared<PackedWeights>();
    weights->inputs.emplace_back(w.floats, w.shape[0], w.shape[1]);
    weights->by_rows.push_back(PackedMatrix::by_rows(w.floats, w.shape[0], w.shape[1]));
    op.kind.packed = std::move(weights);
  }
}

}  // namespace

Expected<BuiltGraph> build_graph(Bytes file) {
  Expected<DecodedModel> decoded = decode_model(file);
  if (!decoded.ok()) return Expected<BuiltGraph>::failure(decoded.error());
  return catch_failure([&] {
    DecodedModel &model = decoded.value();
    GraphRecord &record = model.graph;
    Graph g;
    NameMap names;
    std::set<std::string> initializer_names;
    for (Initializer &init : record.initializers) {
      const Slot slot = names.intern_name(init.name);
      if (g.values.size() <= slot) g.values.resize(slot + 1);
      g.values[slot] = std::move(init.value);
      initializer_names.insert(init.name);
    }
    std::vector<std::string> inputs;
    for (const std::string &name : record.inputs) {
      if (!initializer_names.contains(name)) inputs.push_back(name);
    }
    check_model_io(inputs, record.outputs);
    g.inputs = names.slots_for_names(inputs);
    std::vector<Op> compiled;
    compiled.reserve(record.nodes.size());
    for (const NodeRecord &node : record.nodes) {
      Op op;
      op.kind = compile_node(node);
      op.inputs = names.optional_slots_for_names(node.inputs);
      op.outputs = names.optional_slots_for_names(node.outputs);
      compiled.push_back(std::move(op));
    }
    g.outputs = names.slots_for_names(record.outputs);
    if (g.values.size() < names.size()) g.values.resize(names.size());
    fold_and_pretranspose(g, std::move(compiled));
    join_functions_to_products(g);
    keep_rows_after_relu(g);
    return BuiltGraph{std::move(g), std::move(model.metadata)};
  });
}

}  // namespace tuvo::mufflet
