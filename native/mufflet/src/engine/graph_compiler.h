#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/failure.h"
#include "engine/graph.h"
#include "engine/onnx_reader.h"

namespace tuvo::mufflet {

// Gives every distinct non-empty value name a slot, numbered in order of first sight.
class NameMap {
public:
  [[nodiscard]] Slot intern_name(const std::string &name);
  [[nodiscard]] std::vector<Slot> slots_for_names(const std::vector<std::string> &names);
  [[nodiscard]] std::vector<std::optional<Slot>> optional_slots_for_names(const std::vector<std::string> &names);
  [[nodiscard]] uint64_t size() const { return m_slots.size(); }

private:
  std::unordered_map<std::string, Slot> m_slots;
};

// Compiles one node against the operator table, with its attribute checks. Throws
// EngineFailure; compile_node_checked is the catching form for callers outside.
[[nodiscard]] OpKind compile_node(const NodeRecord &node);
[[nodiscard]] Expected<OpKind> compile_node_checked(const NodeRecord &node);

// The model must take exactly "spec", "state_in" and give "spec_e", "state_out".
void check_model_io(const std::vector<std::string> &inputs, const std::vector<std::string> &outputs);

// ["spec", "state_in"] with quotes and backslash escapes.
[[nodiscard]] std::string names_text(const std::vector<std::string> &names);

}  // namespace tuvo::mufflet
