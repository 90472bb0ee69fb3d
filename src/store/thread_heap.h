#pragma once

#include <cstddef>

namespace tuvo {

// Makes room for about `bytes` of allocations in the calling thread's heap at once. A
// decoding worker makes many thousand small strings in a row, and the C library grows a
// worker thread's heap by the page they need, one system call each; the room taken here
// stays the thread's to grow into without one. Nothing is kept allocated.
void reserveThreadHeap(std::size_t bytes);

}  // namespace tuvo
