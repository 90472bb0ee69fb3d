/*
 * Runs clean_file on generated PCM files with small scaling models and with fixture models, then
 * compares the output samples, callbacks and leftover files. The CleanDriver fixture gives each
 * test its own directory, and its helpers write inputs and read outputs as raw 16-bit samples.
 * pcm_sample and run_model_step are also tested directly, so a changed hash can be placed in the
 * model step or in the streaming around it.
 */
#include "engine/clean_driver.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "engine/engine_test_support.h"
#include "engine/frame_step.h"
#include "engine/kernels.h"
#include "engine/model_contract.h"
#include "engine/pcm_io.h"

namespace tuvo::mufflet {
namespace {

namespace fs = std::filesystem;

// Metadata written into the scaling models. The sizes belong together: a 320-sample window moves
// by 160, and 320 / 2 + 1 = 161 bins.
const std::vector<std::pair<std::string, std::string>> kContract = {
    {"model_type", "dpdfnet"}, {"sample_rate", "16000"},  {"n_fft", "320"},    {"hop_length", "160"},
    {"window_length", "320"},  {"window_type", "vorbis"}, {"normalized", "0"}, {"center", "1"},
    {"pad_mode", "reflect"},   {"freq_bins", "161"},      {"state_size", "2"}, {"erb_norm_init", "0"},
    {"spec_norm_init", "0"}};

// spec_e = spec × factor, state passed through: the identity model when factor is 1.
test::ByteString scaling_model(float factor) {
  test::GraphSpec g;
  g.nodes = {test::node("Mul", {"spec", "factor"}, {"spec_e"}), test::node("Identity", {"state_in"}, {"state_out"})};
  g.initializers = {test::float_tensor("factor", {1}, {factor})};
  return test::model_bytes(g, kContract);
}

class CleanDriver : public ::testing::Test {
protected:
  void SetUp() override {
    // Process id and test name keep tests that run at the same time out of each other's files.
    m_dir = fs::temp_directory_path() / ("mufflet-driver-" + std::to_string(getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }

  fs::path write(const std::string &name, const test::ByteString &bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before its path is returned.
    std::ofstream(m_dir / name, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return m_dir / name;
  }
  fs::path write_pcm(const std::string &name, size_t n, int16_t amplitude = 8000) {
    test::ByteString bytes(2 * n);
    for (size_t i = 0; i < n; ++i) {
      // Truncates towards zero, then goes through uint16_t so that negative samples split cleanly
      // into low and high byte. Sample 1 is 399.8, stored as 399 = 0x018F, bytes 8F 01.
      const auto s = static_cast<uint16_t>(static_cast<int16_t>(amplitude * std::sin(0.05 * static_cast<double>(i))));
      bytes[2 * i] = static_cast<uint8_t>(s & 0xFF);
      bytes[2 * i + 1] = static_cast<uint8_t>(s >> 8);
    }
    return write(name, bytes);
  }
  std::vector<int16_t> read_pcm(const fs::path &p) {
    const test::ByteString bytes = test::read_bytes(p);
    std::vector<int16_t> out(bytes.size() / 2);
    for (size_t i = 0; i < out.size(); ++i)
      out[i] = static_cast<int16_t>(static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8));
    return out;
  }

  fs::path m_dir;
};

TEST(PcmSample, ClampsRoundsAndMapsNanToZero) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // The scale is 32767 on both sides, so −32768 does not occur. 0.5 gives 16383.5 and must become
  // 16384, which truncation would miss.
  const std::vector<std::pair<float, int16_t>> cases = {
      {0.0f, 0},     {nan, 0},        {2.0f, 32767}, {-2.0f, -32767}, {inf, 32767},      {-inf, -32767},
      {0.5f, 16384}, {-0.5f, -16384}, {1.0f, 32767}, {-1.0f, -32767}, {1.5f / 32767, 2}, {-1.5f / 32767, -2},
  };
  for (const auto &[v, want] : cases) EXPECT_EQ(pcm_sample(v), want) << v;
}

TEST_F(CleanDriver, ReportsEveryFrame) {
  const fs::path model = write("identity.onnx", scaling_model(1.0f));
  // Frames are n / 160 + 1 in whole numbers: 1759 still gives 11, 1760 gives 12. 1600 is the
  // shortest input that reaches the model.
  for (const auto &[n, frames] : std::vector<std::pair<size_t, uint64_t>>{{1600, 11}, {1759, 11}, {1760, 12}}) {
    const fs::path in = write_pcm("in.pcm", n);
    std::vector<std::pair<uint64_t, uint64_t>> seen;
    int asked = 0;
    CleanCallbacks callbacks;
    callbacks.report_progress = [&](uint64_t done, uint64_t total) { seen.emplace_back(done, total); };
    callbacks.is_cancelled = [&] { return ++asked, false; };
    const CleanStatus s = clean_file(model, in, m_dir / "out.pcm", callbacks);
    ASSERT_FALSE(s) << s->caller_text();
    ASSERT_EQ(seen.size(), frames);
    for (uint64_t k = 0; k < frames; ++k) EXPECT_EQ(seen[k], std::make_pair(k + 1, frames));
    EXPECT_EQ(asked, static_cast<int>(frames));
    const std::vector<int16_t> out = read_pcm(m_dir / "out.pcm");
    ASSERT_EQ(out.size(), n);
    // The identity model shows the signal 640 samples early; the tail is zeros.
    const std::vector<int16_t> input = read_pcm(in);
    // Whole hops less 640 samples are written, and zeros fill the rest: 640 for 1600 and 1760
    // samples, 799 for 1759.
    const size_t zeros = 640 + n % 160;
    // A tolerance of 1 is needed because input is divided by 32768 here while pcm_sample
    // multiplies by 32767.
    for (size_t j = 0; j + zeros < n; ++j) ASSERT_NEAR(out[j], pcm_sample(input[j + 640] / 32768.0f), 1) << j;
    for (size_t j = n - zeros; j < n; ++j) ASSERT_EQ(out[j], 0) << j;
  }
}

TEST_F(CleanDriver, ModelOutputBeyondRangeOrNan) {
  const fs::path in = write_pcm("in.pcm", 3200);
  const fs::path loud = write("loud.onnx", scaling_model(1e6f));
  ASSERT_FALSE(clean_file(loud, in, m_dir / "loud.pcm", {}));
  const std::vector<int16_t> out = read_pcm(m_dir / "loud.pcm");
  int clipped = 0;
  for (const int16_t s : out) {
    // Zero is allowed because the last 640 of the 3200 samples are fill. That leaves 2560 from the
    // model, of which more than 2000 must clip.
    EXPECT_TRUE(s == 0 || s == 32767 || s == -32767) << s;
    clipped += s != 0;
  }
  EXPECT_GT(clipped, 2000);
  // NaN from the model is no error: the call succeeds and the samples become silence.
  const fs::path broken = write("nan.onnx", scaling_model(std::numeric_limits<float>::quiet_NaN()));
  ASSERT_FALSE(clean_file(broken, in, m_dir / "nan.pcm", {}));
  EXPECT_EQ(read_pcm(m_dir / "nan.pcm"), std::vector<int16_t>(3200, 0));
}

// Passing the last result as h continues the hash, as if the blocks were one run of bytes.
uint64_t fnv1a(const void *data, size_t n, uint64_t h = 0xcbf29ce484222325ull) {
  const auto *p = static_cast<const uint8_t *>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
  return h;
}

// The fixture models' numbers to the bit, for processors with fused multiply-add (the
// portable kernels round each product and give other bits): a faster kernel, layout or
// operator must leave every output where it was. Per model: the hash of a cleaned clip,
// and of the spectra and states of frames stepped from pseudo-random spectra.
TEST_F(CleanDriver, FixtureModelsGiveTheirOutputsToTheBit) {
  if (!processor_has_fma()) GTEST_SKIP() << "these hashes are of the fused kernels; this processor lacks FMA";
  struct Case {
    const char *model;
    uint64_t clip;
    uint64_t frames;
  };
  const Case cases[] = {
      {"grumix.onnx", 0x4a95928d031a5cabull, 0x578daa831b219943ull},
      {"dpdfnet_sized.onnx", 0xd667adfcabd047f7ull, 0xb453abda0558288bull},
  };
  uint32_t seed = 12345;
  // Captures seed by reference, so assigning seed restarts the sequence. Unsigned wrap-around
  // keeps it the same on each platform.
  const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  const size_t n = 32000;
  test::ByteString clip(2 * n);
  for (size_t i = 0; i < n; ++i) {
    const double voice = 9000 * std::sin(0.031 * static_cast<double>(i)) * std::sin(0.0007 * static_cast<double>(i));
    // The top 11 bits less 1024 add noise of −1024 … 1023; with a voice of at most 9000 the sum
    // fits int16_t.
    const auto s = static_cast<uint16_t>(static_cast<int16_t>(voice + static_cast<int>(next() >> 21) - 1024));
    clip[2 * i] = static_cast<uint8_t>(s & 0xFF);
    clip[2 * i + 1] = static_cast<uint8_t>(s >> 8);
  }
  const fs::path in = write("clip.pcm", clip);
  for (const Case &c : cases) {
    MUFFLET_REQUIRE_FIXTURE(model, c.model);
    ASSERT_FALSE(clean_file(model, in, m_dir / "clean.pcm", {}));
    const test::ByteString out = test::read_bytes(m_dir / "clean.pcm");
    EXPECT_EQ(fnv1a(out.data(), out.size()), c.clip) << c.model << " clip";

    CleanResult<NoiseModel> loaded = load_model(model);
    ASSERT_TRUE(loaded.ok()) << c.model;
    std::vector<float> state = loaded.value().initial_state;
    std::vector<float> spectrum(kSpectrumValues);
    uint64_t h = 0xcbf29ce484222325ull;
    // Restarted for each model, so the spectra depend neither on the clip nor on the order of the
    // cases.
    seed = 777;
    for (int k = 0; k < 40; ++k) {
      // A signed 32-bit value times 2^−29 lies within −4 … 4.
      for (float &v : spectrum) v = static_cast<float>(static_cast<int32_t>(next())) * 0x1p-29f;
      CleanResult<std::vector<float>> r = run_model_step(loaded.value(), spectrum, state);
      ASSERT_TRUE(r.ok()) << c.model;
      h = fnv1a(r.value().data(), r.value().size() * sizeof(float), h);
      // run_model_step updates state in place, so hashing it as well catches a difference that has
      // not yet reached the spectrum.
      h = fnv1a(state.data(), state.size() * sizeof(float), h);
    }
    EXPECT_EQ(h, c.frames) << c.model << " frames";
  }
}

// Someone else shortens the input while it is cleaned: the next chunk read fails.
TEST_F(CleanDriver, InputTruncatedDuringTheCall) {
  const fs::path model = write("identity.onnx", scaling_model(1.0f));
  // Must be longer than one 16000-sample chunk, or the whole signal would be in memory before the
  // file shrinks. The first chunk and both ends are read before frame 1, so the failure comes at
  // the refill for sample 16000.
  const fs::path in = write_pcm("in.pcm", 40000);
  CleanCallbacks callbacks;
  callbacks.report_progress = [&](uint64_t done, uint64_t) {
    if (done == 1) fs::resize_file(in, 200);
  };
  const CleanStatus s = clean_file(model, in, m_dir / "out.pcm", callbacks);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->caller_text(), "input: failed to fill whole buffer");
  EXPECT_FALSE(fs::exists(m_dir / "out.pcm"));
  EXPECT_FALSE(fs::exists(m_dir / "out.pcm.part"));
  // Also catches a partial output kept under a hidden name.
  for (const fs::directory_entry &e : fs::directory_iterator(m_dir))
    EXPECT_NE(e.path().filename().string().front(), '.') << "left behind: " << e.path();
}

}  // namespace
}  // namespace tuvo::mufflet
