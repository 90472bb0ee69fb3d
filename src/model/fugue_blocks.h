#pragma once

#include <cstddef>

namespace tuvo::fugue_blocks {

// Blocks of 64 KiB for the pages of a FugueTree's nodes and its order's entries. Blocks
// given back are kept, up to a bound, for the next document: a freed document's memory
// otherwise went back to the system at the top of the heap, and the next note's first edit
// faulted every page of it in again (three to five times the build's own time).
inline constexpr std::size_t kBytes = std::size_t(64) << 10;

[[nodiscard]] void *take();
void give(void *block) noexcept;

}  // namespace tuvo::fugue_blocks
