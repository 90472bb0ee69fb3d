#pragma once

#include <QList>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <type_traits>

namespace tuvo::markdown {

// The member types of an iterator that reads records by value, moved as they are read.
template <typename T>
struct ByValueIteratorTypes {
  using iterator_category = std::random_access_iterator_tag;
  using value_type = T;
  using difference_type = qsizetype;
  using reference = T;
  struct pointer {
    T value;
    const T *operator->() const { return &value; }
  };
};

// A parse's long list of records, kept in blocks that lists share. The list a keystroke's
// parse makes shares the blocks before and after the edit with the last parse's; the blocks
// after it keep the distance they moved and apply it as they are read, so the edit costs the
// blocks it touches, not the note's length. Read by value, like a QList of T; T has
// `shiftedBy(d)`.
template <typename T>
class SpanList {
  struct Block {
    QList<T> items;     // never empty, never changed while shared
    qsizetype end = 0;  // the items in this block and the blocks before it
    qint32 shift = 0;   // offsets are 32-bit, so is any distance between two of them
    qint32 reach = 0;   // the largest end of its items as stored, for records with an end
  };
  static constexpr bool kHasEnd = requires(const T &x) { x.end; };
  [[nodiscard]] static qint32 reachOf(const QList<T> &items) {
    qint32 reach = std::numeric_limits<qint32>::min();
    if constexpr (kHasEnd)
      for (const T &x : items) reach = std::max<qint32>(reach, x.end);
    return reach;
  }

public:
  using value_type = T;
  using size_type = qsizetype;
  // Large enough that a long note's lists have few blocks, small enough that the one or two
  // blocks an edit touches are copied quickly.
  static constexpr qsizetype kBlockSize = 256;

  class const_iterator : public ByValueIteratorTypes<T> {
  public:
    using typename ByValueIteratorTypes<T>::pointer;

    const_iterator() = default;
    const_iterator(const Block *blocks, qsizetype blockCount, qsizetype index)
        : m_blocks(blocks), m_blockCount(blockCount) {
      seek(index);
    }

    T operator*() const { return m_shift == 0 ? *m_at : m_at->shiftedBy(m_shift); }
    pointer operator->() const { return {**this}; }
    T operator[](qsizetype n) const { return *(*this + n); }
    const_iterator &operator++() {
      ++m_index;
      if (++m_at == m_stop) seek(m_index);
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator was = *this;
      ++*this;
      return was;
    }
    const_iterator &operator--() {
      if (m_index > m_first) {
        --m_index;
        --m_at;
      } else {
        seek(m_index - 1);
      }
      return *this;
    }
    const_iterator operator--(int) {
      const_iterator was = *this;
      --*this;
      return was;
    }
    const_iterator &operator+=(qsizetype n) {
      if (n != 0) {
        const qsizetype to = m_index + n;
        if (to >= m_first && to < m_index + (m_stop - m_at)) {  // within the current block
          m_at += n;
          m_index = to;
        } else {
          seek(to);
        }
      }
      return *this;
    }
    const_iterator &operator-=(qsizetype n) { return *this += -n; }
    friend const_iterator operator+(const_iterator i, qsizetype n) { return i += n; }
    friend const_iterator operator+(qsizetype n, const_iterator i) { return i += n; }
    friend const_iterator operator-(const_iterator i, qsizetype n) { return i -= n; }
    friend qsizetype operator-(const const_iterator &a, const const_iterator &b) { return a.m_index - b.m_index; }
    friend bool operator==(const const_iterator &a, const const_iterator &b) { return a.m_index == b.m_index; }
    friend auto operator<=>(const const_iterator &a, const const_iterator &b) { return a.m_index <=> b.m_index; }

  private:
    static const T &none() {
      static const T item{};
      return item;
    }
    void seek(qsizetype index) {
      m_index = index;
      const qsizetype b = blockOf(m_blocks, m_blockCount, index);
      if (b >= m_blockCount) {
        // Past the end: the iterator is at the stop of an empty stretch, never read.
        m_at = m_stop = &none();
        m_first = index;
        m_shift = 0;
        return;
      }
      const Block &block = m_blocks[b];
      m_first = block.end - block.items.size();
      m_at = block.items.constData() + (index - m_first);
      m_stop = block.items.constData() + block.items.size();
      m_shift = block.shift;
    }

    const Block *m_blocks = nullptr;
    qsizetype m_blockCount = 0;
    qsizetype m_index = 0;
    qsizetype m_first = 0;  // the index of the first item of the current block
    const T *m_at = &none();
    const T *m_stop = &none();
    qint32 m_shift = 0;
  };
  using iterator = const_iterator;

