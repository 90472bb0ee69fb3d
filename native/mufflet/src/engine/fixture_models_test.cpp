/*
 * Runs whole fixture models frame by frame and checks their results and their memory use. Each
 * test loads a graph, passes a spectrum and a state to run_graph, and supplies the state for the
 * next frame, either the one just returned or the one from a reference file. Comparisons are exact
 * where a model only moves values and within a tolerance where it computes.
 */
#include <gtest/gtest.h>
#include <malloc.h>

#include <cmath>
#include <cstring>

#include "engine/engine_test_support.h"
#include "engine/graph_builder.h"

namespace tuvo::mufflet {
namespace {

// A graph that cannot be built is recorded as a failure and replaced by an empty one, since ASSERT
// macros cannot be used in a function that returns a value.
Graph load(const std::filesystem::path &path) {
  const test::ByteString bytes = test::read_bytes(path);
  Expected<BuiltGraph> r = build_graph(bytes);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error());
  return r.ok() ? std::move(r.value().graph) : Graph{};
}

// Frames do not share values: frame 0 runs from 0 to 160.5 and frame 1 from 500 to 660.5. Halves
// of this size are exact in a float, so they can be compared for equality.
Tensor frame(uint32_t k) {
  std::vector<float> v(322);
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<float>(k * 1000 + i) * 0.5f;
  return Tensor::of_floats({1, 1, 161, 2}, std::move(v));
}

TEST(FixtureModels, DelayModelGivesEachFrameBackFourFramesLater) {
  MUFFLET_REQUIRE_FIXTURE(path, "delay4.onnx");
  const Graph g = load(path);
  ASSERT_FALSE(g.ops.empty());
  // Room for four frames of 322 values each.
  Tensor state = Tensor::zeros({1288});
  for (uint32_t k = 0; k < 12; ++k) {
    auto [spec_e, state_out] = test::run_graph(g, frame(k), std::move(state));
    ASSERT_EQ(spec_e.count(), 322u);
    ASSERT_EQ(state_out.count(), 1288u);
    // The first four outputs come from the zeroed state; frame 4 returns frame 0.
    const Tensor expected = k >= 4 ? frame(k - 4) : Tensor::zeros({1, 1, 161, 2});
    EXPECT_EQ(spec_e.floats, expected.floats) << "frame " << k;
    EXPECT_EQ(spec_e.shape, (Shape{1, 1, 161, 2}));
    state = std::move(state_out);
  }
}

// Frames of the numpy reference: the state before the first frame, then per frame the
// input spectrum, the expected spectrum and the expected state.
struct ReferenceRun {
  uint32_t frames = 0;
  uint32_t state_size = 0;
  std::vector<float> values;
};

ReferenceRun read_reference(const std::filesystem::path &path) {
  const test::ByteString bytes = test::read_bytes(path);
  ReferenceRun run;
  // A file too short for its header leaves frames at 0, which the test then rejects.
  if (bytes.size() < 8) return run;
  std::memcpy(&run.frames, bytes.data(), 4);
  std::memcpy(&run.state_size, bytes.data() + 4, 4);
  run.values.resize((bytes.size() - 8) / 4);
  std::memcpy(run.values.data(), bytes.data() + 8, run.values.size() * 4);
  return run;
}

// A size mismatch ends only this helper, before anything is read out of range; the calling test
// goes on.
void expect_close(const std::vector<float> &got, const float *want, size_t n, const char *what, uint32_t k) {
  ASSERT_EQ(got.size(), n);
  for (size_t i = 0; i < n; ++i) {
    // The absolute part covers values near zero and the relative part large ones: for 10 the limit
    // is 0.00202.
    EXPECT_NEAR(got[i], want[i], 2e-5f + 2e-4f * std::fabs(want[i])) << what << " " << i << " of frame " << k;
  }
}

TEST(FixtureModels, OperatorMixMatchesTheNumpyReference) {
  MUFFLET_REQUIRE_FIXTURE(path, "grumix.onnx");
  MUFFLET_REQUIRE_FIXTURE(io, "grumix_io.bin");
  const Graph g = load(path);
  const ReferenceRun ref = read_reference(io);
  ASSERT_GT(ref.frames, 0u);
  const size_t s = ref.state_size;
  // Each frame holds 322 input values, 322 expected values and the state. With a state of 42 that
  // makes 686 per frame, after the 42 of the initial state.
  ASSERT_EQ(ref.values.size(), s + ref.frames * (644 + s));
  // Folding removed the weight transposition; the GRU and Gemm weights are pre-transposed.
  int transposes = 0;
  for (const Op &op : g.ops) {
    if (op.kind.code == OpCode::Transpose) ++transposes;
    if (op.kind.code == OpCode::Gru) {
      EXPECT_TRUE(op.kind.weights_transposed);
    }
    if (op.kind.code == OpCode::Gemm) {
      EXPECT_FALSE(op.kind.trans_b);
    }
  }
  EXPECT_EQ(transposes, 1) << "only the transposition of the spectrum runs per frame";
  const float *p = ref.values.data();
  std::vector<float> state(p, p + s);
  p += s;
  for (uint32_t k = 0; k < ref.frames; ++k) {
    Tensor spec = Tensor::of_floats({1, 1, 161, 2}, std::vector<float>(p, p + 322));
    auto [spec_e, state_out] = test::run_graph(g, std::move(spec), Tensor::of_floats({s}, state));
    expect_close(spec_e.floats, p + 322, 322, "spec_e", k);
    expect_close(state_out.floats, p + 644, s, "state", k);
    // Carry the reference state so that each frame is checked on its own.
    state.assign(p + 644, p + 644 + s);
    p += 644 + s;
  }
}

TEST(FixtureModels, TenThousandFramesDoNotGrowTheHeap) {
  MUFFLET_REQUIRE_FIXTURE(path, "grumix.onnx");
  const Graph g = load(path);
  // Has to equal the state size of the fixture model; the last check compares it with the state
  // that came back.
  const size_t state_size = 42;
  Tensor state = Tensor::zeros({state_size});
  auto run = [&](int frames) {
    for (int k = 0; k < frames; ++k) {
      auto [spec_e, state_out] = test::run_graph(g, frame(static_cast<uint32_t>(k % 7)), std::move(state));
      state = std::move(state_out);
    }
  };
  // Warms up first, so that memory allocated once and then kept does not count as growth.
  run(100);
  const size_t before = mallinfo2().uordblks;
  run(10000);
  const size_t after = mallinfo2().uordblks;
  // The slack is small against 10000 frames: losing a single byte per frame would already exceed
  // it.
  EXPECT_LE(after, before + 4096) << "heap in use grew from " << before << " to " << after << " bytes";
  EXPECT_EQ(state.count(), state_size);
}

}  // namespace
}  // namespace tuvo::mufflet
