#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "engine/clean_result.h"

namespace tuvo::mufflet {

// An open Raw PCM input (s16le mono, no header) behind an 8192-byte read buffer. The
// sample count is the file's size when opened, halved; a trailing odd byte is ignored.
class PcmInput {
public:
  PcmInput(PcmInput &&other) noexcept;
  PcmInput &operator=(PcmInput &&) = delete;
  ~PcmInput();

  [[nodiscard]] uint64_t sample_count() const { return m_count; }
  // Fills out with the samples from start on, each s × 2^−15. Ending before them is the
  // error "failed to fill whole buffer". Errors have kind Input.
  [[nodiscard]] CleanStatus read_pcm_samples(uint64_t start, std::span<float> out);

  friend CleanResult<PcmInput> open_pcm_input(const std::filesystem::path &path);

private:
  PcmInput(int fd, uint64_t count) : m_fd(fd), m_count(count) {}
  [[nodiscard]] CleanStatus read_exactly(uint8_t *out, size_t size);

  int m_fd = -1;
  uint64_t m_count = 0;
  uint64_t m_position = 0;  // sample index the file position stands at
  std::array<uint8_t, 8192> m_buffer{};
  size_t m_begin = 0;
  size_t m_end = 0;
  std::vector<uint8_t> m_raw;
};

[[nodiscard]] CleanResult<PcmInput> open_pcm_input(const std::filesystem::path &path);

// A float as an output sample: clamped to [−1, 1], times 32767 in single precision,
// rounded half away from zero; NaN gives 0.
[[nodiscard]] int16_t pcm_sample(float v);

// The output file, written under a temporary name beside it and moved over the final
// name only by commit(): a failed or abandoned call leaves no partial file behind.
class PcmOutput {
public:
  PcmOutput(PcmOutput &&other) noexcept;
  PcmOutput &operator=(PcmOutput &&) = delete;
  ~PcmOutput();

  // Converts and appends the values. Errors have kind Output.
  [[nodiscard]] CleanStatus write(std::span<const float> values);
  [[nodiscard]] CleanStatus write_zeros(uint64_t count);
  // Flushes, closes and renames the file to its final name.
  [[nodiscard]] CleanStatus commit();

  friend CleanResult<PcmOutput> create_pcm_output(const std::filesystem::path &path);

private:
  PcmOutput(int fd, std::filesystem::path temp, std::filesystem::path final_path)
      : m_fd(fd), m_temp(std::move(temp)), m_final(std::move(final_path)) {}
  [[nodiscard]] CleanStatus append(const uint8_t *bytes, size_t size);
  [[nodiscard]] CleanStatus flush();

  int m_fd = -1;
  std::filesystem::path m_temp;
  std::filesystem::path m_final;
  std::array<uint8_t, 8192> m_buffer{};
  size_t m_used = 0;
  std::array<uint8_t, 320> m_gather{};
};

// Refuses a path that is a directory, then creates a new hidden temporary file in the
// path's folder (permissions 0666 before the umask); commit() renames it to the path.
[[nodiscard]] CleanResult<PcmOutput> create_pcm_output(const std::filesystem::path &path);

}  // namespace tuvo::mufflet
