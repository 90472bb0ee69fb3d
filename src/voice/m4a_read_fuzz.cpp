#include "voice/m4a_file.h"

#include <cstddef>
#include <cstdint>

// Both readers of outside bytes: the box walker behind the duration, and the ADTS scan,
// whose output must itself read back.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  (void)tuvo::readM4aDuration(bytes);
  if (const auto m4a = tuvo::writeM4a(bytes)) {
    if (!tuvo::readM4aDuration(*m4a)) __builtin_trap();
  }
  return 0;
}
