#include "store/thread_heap.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace tuvo {

void reserveThreadHeap(std::size_t bytes) {
  // Blocks under the allocator's smallest threshold for a mapping of their own, so that they
  // come from the heap; freed in the order taken, they become one free block at its end.
  constexpr std::size_t kBlock = 120 * 1024;
  // A worker's heap is a reservation of 64 MB; the blocks stay well inside one.
  constexpr std::size_t kMostBlocks = 48 * 1024 * 1024 / kBlock;
  std::array<void *, kMostBlocks> blocks{};
  const std::size_t count = std::min(kMostBlocks, bytes / kBlock);
  for (std::size_t i = 0; i < count; ++i) {
    blocks[i] = std::malloc(kBlock);
    // Kept from the optimiser, which may drop an allocation nothing reads.
    asm volatile("" : : "g"(blocks[i]) : "memory");
  }
  for (std::size_t i = 0; i < count; ++i) std::free(blocks[i]);
}

}  // namespace tuvo
