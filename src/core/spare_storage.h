#pragma once

#include <QList>
#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <optional>
#include <type_traits>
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

// How a list was made from the one before it: that one's items before `keptBefore`, new ones,
// then its items from `keptFrom` on, moved by `shift`; `from` is the earlier list's storage.
struct KeptAround {
  const void *from = nullptr;
  qsizetype keptBefore = 0;
  qsizetype keptFrom = 0;
  qsizetype shift = 0;
};

// `last`'s items before `keptBefore`, then `fresh`, then last's from `keptFrom` on, each moved
// by `shift` (`move(item, shift)`). A long list's neighbouring keys differ only around their
// edits: when `spare` holds the list `last` was made from, as `made` says, and nothing else
// holds it, only what lies between the two edits is written into it and the tail moved.
template <typename T, typename Move>
[[nodiscard]] QList<T> keptAround(QList<T> &spare, const std::optional<KeptAround> &made, const QList<T> &last,
                                  qsizetype keptBefore, qsizetype keptFrom, const QList<T> &fresh, qsizetype shift,
                                  Move move) {
  static_assert(std::is_trivially_copyable_v<T>);
  const qsizetype size = keptBefore + fresh.size() + (last.size() - keptFrom);
  const auto moveAll = [&move](T *first, T *end, qsizetype by) {
    if (by != 0)
      for (; first != end; ++first) move(*first, by);
  };
  if (made && !spare.isEmpty() && made->from == static_cast<const void *>(spare.constData()) && spare.isDetached() &&
      spare.capacity() >= size && made->keptBefore <= made->keptFrom && made->keptFrom <= spare.size() &&
      last.size() >= made->keptBefore + spare.size() - made->keptFrom) {
    const qsizetype before = spare.size();
    // last[lastTail...] are spare[made->keptFrom...] moved by made->shift.
    const qsizetype lastTail = last.size() - (before - made->keptFrom);
    const qsizetype head = std::min(made->keptBefore, keptBefore);
    const qsizetype until = std::max(lastTail, keptFrom);
    const qsizetype tail = last.size() - until;
    const qsizetype tailWas = until - lastTail + made->keptFrom;
    const qsizetype tailNow = keptBefore + fresh.size() + (until - keptFrom);
    QList<T> out = std::exchange(spare, QList<T>());
    out.resize(std::max(before, size));
    T *data = out.data();
    if (tailWas != tailNow) std::memmove(data + tailNow, data + tailWas, size_t(tail) * sizeof(T));
    moveAll(data + tailNow, data + tailNow + tail, made->shift + shift);
    T *to = std::copy(last.cbegin() + head, last.cbegin() + keptBefore, data + head);
    to = std::copy(fresh.cbegin(), fresh.cend(), to);
    T *moved = to;
    to = std::copy(last.cbegin() + keptFrom, last.cbegin() + until, to);
    moveAll(moved, to, shift);
    out.resize(size);
    return out;
  }
  QList<T> out = fromSpare(spare, size);
  // Room for the items the next keys add, so that their lists can be written into this one.
  out.reserve(size + 64);
  out.append(last.cbegin(), last.cbegin() + keptBefore);
  out.append(fresh.cbegin(), fresh.cend());
  const qsizetype at = out.size();
  out.append(last.cbegin() + keptFrom, last.cend());
  moveAll(out.data() + at, out.data() + out.size(), shift);
  return out;
}

// Between keys: writes into `spare`, when it holds the list `last` was made from (as `made`
// says), `last` with its items from `at` on moved by `shift` already, for a key foreseen at
// `at` that moves what follows by `shift`. Its list then keeps its tail where it lies. The
// answer tells how `last` reads from the spare now; none when the spare could not be used.
template <typename T, typename Move>
[[nodiscard]] std::optional<KeptAround> readyKeptAround(QList<T> &spare, const std::optional<KeptAround> &made,
                                                        const QList<T> &last, qsizetype at, qsizetype shift,
                                                        Move move) {
  if (!made || spare.isEmpty() || made->from != static_cast<const void *>(spare.constData()) || !spare.isDetached() ||
      spare.capacity() < last.size() || at < 0 || at > last.size())
    return std::nullopt;
  QList<T> ready = keptAround(spare, made, last, at, at, QList<T>(), shift, move);
  const KeptAround readied{ready.constData(), at, at, -shift};
  spare = std::move(ready);
  return readied;
}

}  // namespace tuvo