  SpanList() = default;
  SpanList(std::initializer_list<T> items) : SpanList(QList<T>(items)) {}
  // Takes the list's storage as one block when it is short enough to be one.
  SpanList(QList<T> items) {  // NOLINT(google-explicit-constructor)
    const qsizetype n = items.size();
    if (n == 0) return;
    if (n <= 2 * kBlockSize) {
      const qint32 reach = reachOf(items);
      m_blocks.append({std::move(items), n, 0, reach});
      return;
    }
    m_blocks.reserve((n + kBlockSize - 1) / kBlockSize);
    for (qsizetype at = 0; at < n; at += kBlockSize) {
      QList<T> part = items.mid(at, kBlockSize);
      const qint32 reach = reachOf(part);
      m_blocks.append({std::move(part), std::min(n, at + kBlockSize), 0, reach});
    }
  }

  [[nodiscard]] qsizetype size() const { return m_blocks.isEmpty() ? 0 : m_blocks.constLast().end; }
  [[nodiscard]] qsizetype count() const { return size(); }
  [[nodiscard]] bool isEmpty() const { return m_blocks.isEmpty(); }
  [[nodiscard]] bool empty() const { return isEmpty(); }
  [[nodiscard]] T at(qsizetype i) const {
    const Block &block = m_blocks[blockOf(i)];
    const T &item = block.items[i - (block.end - block.items.size())];
    return block.shift == 0 ? item : item.shiftedBy(block.shift);
  }
  [[nodiscard]] T operator[](qsizetype i) const { return at(i); }
  [[nodiscard]] T value(qsizetype i, const T &fallback = T()) const { return i >= 0 && i < size() ? at(i) : fallback; }
  [[nodiscard]] bool contains(const T &item) const { return std::find(begin(), end(), item) != end(); }
  [[nodiscard]] T first() const { return at(0); }
  [[nodiscard]] T last() const { return at(size() - 1); }
  [[nodiscard]] T constFirst() const { return first(); }
  [[nodiscard]] T constLast() const { return last(); }
  [[nodiscard]] T front() const { return first(); }
  [[nodiscard]] T back() const { return last(); }
  [[nodiscard]] const_iterator begin() const { return {m_blocks.constData(), m_blocks.size(), 0}; }
  [[nodiscard]] const_iterator end() const { return {m_blocks.constData(), m_blocks.size(), size()}; }
  [[nodiscard]] const_iterator cbegin() const { return begin(); }
  [[nodiscard]] const_iterator cend() const { return end(); }
  [[nodiscard]] const_iterator constBegin() const { return begin(); }
  [[nodiscard]] const_iterator constEnd() const { return end(); }
  [[nodiscard]] QList<T> toList() const {
    if (m_blocks.size() == 1 && m_blocks[0].shift == 0) return m_blocks[0].items;
    QList<T> out;
    out.reserve(size());
    for (const T &x : *this) out.append(x);
    return out;
  }
  // An item from which on every item that ends after `at` is found: the first of the first
  // block with an item that does. Items sorted by start may nest, so their ends do not rise
  // with their starts; each block keeps how far its items reach.
  [[nodiscard]] const_iterator firstReaching(qsizetype at) const requires kHasEnd {
    qsizetype b = 0;
    while (b < m_blocks.size() && qsizetype(m_blocks[b].reach) + m_blocks[b].shift <= at) ++b;
    return {m_blocks.constData(), m_blocks.size(), b == 0 ? 0 : m_blocks[b - 1].end};
  }
  // What the list's blocks are stored in: the same for copies of one list.
  [[nodiscard]] const void *storage() const { return m_blocks.constData(); }
  // How many blocks hold the items (for tests of the sharing).
  [[nodiscard]] qsizetype blockCount() const { return m_blocks.size(); }
  // Whether the item at i is stored in the same block as `other`'s item at j.
  [[nodiscard]] bool sharesItemWith(qsizetype i, const SpanList &other, qsizetype j) const {
    const Block &a = m_blocks[blockOf(i)];
    const Block &b = other.m_blocks[other.blockOf(j)];
    return a.items.constData() == b.items.constData();
  }

  void append(const T &item) {
    if (m_blocks.isEmpty() || m_blocks.constLast().items.size() >= kBlockSize || m_blocks.constLast().shift != 0) {
      m_blocks.append({QList<T>{item}, size() + 1, 0, reachOf({item})});
      return;
    }
    Block &last = m_blocks.last();
    last.items.append(item);
    ++last.end;
    last.reach = std::max(last.reach, reachOf({item}));
  }
  void push_back(const T &item) { append(item); }
  void clear() { m_blocks.clear(); }

  friend bool operator==(const SpanList &a, const SpanList &b) {
    if (a.size() != b.size()) return false;
    if (a.m_blocks.constData() == b.m_blocks.constData()) return true;
    return std::equal(a.begin(), a.end(), b.begin());
  }

