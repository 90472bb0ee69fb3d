// Puts a C interface around clean_file: the paths are checked first, the caller's two cells become
// callbacks, and any error or exception ends as a status code plus a message in the caller's
// buffer. Nothing is kept between calls. The macro must be defined before the header is included,
// because the header uses it to give the exported functions default visibility.
#define MUFFLET_BUILDING 1
#include "mufflet.h"

#include <atomic>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/clean_driver.h"

namespace {

using tuvo::mufflet::CleanError;
using tuvo::mufflet::ErrorKind;

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_utf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    size_t extra = 0;
    // These bounds hold for the first continuation byte only; later ones take the full 80 to BF.
    unsigned char lo = 0x80, hi = 0xBF;
    if (b < 0x80) {
      ++i;
      continue;
    } else if (b >= 0xC2 && b <= 0xDF) {
      extra = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2;
      // Below E0 A0 the form is overlong; from ED A0 on it encodes surrogates.
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    // i + extra is the index of the last byte needed. A string of only E2 82 needs index 2 but has
    // size 2, so it is refused before any read past its end.
    if (i + extra >= s.size()) return false;
    for (size_t k = 1; k <= extra; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if (k == 1 ? (c < lo || c > hi) : (c < 0x80 || c > 0xBF)) return false;
    }
    i += extra + 1;
  }
  return true;
}

// Returns an error, or nothing on success; path is written only on success. The null check must
// precede the string_view, which measures the text.
std::optional<CleanError> path_from_c_string(const char *text, std::filesystem::path &path) {
  if (text == nullptr) return CleanError(ErrorKind::Other, "a path is missing");
  const std::string_view bytes(text);
  if (!is_utf8(bytes)) return CleanError(ErrorKind::Other, "a path is not UTF-8");
  path = std::filesystem::path(std::string(bytes));
  return std::nullopt;
}

std::optional<CleanError> clean(const char *model, const char *input, const char *output, int32_t *progress,
                                int32_t *cancel) {
  std::filesystem::path paths[3];
  const char *texts[3] = {model, input, output};
  for (int i = 0; i < 3; ++i) {
    if (auto e = path_from_c_string(texts[i], paths[i])) return e;
  }
  tuvo::mufflet::CleanCallbacks callbacks;
  callbacks.report_progress = [progress](uint64_t done, uint64_t total) {
    if (progress == nullptr) return;
    // Multiplying before dividing keeps the fraction: 1 of 3 gives 3333. total must not be 0.
    const auto value = static_cast<int32_t>(done * 10000 / total);
    // The cell is a plain int32_t that another thread may read meanwhile; relaxed order is enough
    // because it announces no other data.
    std::atomic_ref<int32_t>(*progress).store(value, std::memory_order_relaxed);
  };
  callbacks.is_cancelled = [cancel] {
    return cancel != nullptr && std::atomic_ref<int32_t>(*cancel).load(std::memory_order_relaxed) != 0;
  };
  return tuvo::mufflet::clean_file(paths[0], paths[1], paths[2], callbacks);
}

void write_error(char *buffer, uint64_t capacity, const std::string &message) {
  if (buffer == nullptr || capacity == 0) return;
  // capacity is at least 1 here, so the subtraction cannot wrap. With capacity 8, "cancelled" is
  // cut to 7 bytes plus the NUL.
  const size_t n = message.size() < capacity - 1 ? message.size() : static_cast<size_t>(capacity - 1);
  std::memcpy(buffer, message.data(), n);
  buffer[n] = '\0';
}

}  // namespace

extern "C" {

int32_t tm_abi(void) {
  return 1;
}

int32_t tm_clean(const char *model_path, const char *input_path, const char *output_path, int32_t *progress,
                 int32_t *cancel, char *error_buffer, uint64_t error_capacity) {
  std::optional<CleanError> error;
  // No exception may cross the C boundary into a caller that cannot handle it.
  try {
    error = clean(model_path, input_path, output_path, progress, cancel);
  } catch (...) {
    error = CleanError(ErrorKind::Other, "the cleaner stopped unexpectedly");
  }
  if (!error) return TM_OK;
  // Building the text may itself throw; the caller then gets an empty message but still the right
  // status.
  try {
    write_error(error_buffer, error_capacity, error->caller_text());
  } catch (...) {
    write_error(error_buffer, error_capacity, std::string());
  }
  return error->status();
}

}  // extern "C"
