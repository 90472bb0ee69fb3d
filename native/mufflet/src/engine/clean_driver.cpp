/*
 * Cleans PCM audio with a noise model, frame by frame, keeping the sample count. clean_file sends
 * inputs under 1600 samples to clean_short, which copies them through without the callbacks, and
 * longer ones to clean_streaming; the output is committed only if that succeeds. The streaming
 * loop takes overlapping frames from PaddedStream, steps the model with a state carried between
 * frames and overlap-adds the results. A CleanStatus that holds a value is an error.
 */
#include "engine/clean_driver.h"

#include <algorithm>
#include <array>
#include <vector>

#include "engine/frame_step.h"
#include "engine/model_contract.h"
#include "engine/pcm_io.h"
#include "engine/stft.h"

namespace tuvo::mufflet {
namespace {

constexpr uint64_t kShortestModelInput = 1600;
// Counted in padded positions: 160 of mirrored padding and 640 of signal, so the first sample
// written stands at input position 640.
constexpr uint64_t kSkippedPositions = 800;
constexpr uint64_t kChunkSamples = 16000;
constexpr float kInverseScale = 0.003125f;

// The input padded by reflection at both ends, served one sample at a time: the 160
// samples 1 … 160 mirrored before it, the 160 samples N − 161 … N − 2 mirrored after.
class PaddedStream {
public:
  explicit PaddedStream(PcmInput &input) : m_input(input), m_count(input.sample_count()) {}

  // Must succeed before the first next_padded_sample, and needs at least 161 samples, or m_count -
  // 161 wraps around.
  [[nodiscard]] CleanStatus read_ends() {
    if (CleanStatus s = m_input.read_pcm_samples(1, m_head)) return s;
    return m_input.read_pcm_samples(m_count - 161, m_tail);
  }

  [[nodiscard]] CleanStatus next_padded_sample(float &out) {
    const uint64_t p = m_position++;
    if (p < kHop) {
      out = m_head[kHop - 1 - p];
      return std::nullopt;
    }
    if (p < m_count + kHop) {
      const uint64_t q = p - kHop;
      // The chunk starts empty, so the first request loads it. 40000 samples load as 16000, 16000
      // and 8000.
      if (q < m_chunk_start || q >= m_chunk_start + m_chunk.size()) {
        m_chunk.resize(std::min(m_count - q, kChunkSamples));
        m_chunk_start = q;
        if (CleanStatus s = m_input.read_pcm_samples(q, m_chunk)) return s;
      }
      out = m_chunk[q - m_chunk_start];
      return std::nullopt;
    }
    // Runs backwards from m_tail[159], sample N − 2; a call after the 160th would index out of
    // range.
    out = m_tail[kHop - 1 - (p - m_count - kHop)];
    return std::nullopt;
  }

private:
  PcmInput &m_input;
  uint64_t m_count;
  std::array<float, kHop> m_head{};
  std::array<float, kHop> m_tail{};
  uint64_t m_position = 0;
  std::vector<float> m_chunk;
  uint64_t m_chunk_start = 0;
};

CleanStatus clean_short(PcmInput &input, PcmOutput &output) {
  std::vector<float> samples(input.sample_count());
  if (CleanStatus s = input.read_pcm_samples(0, samples)) return s;
  return output.write(samples);
}

CleanStatus clean_streaming(const NoiseModel &model, PcmInput &input, PcmOutput &output,
                            const CleanCallbacks &callbacks) {
  const uint64_t n = input.sample_count();
  const uint64_t frames = n / kHop + 1;
  const uint64_t end = kHop * frames;
  CleanResult<Stft> stft = Stft::plan();
  if (!stft.ok()) return stft.error();
  const std::array<float, kFrameLength> &w = model.window;
  std::array<float, kHop> norm{};
  // Two frames cover each written sample, one with either half of the window, and each applies the
  // window twice, before and after the model. Dividing by this sum undoes that gain.
  for (size_t i = 0; i < kHop; ++i) norm[i] = w[i] * w[i] + w[i + kHop] * w[i + kHop];

  PaddedStream padded(input);
  if (CleanStatus s = padded.read_ends()) return s;

  Stft::Frame frame{};
  Stft::Frame windowed{};
  Stft::Bins bins{};
  Stft::Frame y{};
  std::array<float, kFrameLength> acc{};
  std::array<float, kHop> out{};
  for (float &v : frame) {
    if (CleanStatus s = padded.next_padded_sample(v)) return s;
  }
  std::vector<float> state = model.initial_state;
  uint64_t written = 0;

  for (uint64_t k = 0; k < frames; ++k) {
    if (callbacks.is_cancelled && callbacks.is_cancelled()) return CleanError::cancelled();
    for (size_t i = 0; i < kFrameLength; ++i) windowed[i] = frame[i] * w[i];
    stft.value().forward(windowed, bins);
    // Imaginary parts of the first and last bins, zero for a real signal; cleared again after the
    // model step.
    bins[1] = 0.0f;
    bins[kSpectrumValues - 1] = 0.0f;

    CleanResult<std::vector<float>> step = run_model_step(model, bins, state);
    if (!step.ok()) return step.error();
    std::copy(step.value().begin(), step.value().end(), bins.begin());
    bins[1] = 0.0f;
    bins[kSpectrumValues - 1] = 0.0f;
    stft.value().inverse(bins, y);
    for (size_t i = 0; i < kFrameLength; ++i) acc[i] = acc[i] + w[i] * (y[i] * kInverseScale);

    size_t count = 0;
    for (size_t i = 0; i < kHop; ++i) {
      const uint64_t p = kHop * k + i;
      // Frames 0 to 4 lie below position 800 and write nothing; from frame 5 on, acc[i] holds both
      // overlapping frames.
      if (p >= kSkippedPositions && p < end) out[count++] = acc[i] / norm[i];
    }
    if (CleanStatus s = output.write(std::span<const float>(out.data(), count))) return s;
    written += count;

    // The second half waits for the next frame, which adds to the buffer, so the vacated half must
    // be zero.
    std::copy(acc.begin() + kHop, acc.end(), acc.begin());
    std::fill(acc.begin() + kHop, acc.end(), 0.0f);
    // The last frame must not refill: 1600 samples make 11 frames, which use up all 320 + 10 × 160
    // = 1920 padded samples.
    if (k + 1 < frames) {
      std::copy(frame.begin() + kHop, frame.end(), frame.begin());
      for (size_t i = kHop; i < kFrameLength; ++i) {
        if (CleanStatus s = padded.next_padded_sample(frame[i])) return s;
      }
    }
    if (callbacks.report_progress) callbacks.report_progress(k + 1, frames);
  }
  // 1759 samples give 11 frames and 960 written samples, so 799 zeros restore the length.
  return output.write_zeros(n - written);
}

}  // namespace

CleanStatus clean_file(const std::filesystem::path &model_path, const std::filesystem::path &input_path,
                       const std::filesystem::path &output_path, const CleanCallbacks &callbacks) {
  CleanResult<NoiseModel> model = load_model(model_path);
  if (!model.ok()) return model.error();
  CleanResult<PcmInput> input = open_pcm_input(input_path);
  if (!input.ok()) return input.error();
  CleanResult<PcmOutput> output = create_pcm_output(output_path);
  if (!output.ok()) return output.error();

  CleanStatus status = input.value().sample_count() < kShortestModelInput
                           ? clean_short(input.value(), output.value())
                           : clean_streaming(model.value(), input.value(), output.value(), callbacks);
  if (status) return status;
  return output.value().commit();
}

}  // namespace tuvo::mufflet
