/*
 * Reads and writes headerless 16-bit little-endian samples as floats. Input comes from a regular
 * file whose size gives the sample count, and goes through a buffer that sequential reads share.
 * Output gathers in a buffer bound for a temporary file beside the target, and just a successful
 * commit renames it into place; an output destroyed earlier removes its temporary file. Both
 * classes own their descriptor, with -1 meaning that there is nothing to close.
 */
#include "engine/pcm_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <utility>

namespace tuvo::mufflet {

// Taking the descriptor and leaving -1 keeps the moved-from object from closing it. The buffer
// moves along with its begin and end, since bytes already read from the file would otherwise be
// lost.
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

namespace {

// Why a file that is not a regular file cannot be a recording, in words.
std::string not_a_recording(mode_t mode) {
  if (S_ISDIR(mode)) return io_text(EISDIR);
  const char *what = S_ISFIFO(mode)   ? "a pipe"
                     : S_ISCHR(mode)  ? "a character device"
                     : S_ISBLK(mode)  ? "a block device"
                     : S_ISSOCK(mode) ? "a socket"
                                      : "a special file";
  return std::string(what) + " is not a recording file";
}

}  // namespace

CleanResult<PcmInput> open_pcm_input(const std::filesystem::path &path) {
  // Non-blocking so that opening a pipe with no writer returns at once and is refused.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return error_from_io_input(io_text(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // Saved first because close may overwrite errno.
    const int e = errno;
    ::close(fd);
    return error_from_io_input(io_text(e));
  }
  // The sample count comes from the size, which only a regular file reports truthfully.
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return error_from_io_input(not_a_recording(st.st_mode));
  }
  // Non-blocking mode was needed just for the open, so it is taken off again before reading.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int e = errno;
    ::close(fd);
    return error_from_io_input(io_text(e));
  }
  // An odd last byte is left out: 7 bytes count as 3 samples.
  const uint64_t size = st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
  return PcmInput(fd, size / 2);
}

// Drains the buffer first, then reads until size bytes have arrived, because read may return fewer
// than asked. Reaching the end of the file early is an error, and out may then be partly filled.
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
  // A read that continues where the last one ended needs no seek and can use the bytes still
  // buffered. After a seek those bytes belong to the old place and must be dropped.
  if (start != m_position) {
    if (::lseek(m_fd, static_cast<off_t>(2 * start), SEEK_SET) < 0) return error_from_io_input(io_text(errno));
    m_begin = m_end = 0;
  }
  m_raw.resize(2 * out.size());
  if (CleanStatus s = read_exactly(m_raw.data(), m_raw.size())) return s;
  for (size_t i = 0; i < out.size(); ++i) {
    // The low byte comes first. Bytes 0x00, 0x80 make 0x8000, which is -32768 as a signed sample
    // and -1.0 after scaling.
    const auto v = static_cast<int16_t>(static_cast<uint16_t>(m_raw[2 * i] | (m_raw[2 * i + 1] << 8)));
    out[i] = static_cast<float>(v) * (1.0f / 32768.0f);
  }
  m_position = start + out.size();
  return std::nullopt;
}

// NaN becomes silence, since converting it to an integer is undefined. Other values are clamped,
// scaled by 32767 and rounded with halves away from zero: 0.5 gives 16383.5 and so 16384, and -1
// gives -32767.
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

// A descriptor still open means that commit did not get as far as closing it, so the unfinished
// temporary file goes. After a commit m_fd is -1 and nothing is removed.
PcmOutput::~PcmOutput() {
  if (m_fd < 0) return;
  ::close(m_fd);
  ::unlink(m_temp.c_str());
}

namespace {

// A short hidden name beside the output, so that every name the folder allows for the
// output also leaves room for its temporary file.
std::filesystem::path temporary_name(const std::filesystem::path &folder) {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::random_device random;
  std::string name = ".tm-";
  for (int i = 0; i < 10; ++i) name += kDigits[random() % 36];
  return folder / name;
}

}  // namespace

CleanResult<PcmOutput> create_pcm_output(const std::filesystem::path &path) {
  // Found now rather than at the final rename, after the whole recording was cleaned.
  if (path.empty()) return error_from_io_output(io_text(ENOENT));
  struct stat st {};
  // A missing target is the normal case for a new output. An existing one that isn't a folder is
  // accepted and replaced at commit.
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return error_from_io_output(io_text(EISDIR));
  } else if (errno != ENOENT) {
    return error_from_io_output(io_text(errno));
  }
  std::filesystem::path folder = path.parent_path();
  // A bare file name has no parent path. The temporary file must share the target's folder because
  // rename can't cross file systems.
  if (folder.empty()) folder = ".";
  for (int attempt = 0;; ++attempt) {
    std::filesystem::path temp = temporary_name(folder);
    // O_EXCL: never reuse or follow whatever already sits under the temporary name.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0) return PcmOutput(fd, std::move(temp), path);
    // Only a name already in use is worth another try with a new random one; other errors would
    // come back.
    if (errno != EEXIST || attempt == 100) return error_from_io_output(io_text(errno));
  }
}

// write may take just part of the bytes, so the loop goes on from done; the buffer counts as empty
// once the whole of it is written.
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

// Flushes when the buffer is full and more bytes wait, so the last ones stay in memory until
// commit.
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
      // The unsigned cast keeps the two's complement bits for splitting: -2 is 0xFFFE, stored as
      // 0xFE, 0xFF.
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
    // Up to 160 samples at a time, so 400 go out as 160, 160 and 80. The minimum is taken in 64
    // bits, before the count is narrowed.
    const auto n = static_cast<size_t>(std::min<uint64_t>(count, kZeros.size() / 2));
    if (CleanStatus s = append(kZeros.data(), 2 * n)) return s;
    count -= n;
  }
  return std::nullopt;
}

// The order matters: the data must be on disk before the rename makes it visible under the final
// name. If the flush or fsync fails, the descriptor stays open and the destructor cleans up.
CleanStatus PcmOutput::commit() {
  if (CleanStatus s = flush()) return s;
  // On a crash after the rename the output is either the old file or the whole new one.
  if (::fsync(m_fd) != 0) return error_from_io_output(io_text(errno));
  // From here the destructor no longer acts, so close isn't repeated, and the error paths below
  // must remove the temporary file themselves.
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
  // The output is in place; a folder that cannot be synced does not undo that.
  const int dir = ::open(m_temp.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    (void)::fsync(dir);
    ::close(dir);
  }
  return std::nullopt;
}

}  // namespace tuvo::mufflet
