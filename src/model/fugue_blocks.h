#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace tuvo::fugue_blocks {

// Blocks of 64 KiB for the pages of a FugueTree's nodes and its order's entries. Blocks
// given back are kept, up to a bound, for the next document: a freed document's memory
// otherwise went back to the system at the top of the heap, and the next note's first edit
// faulted every page of it in again (three to five times the build's own time).
inline constexpr std::size_t kBytes = std::size_t(64) << 10;

[[nodiscard]] void *take();
void give(void *block) noexcept;
// Bytes of the blocks kept for the next document: held by the heap, used by none.
[[nodiscard]] std::size_t keptBytes();

// An array in pages of one block each: growing never moves what it holds (a long note's
// whole list was copied at each doubling, a millisecond on a keystroke now and then), and
// whole pages come from the blocks kept, not from fresh memory of the system. The first page
// doubles up to a whole one, so that a small note holds little.
template <typename T>
class BlockArray {
  static_assert(std::is_trivially_copyable_v<T> && std::has_single_bit(sizeof(T)) && sizeof(T) <= kBytes);

public:
  static constexpr unsigned kShift = unsigned(std::countr_zero(kBytes / sizeof(T)));
  static constexpr std::size_t kPage = std::size_t(1) << kShift;

  BlockArray() = default;
  BlockArray(BlockArray &&other) noexcept { *this = std::move(other); }
  BlockArray &operator=(BlockArray &&other) noexcept {
    m_pages = std::move(other.m_pages);
    m_size = std::exchange(other.m_size, 0);
    m_capacity = std::exchange(other.m_capacity, 0);
    return *this;
  }
  BlockArray(const BlockArray &other) { *this = other; }
  BlockArray &operator=(const BlockArray &other) {
    if (this == &other) return *this;
    m_pages.clear();
    m_size = 0;
    m_capacity = 0;
    resize(other.m_size);
    for (std::size_t p = 0; p * kPage < m_size; ++p) {
      std::copy_n(other.m_pages[p].get(), std::min(kPage, m_size - p * kPage), m_pages[p].get());
    }
    return *this;
  }

  T &operator[](std::size_t i) { return m_pages[i >> kShift][i & (kPage - 1)]; }
  const T &operator[](std::size_t i) const { return m_pages[i >> kShift][i & (kPage - 1)]; }
  // The page holding index i (i < size()), valid until the array next grows.
  [[nodiscard]] T *pageOf(std::size_t i) { return m_pages[i >> kShift].get(); }
  // The first index past the page holding i.
  [[nodiscard]] static std::size_t pageEnd(std::size_t i) { return (i | (kPage - 1)) + 1; }
  [[nodiscard]] std::size_t size() const { return m_size; }
  void push_back(const T &value) {
    if (m_size == m_capacity) grow(m_size + 1);
    (*this)[m_size++] = value;
  }
  // New elements are left unset: the caller writes each.
  void resize(std::size_t size) {
    if (size > m_capacity) grow(size);
    m_size = size;
  }
  // New elements are `fill`.
  void resize(std::size_t size, const T &fill) {
    const std::size_t from = m_size;
    resize(size);
    for (std::size_t i = from; i < size;) {
      T *page = &(*this)[i];
      const std::size_t to = std::min(size, pageEnd(i));
      std::fill_n(page, to - i, fill);
      i = to;
    }
  }
  // Keeps the pages.
  void clear() { m_size = 0; }

private:
  void grow(std::size_t size) {
    if (m_capacity < kPage) {
      std::size_t capacity = std::max<std::size_t>(64, m_capacity * 2);
      while (capacity < size && capacity < kPage) capacity *= 2;
      capacity = std::min(capacity, kPage);
      Page first = capacity == kPage ? fullPage() : Page(new T[capacity]);
      if (!m_pages.empty()) std::copy_n(m_pages[0].get(), m_size, first.get());
      if (m_pages.empty()) {
        m_pages.push_back(std::move(first));
      } else {
        m_pages[0] = std::move(first);
      }
      m_capacity = capacity;
    }
    while (m_capacity < size) {
      m_pages.push_back(fullPage());
      m_capacity += kPage;
    }
  }

  // Whole pages are blocks, smaller first pages their own.
  struct PageFree {
    bool block = false;
    void operator()(T *page) const noexcept {
      if (block) {
        give(page);
      } else {
        delete[] page;
      }
    }
  };
  using Page = std::unique_ptr<T[], PageFree>;
  static Page fullPage() { return Page(static_cast<T *>(take()), PageFree{true}); }

  std::vector<Page> m_pages;
  std::size_t m_size = 0;
  std::size_t m_capacity = 0;
};

}  // namespace tuvo::fugue_blocks
