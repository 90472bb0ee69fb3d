// Preloaded into a program under test on X: every image it puts to the server (the frames its
// backing store flushes) writes the moment, CLOCK_MONOTONIC nanoseconds as 8 bytes, to the
// pipe named by TUVO_FRAME_PIPE, then goes on to the real call. A pipe without a reader, or a
// full one, loses the stamp rather than stall the program.
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace {

struct Cookie {
  unsigned int sequence;
};

int pipeFd() {
  static std::atomic<int> fd{-2};
  int now = fd.load(std::memory_order_acquire);
  if (now != -2) return now;
  const char *path = std::getenv("TUVO_FRAME_PIPE");
  now = path ? ::open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC) : -1;
  fd.store(now, std::memory_order_release);
  return now;
}

void stamp() {
  const int fd = pipeFd();
  if (fd < 0) return;
  timespec at{};
  ::clock_gettime(CLOCK_MONOTONIC, &at);
  const std::int64_t ns = std::int64_t(at.tv_sec) * 1'000'000'000 + at.tv_nsec;
  [[maybe_unused]] const ssize_t written = ::write(fd, &ns, sizeof ns);
}

// The real function in `library`: the toolkit opens its X plugin, and with it the X libraries,
// privately, where RTLD_NEXT does not look; by the first call they are loaded.
template <typename Function>
Function next(const char *library, const char *name) {
  void *found = ::dlsym(RTLD_NEXT, name);
  if (!found) {
    void *handle = ::dlopen(library, RTLD_NOW | RTLD_NOLOAD);
    if (!handle) handle = ::dlopen(library, RTLD_NOW);
    if (handle) found = ::dlsym(handle, name);
  }
  if (!found) std::abort();
  return reinterpret_cast<Function>(found);
}

}  // namespace

extern "C" {

Cookie xcb_put_image(void *c, std::uint8_t format, std::uint32_t drawable, std::uint32_t gc, std::uint16_t width,
                     std::uint16_t height, std::int16_t dstX, std::int16_t dstY, std::uint8_t leftPad,
                     std::uint8_t depth, std::uint32_t dataLen, const std::uint8_t *data) {
  using Real = Cookie (*)(void *, std::uint8_t, std::uint32_t, std::uint32_t, std::uint16_t, std::uint16_t,
                          std::int16_t, std::int16_t, std::uint8_t, std::uint8_t, std::uint32_t, const std::uint8_t *);
  static const Real real = next<Real>("libxcb.so.1", "xcb_put_image");
  stamp();
  return real(c, format, drawable, gc, width, height, dstX, dstY, leftPad, depth, dataLen, data);
}

Cookie xcb_shm_put_image(void *c, std::uint32_t drawable, std::uint32_t gc, std::uint16_t totalWidth,
                         std::uint16_t totalHeight, std::uint16_t srcX, std::uint16_t srcY, std::uint16_t srcWidth,
                         std::uint16_t srcHeight, std::int16_t dstX, std::int16_t dstY, std::uint8_t depth,
                         std::uint8_t format, std::uint8_t sendEvent, std::uint32_t shmseg, std::uint32_t offset) {
  using Real = Cookie (*)(void *, std::uint32_t, std::uint32_t, std::uint16_t, std::uint16_t, std::uint16_t,
                          std::uint16_t, std::uint16_t, std::uint16_t, std::int16_t, std::int16_t, std::uint8_t,
                          std::uint8_t, std::uint8_t, std::uint32_t, std::uint32_t);
  static const Real real = next<Real>("libxcb-shm.so.0", "xcb_shm_put_image");
  stamp();
  return real(c, drawable, gc, totalWidth, totalHeight, srcX, srcY, srcWidth, srcHeight, dstX, dstY, depth, format,
              sendEvent, shmseg, offset);
}

}  // extern "C"
