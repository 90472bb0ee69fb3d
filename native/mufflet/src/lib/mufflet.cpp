#define MUFFLET_BUILDING 1
#include "mufflet.h"

#include <cstring>

namespace {

void writeError(char *buffer, uint64_t capacity, const char *message) {
  if (buffer == nullptr || capacity == 0) return;
  const size_t length = std::strlen(message);
  const size_t n = length < capacity - 1 ? length : static_cast<size_t>(capacity - 1);
  std::memcpy(buffer, message, n);
  buffer[n] = '\0';
}

}  // namespace

extern "C" {

// Not complete yet: the application must treat the noise remover as unavailable.
int32_t tm_abi(void) { return 0; }

int32_t tm_clean(const char *, const char *, const char *, int32_t *, int32_t *, char *error_buffer,
                 uint64_t error_capacity) {
  writeError(error_buffer, error_capacity, "the cleaner is not available in this build");
  return TM_OTHER;
}

}  // extern "C"
