#pragma once

#include "model/fugue_blocks.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace tuvo {

// The document order of a FugueTree's nodes: a list of chunks of at most `chunkSize`
// entries with lazily summed prefix counts, so that placing a run, finding the n-th visible
// unit and asking a node's index all cost about one chunk plus the chunks changed since the
// last question. Nodes are the tree's integer handles; the root is not in the list.
class FugueOrder {
public:
  struct Entry {
    std::uint32_t node;
    char16_t unit;
    bool deleted;
  };
  // An insertion point: before the entry at `slot` of chunk `chunk` (slot may be its size).
  struct Place {
    std::uint32_t chunk;
    std::uint32_t slot;
  };
  static constexpr std::uint32_t kNone = UINT32_MAX;

  explicit FugueOrder(int chunkSize);
  FugueOrder(const FugueOrder &other);
  FugueOrder &operator=(const FugueOrder &other);
  FugueOrder(FugueOrder &&) noexcept = default;
  FugueOrder &operator=(FugueOrder &&) noexcept = default;

  [[nodiscard]] Place start() const { return {m_sequence.front(), 0}; }
  [[nodiscard]] Place before(std::uint32_t node) const { return where(node); }
  [[nodiscard]] Place after(std::uint32_t node) const {
    const Place p = where(node);
    return {p.chunk, p.slot + 1};
  }
  // Replaces the whole list by the entries, in order.
  void assign(std::span<const Entry> entries);
  // Replaces the whole list by the nodes 1 ... count, in that order: write(out, from, to)
  // writes the entries of nodes from + 1 ... to to out[0 ... to - from).
  template <typename Write>
  void assignInOrder(std::size_t count, Write &&write);
  // Marks of a loaded list: the nodes before `end`, from the previous mark's end on, are all
  // deleted or all not.
  struct Mark {
    std::uint32_t end;
    bool deleted;
  };
  // Replaces the whole list by the nodes 1 ... units.size(), in that order, node k showing
  // units[k - 1] and deleted as the marks (ascending, the last ending at units.size()) say. A
  // chunk's entries are written when something first reaches into it: the first edit after a
  // load writes a chunk or two, not the whole list (a fifth of that edit).
  void assignLazily(QString units, std::vector<Mark> marks);
  // Places the entries, in order, at `at`; their nodes must be new to the list.
  void insert(Place at, std::span<const Entry> entries);
  // Marks a placed node deleted; false when it already was.
  bool setDeleted(std::uint32_t node);

  [[nodiscard]] int chunkSize() const { return int(m_chunkSize); }
  [[nodiscard]] qsizetype size() const { return m_size; }
  [[nodiscard]] qsizetype visibleSize() const { return m_visible; }
  [[nodiscard]] bool contains(std::uint32_t node) const {
    return node < m_where.size() && where(node).chunk != kNone;
  }
  [[nodiscard]] qsizetype orderIndex(std::uint32_t node);
  // -1 for a deleted node.
  [[nodiscard]] qsizetype visibleIndex(std::uint32_t node);
  // The node at visible index k (0 <= k < visibleSize()).
  [[nodiscard]] std::uint32_t visibleAt(qsizetype k);
  // Tells the order that `node` is at visible index k now, so that visibleAt(k) answers
  // without a search until the next change (typing asks for the unit it just typed).
  void hintVisible(qsizetype k, std::uint32_t node) { m_hint = {k, node, m_stamp}; }
  // Neighbours in the node list (kNone at the ends).
  [[nodiscard]] std::uint32_t nodeAfter(std::uint32_t node) const;
  [[nodiscard]] std::uint32_t nextVisible(std::uint32_t node) const;
  [[nodiscard]] std::uint32_t previousVisible(std::uint32_t node) const;
  // False when a deleted line feed lies between the visible neighbours of the node.
  [[nodiscard]] bool gapHasNoNewline(std::uint32_t node) const;

  void appendVisibleText(QString &out) const;
  // Calls fn(const Entry &) for every entry in document order.
  template <typename Fn>
  void forEach(Fn &&fn) const {
    std::vector<Entry> unwritten;
    for (std::uint32_t c : m_sequence) {
      const Entry *entries = peek(c, unwritten);
      for (std::uint32_t i = 0; i < m_chunks[c].size; ++i) fn(entries[i]);
    }
  }

  void checkInvariants() const;
  [[nodiscard]] QString debugDump() const;

private:
  // A chunk's entries live in slots of m_chunkSize entries, many chunks to a slab: one
  // allocation per slab, not one per chunk (a load made a thousand of them).
  struct Chunk {
    std::uint32_t size = 0;
    std::uint32_t visible = 0;
    std::uint32_t pos = 0;  // index in m_sequence
  };

  // Full slabs are fugue_blocks when one holds them.
  struct SlabFree {
    bool block = false;
    void operator()(Entry *slab) const noexcept;
  };
  using Slab = std::unique_ptr<Entry[], SlabFree>;

