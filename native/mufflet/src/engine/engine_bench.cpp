// Engine benchmarks: the matrix-vector product at the noise model's shapes, and the time
// of one frame and of each operator of a frame on a model of the real one's size.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/executor.h"
#include "engine/graph_builder.h"
#include "engine/kernels.h"

namespace {

using namespace tuvo::mufflet;

// The fixed seed gives the same values on every run, so timings compare like with like. It also
// restarts on every call: random_values(k) is exactly the first k values of random_values(k * n).
std::vector<float> random_values(size_t n) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> d(-1.0f, 1.0f);
  std::vector<float> v(n);
  for (float &x : v) x = d(rng);
  return v;
}

// One row times a K x N weight: what every GRU step and Gemm of a frame does.
template <bool kFused>
void BM_MatVec(benchmark::State &state) {
  const auto k = static_cast<uint64_t>(state.range(0));
  const auto n = static_cast<uint64_t>(state.range(1));
  // This has to come before the first product, because executing an FMA instruction on a processor
  // without it ends the whole program instead of skipping one benchmark.
  if (kFused && !processor_has_fma()) {
    state.SkipWithError("no AVX2 and FMA on this processor");
    return;
  }
  const std::vector<float> a = random_values(k), b = random_values(k * n);
  // Zeroed once and not between iterations. The product accumulates, so c keeps growing while the
  // amount of work per iteration stays the same.
  std::vector<float> c(n, 0.0f);
  for (auto _ : state) {
    if (kFused) {
      matmul_accumulate_fma(a, b, 1, k, n, c);
    } else {
      matmul_accumulate_portable(a, b, 1, k, n, c);
    }
    // Together with ClobberMemory this makes the compiler treat c as read, so it cannot drop the
    // product as unused work.
    benchmark::DoNotOptimize(c.data());
    benchmark::ClobberMemory();
  }
  // Each weight costs one multiplication and one addition. A 644 x 768 product therefore counts 2
  // * 644 * 768 = 989184 operations per iteration, which the counter turns into a rate over all
  // iterations.
  state.counters["FLOP/s"] = benchmark::Counter(
      static_cast<double>(2 * k * n), benchmark::Counter::kIsIterationInvariantRate, benchmark::Counter::OneK::kIs1000);
}

void matvec_shapes(benchmark::internal::Benchmark *b) {
  // GRU input projection (4·161 → 3·256), recurrence (256 → 768), dense layers.
  for (const auto &[k, n] :
       std::vector<std::pair<int64_t, int64_t>>{{644, 768}, {256, 768}, {256, 1024}, {1024, 1024}, {1024, 322}})
    b->Args({k, n});
}

BENCHMARK(BM_MatVec<false>)->Name("matvec/portable")->Apply(matvec_shapes);
BENCHMARK(BM_MatVec<true>)->Name("matvec/fma")->Apply(matvec_shapes);

// The same products through weights packed at load, for each kernel the processor runs.
template <ProductIsa kIsa>
void BM_MatVecPacked(benchmark::State &state) {
  const auto k = static_cast<uint64_t>(state.range(0));
  const auto n = static_cast<uint64_t>(state.range(1));
  if (!processor_runs(kIsa)) {
    state.SkipWithError("this processor lacks the kernel");
    return;
  }
  const std::vector<float> a = random_values(k), b = random_values(k * n);
  // Packing happens before the timed loop, so only the product is measured, not the cost paid once
  // at load.
  const PackedMatrix packed(b, k, n, kIsa);
  std::vector<float> c(n, 0.0f);
  for (auto _ : state) {
    packed.multiply_accumulate(a, 1, c);
    benchmark::DoNotOptimize(c.data());
    benchmark::ClobberMemory();
  }
  state.counters["FLOP/s"] = benchmark::Counter(
      static_cast<double>(2 * k * n), benchmark::Counter::kIsIterationInvariantRate, benchmark::Counter::OneK::kIs1000);
}

BENCHMARK(BM_MatVecPacked<ProductIsa::Portable>)->Name("matvec/packed_portable")->Apply(matvec_shapes);
BENCHMARK(BM_MatVecPacked<ProductIsa::Avx2Fma>)->Name("matvec/packed_avx2")->Apply(matvec_shapes);
BENCHMARK(BM_MatVecPacked<ProductIsa::Avx512>)->Name("matvec/packed_avx512")->Apply(matvec_shapes);

struct Model {
  Graph graph;
  // The tensors every op of the first frame read, so each op can be timed alone.
  std::vector<std::vector<Tensor>> inputs;
};

