#include "engine/pcm_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <utility>

namespace tuvo::mufflet {

PcmInput::PcmInput(PcmInput &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)),
      m_count(other.m_count),
      m_position(other.m_position),
      m_buffer(other.m_buffer),
      m_begin(other.m_begin),
      m_end(other.m_end),
      m_raw(std::move(other.m_raw)) {}

PcmInput::~PcmInput() {
  if (m_fd >= 0) ::close(m_fd);
}

CleanResult<PcmInput> open_pcm_input(const std::filesystem::path &path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return error_from_io_input(io_text(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int e = errno;
    ::close(fd);
    return error_from_io_input(io_text(e));
  }
  const uint64_t size = st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
  return PcmInput(fd, size / 2);
}

CleanStatus PcmInput::read_exactly(uint8_t *out, size_t size) {
  while (size > 0) {
    if (m_begin == m_end) {
      // Large reads bypass the buffer; small ones refill it.
      if (size >= m_buffer.size()) {
        const ssize_t n = ::read(m_fd, out, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return error_from_io_input(io_text(errno));
        if (n == 0) return error_from_io_input("failed to fill whole buffer");
        out += n;
        size -= static_cast<size_t>(n);
        continue;
      }
      const ssize_t n = ::read(m_fd, m_buffer.data(), m_buffer.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return error_from_io_input(io_text(errno));
      if (n == 0) return error_from_io_input("failed to fill whole buffer");
      m_begin = 0;
      m_end = static_cast<size_t>(n);
    }
    const size_t take = std::min(size, m_end - m_begin);
    std::memcpy(out, m_buffer.data() + m_begin, take);
    m_begin += take;
    out += take;
    size -= take;
  }
  return std::nullopt;
}

CleanStatus PcmInput::read_pcm_samples(uint64_t start, std::span<float> out) {
  if (start != m_position) {
    if (::lseek(m_fd, static_cast<off_t>(2 * start), SEEK_SET) < 0) return error_from_io_input(io_text(errno));
    m_begin = m_end = 0;
  }
  m_raw.resize(2 * out.size());
  if (CleanStatus s = read_exactly(m_raw.data(), m_raw.size())) return s;
  for (size_t i = 0; i < out.size(); ++i) {
    const auto v = static_cast<int16_t>(static_cast<uint16_t>(m_raw[2 * i] | (m_raw[2 * i + 1] << 8)));
    out[i] = static_cast<float>(v) * (1.0f / 32768.0f);
  }
  m_position = start + out.size();
  return std::nullopt;
}

int16_t pcm_sample(float v) {
  if (std::isnan(v)) return 0;
  const float c = std::clamp(v, -1.0f, 1.0f);
  const float r = std::round(c * 32767.0f);
  return static_cast<int16_t>(std::clamp(r, -32768.0f, 32767.0f));
}

PcmOutput::PcmOutput(PcmOutput &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)),
      m_temp(std::move(other.m_temp)),
      m_final(std::move(other.m_final)),
      m_buffer(other.m_buffer),
      m_used(other.m_used) {}

PcmOutput::~PcmOutput() {
  if (m_fd < 0) return;
  ::close(m_fd);
  ::unlink(m_temp.c_str());
}

CleanResult<PcmOutput> create_pcm_output(const std::filesystem::path &path) {
  std::filesystem::path temp = path;
  temp += ".part";
  // O_NOFOLLOW: a link planted under the temporary name must not redirect the write.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return error_from_io_output(io_text(errno));
  return PcmOutput(fd, std::move(temp), path);
}

CleanStatus PcmOutput::flush() {
  size_t done = 0;
  while (done < m_used) {
    const ssize_t n = ::write(m_fd, m_buffer.data() + done, m_used - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return error_from_io_output(io_text(errno));
    done += static_cast<size_t>(n);
  }
  m_used = 0;
  return std::nullopt;
}

CleanStatus PcmOutput::append(const uint8_t *bytes, size_t size) {
  while (size > 0) {
    if (m_used == m_buffer.size()) {
      if (CleanStatus s = flush()) return s;
    }
    const size_t take = std::min(size, m_buffer.size() - m_used);
    std::memcpy(m_buffer.data() + m_used, bytes, take);
    m_used += take;
    bytes += take;
    size -= take;
  }
  return std::nullopt;
}

CleanStatus PcmOutput::write(std::span<const float> values) {
  while (!values.empty()) {
    const size_t n = std::min(values.size(), m_gather.size() / 2);
    for (size_t i = 0; i < n; ++i) {
      const auto s = static_cast<uint16_t>(pcm_sample(values[i]));
      m_gather[2 * i] = static_cast<uint8_t>(s & 0xFF);
      m_gather[2 * i + 1] = static_cast<uint8_t>(s >> 8);
    }
    if (CleanStatus s = append(m_gather.data(), 2 * n)) return s;
    values = values.subspan(n);
  }
  return std::nullopt;
}

CleanStatus PcmOutput::write_zeros(uint64_t count) {
  static constexpr std::array<uint8_t, 320> kZeros{};
  while (count > 0) {
    const auto n = static_cast<size_t>(std::min<uint64_t>(count, kZeros.size() / 2));
    if (CleanStatus s = append(kZeros.data(), 2 * n)) return s;
    count -= n;
  }
  return std::nullopt;
}

CleanStatus PcmOutput::commit() {
  if (CleanStatus s = flush()) return s;
  const int fd = std::exchange(m_fd, -1);
  if (::close(fd) != 0) {
    const int e = errno;
    ::unlink(m_temp.c_str());
    return error_from_io_output(io_text(e));
  }
  if (::rename(m_temp.c_str(), m_final.c_str()) != 0) {
    const int e = errno;
    ::unlink(m_temp.c_str());
    return error_from_io_output(io_text(e));
  }
  return std::nullopt;
}

}  // namespace tuvo::mufflet