  // A chunk's slot, written or not.
  [[nodiscard]] Entry *slotOf(std::uint32_t chunk) const {
    return m_slabs[chunk / m_slabChunks].get() + std::size_t(chunk % m_slabChunks) * m_chunkSize;
  }
  [[nodiscard]] bool unwritten(std::uint32_t chunk) const {
    return chunk < m_lazy.chunks && m_lazy.written[chunk] == 0;
  }
  // A chunk's entries, written first if a load left them to be.
  [[nodiscard]] Entry *chunkData(std::uint32_t chunk) {
    if (unwritten(chunk)) write(chunk);
    return slotOf(chunk);
  }
  [[nodiscard]] const Entry *chunkData(std::uint32_t chunk) const {
    if (unwritten(chunk)) write(chunk);
    return slotOf(chunk);
  }
  // A chunk's entries to read: those of an unwritten chunk made in `scratch`, which leaves
  // the chunk as it was.
  [[nodiscard]] const Entry *peek(std::uint32_t chunk, std::vector<Entry> &scratch) const;
  // Where a node is: for a node of an unwritten chunk, where it was laid out.
  [[nodiscard]] Place where(std::uint32_t node) const {
    if (std::size_t(node) - 1 < m_lazy.count) {
      const std::uint32_t chunk = lazyChunkOf(node);
      if (m_lazy.written[chunk] == 0) return {chunk, std::uint32_t(node - 1 - lazyFrom(chunk))};
    }
    return m_where[node];
  }
  [[nodiscard]] std::size_t lazyFrom(std::size_t chunk) const { return m_lazy.count * chunk / m_lazy.chunks; }
  [[nodiscard]] std::uint32_t lazyChunkOf(std::uint32_t node) const;
  // The entries of nodes from + 1 ... to of the lazy list, written at out.
  void lazyEntries(std::size_t from, std::size_t to, Entry *out) const;
  void write(std::uint32_t chunk) const;
  [[nodiscard]] std::span<Entry> entriesOf(std::uint32_t chunk) { return {chunkData(chunk), m_chunks[chunk].size}; }
  [[nodiscard]] std::span<const Entry> entriesOf(std::uint32_t chunk) const {
    return {chunkData(chunk), m_chunks[chunk].size};
  }
  // Lays out the chunks of a list of `count` entries; returns how many chunks.
  std::size_t layOut(std::size_t count);
  void finishLayOut(std::size_t pieces);
  // Makes room for `count` chunks in all; the chunks kept keep their entries.
  void reserveChunks(std::size_t count);
  std::uint32_t newChunk();
  Slab fullSlab();
  void invalidateAfter(std::uint32_t pos);
  void extendPrefix(std::uint32_t upToPos);
  void splitInto(std::uint32_t chunk, std::span<const Entry> all, size_t cut);
  void locate(std::uint32_t chunk, std::uint32_t fromSlot);

  std::uint32_t m_chunkSize;
  std::uint32_t m_slabChunks;  // chunks in a full slab
  // The first slab doubles up to a full one, so that a short note holds little.
  std::vector<Slab> m_slabs;
  std::size_t m_chunkCapacity = 0;
  std::vector<Chunk> m_chunks;
  std::vector<Entry> m_scratch;  // a split's entries
  std::vector<std::uint32_t> m_sequence;
  // By node handle; chunk kNone while unplaced. Written by the chunk writer for a lazy list.
  mutable fugue_blocks::BlockArray<Place> m_where;
  // What assignLazily() laid out and not yet written; counts and sizes of its chunks are
  // current from the start.
  struct Lazy {
    std::size_t count = 0;  // nodes 1 ... count, in chunks 0 ... chunks - 1
    std::size_t chunks = 0;
    QString units;
    std::vector<Mark> marks;
    std::vector<std::uint8_t> written;  // by chunk
    std::size_t left = 0;               // chunks not written
  };
  mutable Lazy m_lazy;
  // Entries at positions below m_prefixValid are current: counts of the chunks before.
  std::vector<qsizetype> m_totalBefore;
  std::vector<qsizetype> m_visibleBefore;
  std::uint32_t m_prefixValid = 1;
  // Raised by every change of the entries or their deleted marks.
  std::uint64_t m_stamp = 0;
  struct Hint {
    qsizetype index = -1;
    std::uint32_t node = kNone;
    std::uint64_t stamp = 0;
  } m_hint;
  qsizetype m_size = 0;
  qsizetype m_visible = 0;
};

template <typename Write>
void FugueOrder::assignInOrder(std::size_t count, Write &&write) {
  const std::size_t pieces = layOut(count);
  // Every node but the first handle (the tree's root) is written below.
  m_where.resize(count == 0 ? 0 : count + 1);
  if (count != 0) m_where[0] = {kNone, 0};
  for (std::size_t p = 0; p < pieces; ++p) {
    const std::size_t from = count * p / pieces;
    const std::size_t to = count * (p + 1) / pieces;
    Entry *out = chunkData(std::uint32_t(p));
    write(out, from, to);
    Chunk &c = m_chunks[p];
    c.size = std::uint32_t(to - from);
    std::uint32_t visible = 0;
    for (std::uint32_t i = 0; i < c.size; ++i) visible += out[i].deleted ? 0 : 1;
    // Nodes from + 1 ... to, a page of places at a time.
    for (std::size_t at = from + 1; at <= to;) {
      Place *where = &m_where[at];
      const std::size_t end = std::min(to + 1, m_where.pageEnd(at));
      for (std::size_t k = at; k < end; ++k) where[k - at] = {std::uint32_t(p), std::uint32_t(k - from - 1)};
      at = end;
    }
    c.visible = visible;
    m_visible += visible;
  }
  finishLayOut(pieces);
}

}  // namespace tuvo
