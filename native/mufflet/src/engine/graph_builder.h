#pragma once

#include "engine/failure.h"
#include "engine/graph.h"
#include "engine/onnx_reader.h"

namespace tuvo::mufflet {

struct BuiltGraph {
  Graph graph;
  Metadata metadata;
};

// Decodes a model file, compiles its nodes, folds every op whose inputs are all
// constants and stores constant Gemm and GRU weights already transposed.
[[nodiscard]] Expected<BuiltGraph> build_graph(Bytes file);

}  // namespace tuvo::mufflet
