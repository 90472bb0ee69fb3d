/*
 * Computes one frame by walking the graph's ops in stored order over two tables that share slot
 * numbers: the model's constants, which are read but not changed, and a per-call table that starts
 * with the two inputs and takes the ops' results. The last two graph outputs are then checked and
 * handed back as the spectrum and the next state.
 */
#include "engine/frame_step.h"

#include <optional>
#include <utility>

#include "engine/executor.h"

namespace tuvo::mufflet {
namespace {

CleanError other(std::string text) {
  return {ErrorKind::Other, std::move(text)};
}

}  // namespace

CleanResult<std::vector<float>> run_model_step(const NoiseModel &model, std::span<const float> spectrum,
                                               std::vector<float> &state) {
  const Graph &g = model.graph;
  Tensor spec;
  spec.shape = {1, 1, kBins, 2};
  spec.floats.assign(spectrum.begin(), spectrum.end());
  Tensor state_in;
  state_in.shape = {state.size()};
  state_in.floats = std::move(state);
  // A moved-from vector has no guaranteed content, so this assignment is what leaves state empty
  // on the failure returns below.
  state = {};

  std::vector<std::optional<Tensor>> slots(g.values.size());
  if (g.inputs.size() >= 2 && g.inputs[0] < slots.size() && g.inputs[1] < slots.size()) {
    slots[g.inputs[0]] = std::move(spec);
    slots[g.inputs[1]] = std::move(state_in);
  }

  // A constant wins over a computed value, and a slot with neither gives nullptr, an absent input
  // to the operator. The pointers hold while an op runs because slots is never resized and results
  // are stored after the op has finished.
  const auto lookup = [&](Slot s) -> const Tensor * {
    if (s >= slots.size()) return nullptr;
    if (g.values[s]) return &*g.values[s];
    if (slots[s]) return &*slots[s];
    return nullptr;
  };

  std::vector<const Tensor *> inputs;
  for (const Op &op : g.ops) {
    inputs.clear();
    for (const std::optional<Slot> &s : op.inputs) inputs.push_back(s ? lookup(*s) : nullptr);
    Expected<Outputs> results = execute_node(op.kind, inputs);
    if (!results.ok()) return other(results.error());
    Outputs &out = results.value();
    for (size_t i = 0; i < out.size() && i < op.outputs.size(); ++i) {
      if (op.outputs[i] && *op.outputs[i] < slots.size()) slots[*op.outputs[i]] = std::move(out[i]);
    }
  }

  std::vector<Tensor> collected;
  for (const Slot s : g.outputs) {
    std::optional<Tensor> t;
    if (s < slots.size() && slots[s]) {
      t = std::move(slots[s]);
      slots[s].reset();
    } else if (s < g.values.size() && g.values[s]) {
      // Copied, not moved: the model is const and the next frame needs the same constant.
      t = *g.values[s];
    }
    if (!t || !t->is_float()) return other("an output was never computed");
    collected.push_back(std::move(*t));
  }
  if (collected.empty()) return other("the model gave no state");
  if (collected.size() == 1) return other("the model gave no output");
  Tensor &new_state = collected.back();
  Tensor &spec_e = collected[collected.size() - 2];
  // Element counts are compared, not shapes, and state is written once both have passed.
  if (new_state.floats.size() != model.initial_state.size() || spec_e.floats.size() != kSpectrumValues) {
    return other("the model's outputs have the wrong size");
  }
  state = std::move(new_state.floats);
  return std::move(spec_e.floats);
}

}  // namespace tuvo::mufflet