  // Builds a list from stretches of other lists, each moved by a distance: whole blocks are
  // shared, the items of blocks a stretch cuts are copied into new blocks.
  class Builder {
  public:
    // Items [from, from + count) of `list`, moved by d.
    void append(const SpanList &list, qsizetype from, qsizetype count, qsizetype d) {
      const qsizetype stop = from + count;
      for (qsizetype b = count > 0 ? list.blockOf(from) : 0; from < stop; ++b) {
        const Block &block = list.m_blocks[b];
        const qsizetype first = block.end - block.items.size();
        const qsizetype lo = from - first;
        const qsizetype hi = std::min(stop, block.end) - first;
        const qint32 shift = qint32(block.shift + d);
        // Small blocks are copied into their neighbours, so the blocks of a list that many
        // edits went through grow back to full size.
        if (lo == 0 && hi == block.items.size() && block.items.size() >= kBlockSize / 4) {
          flush();
          m_size += hi;
          m_out.m_blocks.append({block.items, m_size, shift, block.reach});
        } else {
          copy(block.items.constData() + lo, block.items.constData() + hi, shift);
        }
        from = first + hi;
      }
    }
    void append(const SpanList &list, qsizetype d) { append(list, 0, list.size(), d); }
    void append(const T &item) { copy(&item, &item + 1, 0); }

    [[nodiscard]] bool isEmpty() const { return m_size == 0 && m_pending.size == 0; }
    // The item appended last; the builder holds one.
    [[nodiscard]] T last() const {
      if (m_pending.size > 0) return m_pending.data()[m_pending.size - 1];
      const Block &block = m_out.m_blocks.constLast();
      return block.shift == 0 ? block.items.constLast() : block.items.constLast().shiftedBy(block.shift);
    }
    // Puts `item` in place of the item appended last: a shared block holding that one is
    // copied, as a list joining its items at the seams of stretches needs now and then.
    void replaceLast(const T &item) {
      if (m_pending.size > 0) {
        m_pending.data()[m_pending.size - 1] = item;
        return;
      }
      const Block block = m_out.m_blocks.takeLast();
      m_size -= block.items.size();
      copy(block.items.constData(), block.items.constData() + block.items.size() - 1, block.shift);
      append(item);
    }

    [[nodiscard]] SpanList take() {
      flush();
      m_size = 0;
      return std::exchange(m_out, {});
    }

  private:
    // Items are built moved in a block of full size, each read once and written once: a
    // growing QList would check its capacity per item, and Qt 6.4 cannot size one uninitialised.
    void copy(const T *in, const T *stop, qint32 shift) {
      while (in != stop) {
        if (!m_pending.data()) m_pending = QArrayDataPointer<T>(QTypedArrayData<T>::allocate(kBlockSize));
        const qsizetype n = std::min<qsizetype>(stop - in, kBlockSize - m_pending.size);
        T *out = m_pending.data() + m_pending.size;
        if constexpr (std::is_trivially_copyable_v<T>) {
          if (shift == 0)
            std::memcpy(static_cast<void *>(out), in, size_t(n) * sizeof(T));
          else
            for (const T *to = in + n; in != to; ++in, ++out) new (out) T(in->shiftedBy(shift));
          in += shift == 0 ? n : 0;
          m_pending.size += n;
        } else {
          for (const T *to = in + n; in != to; ++in, ++out, ++m_pending.size)
            new (out) T(shift == 0 ? *in : in->shiftedBy(shift));
        }
        if (m_pending.size >= kBlockSize) flush();
      }
    }
    void flush() {
      if (m_pending.size == 0) return;
      m_size += m_pending.size;
      QList<T> items(std::exchange(m_pending, {}));
      const qint32 reach = reachOf(items);
      m_out.m_blocks.append({std::move(items), m_size, 0, reach});
    }

    SpanList m_out;
    QArrayDataPointer<T> m_pending;
    qsizetype m_size = 0;
  };

private:
  // The block holding index i; the block count when i is past the end.
  [[nodiscard]] static qsizetype blockOf(const Block *blocks, qsizetype count, qsizetype i) {
    if (count <= 1) return count == 1 && i < blocks[0].end ? 0 : count;
    return std::upper_bound(blocks, blocks + count, i, [](qsizetype v, const Block &b) { return v < b.end; }) - blocks;
  }
  [[nodiscard]] qsizetype blockOf(qsizetype i) const { return blockOf(m_blocks.constData(), m_blocks.size(), i); }

  QList<Block> m_blocks;
};

template <typename T>
[[nodiscard]] const void *storageOf(const SpanList<T> &list) {
  return list.storage();
}

}  // namespace tuvo::markdown
