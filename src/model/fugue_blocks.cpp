#include "model/fugue_blocks.h"

#include <mutex>
#include <new>
#include <vector>

namespace tuvo::fugue_blocks {

namespace {

// 16 MiB at most: a few large notes' worth.
constexpr std::size_t kKept = 256;

struct Pool {
  std::mutex lock;
  std::vector<void *> free;
};

// Never destroyed: a document that outlives static destruction still gives its blocks back.
Pool &pool() {
  static Pool *const p = new Pool;
  return *p;
}

}  // namespace

void *take() {
  {
    Pool &p = pool();
    const std::lock_guard guard(p.lock);
    if (!p.free.empty()) {
      void *block = p.free.back();
      p.free.pop_back();
      return block;
    }
  }
  return ::operator new(kBytes);
}

void give(void *block) noexcept {
  if (!block) return;
  Pool &p = pool();
  {
    const std::lock_guard guard(p.lock);
    if (p.free.size() < kKept) {
      try {
        p.free.push_back(block);
        return;
      } catch (...) {
      }
    }
  }
  ::operator delete(block);
}

std::size_t keptBytes() {
  Pool &p = pool();
  const std::lock_guard guard(p.lock);
  return p.free.size() * kBytes;
}

}  // namespace tuvo::fugue_blocks
