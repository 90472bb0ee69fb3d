#pragma once

#include <QtGlobal>

#include <utility>

namespace tuvo {

// A long note's big texts and lists are made again on every key, a copy with the key's edit in
// it. Storage that big is mapped afresh by the system, every page faulted in as it is first
// written, and unmapped again when the old copy goes: most of a key's cost. A copy from an
// earlier key, once nothing else holds it, has its pages mapped already.

// The spare, emptied, when no one else holds it and it has room for `size`; else nothing.
template <typename Container>
[[nodiscard]] Container fromSpare(Container &spare, qsizetype size) {
  Container out;
  if (spare.isDetached() && spare.capacity() >= size) {
    out = std::exchange(spare, Container());
    out.resize(0);  // keeps the capacity of storage held by no one else
  }
  return out;
}

// Keeps `old`, about to be replaced, as the next spare when it is at least `from` long.
template <typename Container>
void keepSpare(Container &spare, const Container &old, qsizetype from) {
  spare = old.size() >= from ? old : Container();
}

}  // namespace tuvo