// Runs the graph once on made-up inputs and records what each op read. Returns nothing when the
// fixture cannot be made or the graph cannot be built.
std::optional<Model> load_model() {
  const std::filesystem::path path = std::filesystem::path(MUFFLET_FIXTURE_DIR) / "dpdfnet_sized.onnx";
  // The command runs only when the file is missing, since && stops at an existing file.
  if (!std::filesystem::exists(path) && std::system(MUFFLET_FIXTURE_COMMAND) != 0) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  Expected<BuiltGraph> built = build_graph(bytes);
  if (!built.ok()) {
    std::fprintf(stderr, "dpdfnet_sized.onnx: %s\n", built.error().c_str());
    return std::nullopt;
  }
  Model model{std::move(built.value().graph), {}};
  const Graph &g = model.graph;
  // One slot per value of the graph, filled as ops produce results. Constants stay in g.values and
  // are looked up there first.
  std::vector<std::optional<Tensor>> slots(g.values.size());
  slots[g.inputs[0]] = Tensor::of_floats({1, 1, 161, 2}, random_values(322));
  slots[g.inputs[1]] = Tensor::zeros({512});
  for (const Op &op : g.ops) {
    std::vector<Tensor> copies;
    std::vector<const Tensor *> ptrs;
    for (const auto &s : op.inputs) {
      const Tensor *t = nullptr;
      if (s && g.values[*s])
        t = &*g.values[*s];
      else if (s && slots[*s])
        t = &*slots[*s];
      ptrs.push_back(t);
      // An absent input is stored as an empty tensor, which keeps the copies aligned with
      // op.inputs.
      copies.push_back(t != nullptr ? *t : Tensor{});
    }
    Outputs out = run_node(op.kind, ptrs);
    for (size_t i = 0; i < out.size() && i < op.outputs.size(); ++i) {
      if (op.outputs[i]) slots[*op.outputs[i]] = std::move(out[i]);
    }
    model.inputs.push_back(std::move(copies));
  }
  return model;
}

// Rebuilds the input list of one op. It asks the graph which inputs are absent, because the
// recorded placeholder alone does not tell. The pointers lead into m, which must outlive them.
std::vector<const Tensor *> pointers(const Model &m, size_t op) {
  std::vector<const Tensor *> ptrs;
  for (size_t i = 0; i < m.inputs[op].size(); ++i)
    ptrs.push_back(m.graph.ops[op].inputs[i] ? &m.inputs[op][i] : nullptr);
  return ptrs;
}

// Indexed by the numeric value of OpCode, so the order must follow that enum.
const char *kOpNames[] = {
    "Unary",  "Binary",  "Reshape", "Transpose", "Slice", "Split", "Squeeze", "Unsqueeze",
    "Concat", "Flatten", "Gather",  "ReduceSum", "Conv",  "Gemm",  "MatMul",  "LayerNormalization",
    "GRU"};

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  // Static storage lets the benchmark lambdas below use the model without capturing it.
  static std::optional<Model> model = load_model();
  if (model) {
    // Every op reads its recorded inputs, not the results just computed, and the time includes
    // building the pointer lists.
    benchmark::RegisterBenchmark("frame/dpdfnet_sized", [](benchmark::State &state) {
      for (auto _ : state) {
        for (size_t i = 0; i < model->graph.ops.size(); ++i) {
          Outputs out = run_node(model->graph.ops[i].kind, pointers(*model, i));
          benchmark::DoNotOptimize(out.data());
        }
      }
    });
    for (size_t i = 0; i < model->graph.ops.size(); ++i) {
      // The index keeps names unique when an operator occurs twice: a Gemm at position 3 becomes
      // "op/3_Gemm".
      const std::string name =
          "op/" + std::to_string(i) + "_" + kOpNames[static_cast<int>(model->graph.ops[i].kind.code)];
      // i is captured by value because the benchmark runs after this loop has ended.
      benchmark::RegisterBenchmark(name.c_str(), [i](benchmark::State &state) {
        const std::vector<const Tensor *> ptrs = pointers(*model, i);
        for (auto _ : state) {
          Outputs out = run_node(model->graph.ops[i].kind, ptrs);
          benchmark::DoNotOptimize(out.data());
        }
      });
    }
  } else {
    std::fprintf(stderr,
                 "model benchmarks skipped: dpdfnet_sized.onnx could not be made "
                 "(needs /usr/bin/python3 with python3-onnx and python3-numpy)\n");
  }
  // Reached without a model too, so the matrix-vector benchmarks still run.
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
