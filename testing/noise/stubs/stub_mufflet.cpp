// Stand-ins for libmufflet with the faults the binding must survive, one library per
// variant: STUB_ABI is what tm_abi answers; without STUB_STATUS there is no tm_clean.
#include <cstdint>
#include <cstring>

extern "C" {

__attribute__((visibility("default"))) std::int32_t tm_abi(void) {
  return STUB_ABI;
}

#ifdef STUB_STATUS
__attribute__((visibility("default"))) std::int32_t tm_clean(const char *, const char *, const char *,
                                                             std::int32_t *progress, std::int32_t *, char *error,
                                                             std::uint64_t capacity) {
  if (progress) *progress = 2500;
  static const char message[] = "stub: unexpected status";
  if (error && capacity > 0) {
    const std::size_t n = sizeof(message) - 1 < capacity - 1 ? sizeof(message) - 1 : capacity - 1;
    std::memcpy(error, message, n);
    error[n] = '\0';
  }
  return STUB_STATUS;
}
#endif
}
