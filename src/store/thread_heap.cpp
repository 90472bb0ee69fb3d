#include "store/thread_heap.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace tuvo {

void reserveThreadHeap(std::size_t bytes) {
  // Pieces under the allocator's smallest threshold for a mapping of their own, so that they
  // come from the heap; freed in the order taken, they become one free block at its end.
  constexpr std::size_t kPiece = 120 * 1024;
  // A worker's heap is a reservation of 64 MB; the pieces stay well inside one.
  constexpr std::size_t kMostPieces = 48 * 1024 * 1024 / kPiece;
  std::array<void *, kMostPieces> pieces{};
  const std::size_t count = std::min(kMostPieces, bytes / kPiece);
  for (std::size_t i = 0; i < count; ++i) {
    pieces[i] = std::malloc(kPiece);
    // Kept from the optimiser, which may drop an allocation nothing reads.
    asm volatile("" : : "g"(pieces[i]) : "memory");
  }
  for (std::size_t i = 0; i < count; ++i) std::free(pieces[i]);
}

}  // namespace tuvo
