/*
 * Keeps a long sequence of entries in small chunks, so that an edit moves entries within a chunk
 * or splits it instead of shifting the whole list. m_sequence holds the order of the chunks,
 * m_where leads from a node to its chunk and slot, and the prefix counts turn positions into
 * indexes. A change cuts the valid part of those counts and raises m_stamp; the index queries sum
 * them again as far as they need. Loading runs layOut(), fills in the chunks, then calls
 * finishLayOut(). After a lazy load, entries come from m_lazy until chunkData() first reaches
 * their chunk.
 */
#include "model/fugue_order.h"

#include "model/fugue_blocks.h"

#include <QtGlobal>

#include <algorithm>
#include <stdexcept>

namespace tuvo {

namespace {

// Throws in release builds too, unlike Q_ASSERT, so a caller can catch a broken invariant.
void requireOrder(bool ok, const char *what) {
  if (!ok) throw std::logic_error(std::string("FugueOrder invariant: ") + what);
}

}  // namespace

// Sizes below 1 become 1. A slab takes as many whole chunks as fit in one block, and at least one:
// with 8-byte entries and chunks of 64, that is 65536 / 512 = 128 chunks.
FugueOrder::FugueOrder(int chunkSize)
    : m_chunkSize(static_cast<std::uint32_t>(std::max(chunkSize, 1))),
      m_slabChunks(std::max<std::uint32_t>(1, std::uint32_t(fugue_blocks::kBytes / (m_chunkSize * sizeof(Entry))))) {
  reserveChunks(1);
  // An empty list still has one empty chunk, because start() reads the front of m_sequence.
  m_chunks.push_back({});
  m_sequence.push_back(0);
  // The prefix arrays have one element more than there are chunks; element 0 stays 0.
  m_totalBefore.assign(2, 0);
  m_visibleBefore.assign(2, 0);
}

FugueOrder::FugueOrder(const FugueOrder &other) : m_chunkSize(other.m_chunkSize), m_slabChunks(other.m_slabChunks) {
  *this = other;
}

FugueOrder &FugueOrder::operator=(const FugueOrder &other) {
  if (this == &other) return *this;
  m_chunkSize = other.m_chunkSize;
  m_slabChunks = other.m_slabChunks;
  // The slabs and capacity are reset while m_chunks still describes the old list, so that
  // reserveChunks() finds no slab to copy old entries from.
  m_slabs.clear();
  m_chunkCapacity = 0;
  reserveChunks(other.m_chunks.size());
  m_chunks = other.m_chunks;
  // Unwritten chunks stay so, with what writes them.
  for (std::uint32_t c = 0; c < m_chunks.size(); ++c) std::copy_n(other.slotOf(c), m_chunks[c].size, slotOf(c));
  m_lazy = other.m_lazy;
  m_sequence = other.m_sequence;
  m_where = other.m_where;
  m_totalBefore = other.m_totalBefore;
  m_visibleBefore = other.m_visibleBefore;
  m_prefixValid = other.m_prefixValid;
  // The hint is copied along with the stamp it was made under, so it stays usable in the copy.
  m_stamp = other.m_stamp;
  m_hint = other.m_hint;
  m_size = other.m_size;
  m_visible = other.m_visible;
  return *this;
}

// The flag travels with the pointer because a slab must go back the way it came: pooled blocks to
// give(), arrays to delete[].
void FugueOrder::SlabFree::operator()(Entry *slab) const noexcept {
  if (block) {
    fugue_blocks::give(slab);
  } else {
    delete[] slab;
  }
}

// Capacity doubles within the first slab, then grows by whole slabs. With 128 chunks to a slab,
// asking for 5 when 4 fit gives 8, and asking for 300 gives 384. Growing the first slab moves its
// entries, so pointers into it don't survive this call; later slabs leave the earlier ones in
// place.
void FugueOrder::reserveChunks(std::size_t count) {
  if (count <= m_chunkCapacity) return;
  if (m_chunkCapacity < m_slabChunks) {
    std::size_t capacity = std::max<std::size_t>(1, m_chunkCapacity * 2);
    while (capacity < count && capacity < m_slabChunks) capacity *= 2;
    capacity = std::min<std::size_t>(capacity, m_slabChunks);
    Slab first = capacity == m_slabChunks ? fullSlab() : Slab(new Entry[capacity * m_chunkSize]);
    if (m_slabs.empty()) {
      m_slabs.push_back(std::move(first));
    } else {
      // Copies the used part of each chunk to the same offset, while the old slab is still alive.
      // layOut() empties m_chunks first, so a reload copies nothing here.
      for (std::uint32_t c = 0; c < m_chunks.size() && c < m_chunkCapacity; ++c) {
        std::copy_n(slotOf(c), m_chunks[c].size, first.get() + std::size_t(c) * m_chunkSize);
      }
      m_slabs[0] = std::move(first);
    }
    m_chunkCapacity = capacity;
  }
  while (m_chunkCapacity < count) {
    m_slabs.push_back(fullSlab());
    m_chunkCapacity += m_slabChunks;
  }
}

FugueOrder::Slab FugueOrder::fullSlab() {
  static_assert(alignof(Entry) <= alignof(std::max_align_t));
  const std::size_t size = std::size_t(m_slabChunks) * m_chunkSize;
  // True just when a single chunk outgrows a block, as 10000 entries of 8 bytes do; such a slab
  // gets an array of its own.
  if (size * sizeof(Entry) > fugue_blocks::kBytes) return Slab(new Entry[size]);
  return Slab(static_cast<Entry *>(fugue_blocks::take()), SlabFree{true});
}

// The new chunk is not in m_sequence yet; the caller links it and sets its pos. References into
// m_chunks and entry pointers taken before the call may dangle after it.
std::uint32_t FugueOrder::newChunk() {
  reserveChunks(m_chunks.size() + 1);
  m_chunks.push_back({});
  return std::uint32_t(m_chunks.size() - 1);
}

void FugueOrder::invalidateAfter(std::uint32_t pos) {
  // The counts at pos cover the chunks before it, so they stay right when chunk pos changes; the
  // later ones don't. A change at pos 2 keeps elements 0 to 2.
  m_prefixValid = std::min(m_prefixValid, pos + 1);
  ++m_stamp;
}

// Makes the counts current up to and including upToPos, which may be the number of chunks, where
// they are the totals. Chunk sizes 3 and 4 give 0, 3, 7.
void FugueOrder::extendPrefix(std::uint32_t upToPos) {
  for (; m_prefixValid <= upToPos; ++m_prefixValid) {
    const Chunk &prev = m_chunks[m_sequence[m_prefixValid - 1]];
    m_totalBefore[m_prefixValid] = m_totalBefore[m_prefixValid - 1] + qsizetype(prev.size);
    m_visibleBefore[m_prefixValid] = m_visibleBefore[m_prefixValid - 1] + qsizetype(prev.visible);
  }
}

// Records the places of the entries from fromSlot on; those before it haven't moved.
void FugueOrder::locate(std::uint32_t chunk, std::uint32_t fromSlot) {
  const Entry *entries = chunkData(chunk);
  const std::uint32_t size = m_chunks[chunk].size;
  // Typing places nodes made one after another: a page of places serves them all.
  Place *page = nullptr;
  // No page start has its low bits set, so this value forces a lookup for the first node.
  std::size_t pageStart = SIZE_MAX;
  constexpr std::size_t kMask = decltype(m_where)::kPage - 1;
  for (std::uint32_t i = fromSlot; i < size; ++i) {
    const std::uint32_t node = entries[i].node;
    if (node >= m_where.size()) {
      // Handles skipped on the way up to this one are marked unplaced. Growing may move the first
      // page, so the cached page is forgotten.
      m_where.resize(node + 1, {kNone, 0});
      pageStart = SIZE_MAX;
    }
    if ((node & ~kMask) != pageStart) {
      pageStart = node & ~kMask;
      page = m_where.pageOf(node);
    }
    page[node & kMask] = {chunk, i};
  }
}

std::size_t FugueOrder::layOut(std::size_t count) {
  // Chunks three quarters full, so that the first edits after a load seldom split one.
  const size_t fill = std::max<size_t>(1, m_chunkSize * 3 / 4);
  // Rounds up, with one chunk for an empty list. Chunks of 64 fill to 48, so 100 entries take 3
  // chunks.
  const size_t pieces = std::max<size_t>(1, (count + fill - 1) / fill);
  // Dropped first, or chunkData() would fill the new chunks from the previous load.
  m_lazy = {};
  m_chunks.clear();
  reserveChunks(pieces);
  m_chunks.resize(pieces);
  m_sequence.resize(pieces);
  for (size_t p = 0; p < pieces; ++p) {
    m_chunks[p].pos = std::uint32_t(p);
    m_sequence[p] = std::uint32_t(p);
  }
  m_where.clear();
  m_size = qsizetype(count);
  m_visible = 0;
  return pieces;
}

void FugueOrder::finishLayOut(std::size_t pieces) {
  m_totalBefore.assign(pieces + 1, 0);
  m_visibleBefore.assign(pieces + 1, 0);
  // Just element 0 is right so far; the rest is summed when asked for. The raised stamp retires
  // the hint.
  m_prefixValid = 1;
  ++m_stamp;
}

void FugueOrder::assign(std::span<const Entry> entries) {
  const std::size_t pieces = layOut(entries.size());
  std::uint32_t top = 0;
  for (const Entry &e : entries) top = std::max(top, e.node);
  // Sized by the highest handle, since handles may come in any order and with gaps; those not in
  // the list stay kNone.
  m_where.resize(entries.empty() ? 0 : size_t(top) + 1, {kNone, 0});
  for (size_t p = 0; p < pieces; ++p) {
    Chunk &c = m_chunks[p];
    // Multiplying before dividing spreads the remainder: 100 entries in 3 chunks give 33, 33 and
    // 34. There are no more chunks than entries, so none is empty unless the list is.
    const size_t from = entries.size() * p / pieces;
    const size_t to = entries.size() * (p + 1) / pieces;
    Entry *out = chunkData(std::uint32_t(p));
    std::copy(entries.begin() + qsizetype(from), entries.begin() + qsizetype(to), out);
    c.size = std::uint32_t(to - from);
    std::uint32_t visible = 0;
    for (std::uint32_t i = 0; i < c.size; ++i) {
      m_where[out[i].node] = {std::uint32_t(p), i};
      visible += out[i].deleted ? 0 : 1;
    }
    c.visible = visible;
    m_visible += visible;
  }
  finishLayOut(pieces);
}

void FugueOrder::assignLazily(QString units, std::vector<Mark> marks) {
  const auto count = std::size_t(units.size());
  const std::size_t laidOut = layOut(count);
  // Written with each chunk (where() answers until then); the root's stays unplaced.
  m_where.resize(count == 0 ? 0 : count + 1);
  if (count != 0) m_where[0] = {kNone, 0};
  // Runs on across chunks without a reset, as both marks and chunks ascend.
  std::size_t m = 0;
  for (std::size_t p = 0; p < laidOut; ++p) {
    const std::size_t from = count * p / laidOut;
    const std::size_t to = count * (p + 1) / laidOut;
    std::uint32_t visible = 0;
    for (std::size_t at = from; at < to;) {
      while (marks[m].end <= at) ++m;
      // Counts a stretch at a time, up to the end of the chunk or the mark, whichever is nearer.
      // Marks ending at 3 (kept) and 5 (deleted) give a chunk over 0 to 5 three visible units.
      const std::size_t end = std::min<std::size_t>(to, marks[m].end);
      if (!marks[m].deleted) visible += std::uint32_t(end - at);
      at = end;
    }
    // Sizes and visible counts are set now, so index queries can sum prefixes without writing the
    // chunks they pass over.
    m_chunks[p].size = std::uint32_t(to - from);
    m_chunks[p].visible = visible;
    m_visible += visible;
  }
  finishLayOut(laidOut);
  if (count == 0) return;
  m_lazy.count = count;
  m_lazy.chunks = laidOut;
  m_lazy.units = std::move(units);
  m_lazy.marks = std::move(marks);
  m_lazy.written.assign(laidOut, 0);
  m_lazy.left = laidOut;
}

// Inverts lazyFrom(): a proportional guess, then steps to correct its rounding. With 10 nodes in 3
// chunks, the chunks start at 0, 3 and 6; node 4 has k = 3, the guess is 3 * 3 / 10 = 0, and one
// step up gives chunk 1.
std::uint32_t FugueOrder::lazyChunkOf(std::uint32_t node) const {
  const std::size_t k = node - 1;
  auto at = std::size_t(std::uint64_t(k) * m_lazy.chunks / m_lazy.count);
  while (at + 1 < m_lazy.chunks && lazyFrom(at + 1) <= k) ++at;
  while (at > 0 && lazyFrom(at) > k) --at;
  return std::uint32_t(at);
}

void FugueOrder::lazyEntries(std::size_t from, std::size_t to, Entry *out) const {
  const std::vector<Mark> &marks = m_lazy.marks;
  // Finds the first mark ending after `from`. With ends 3 and 5, from = 3 picks the second,
  // because a mark's end is exclusive.
  auto m = std::upper_bound(marks.begin(), marks.end(), from,
                            [](std::size_t at, const Mark &mark) { return at < mark.end; });
  const auto *units = reinterpret_cast<const char16_t *>(m_lazy.units.constData());
  for (std::size_t k = from; k < to;) {
    const std::size_t end = std::min<std::size_t>(to, m->end);
    for (; k < end; ++k) *out++ = {std::uint32_t(k + 1), units[k], m->deleted};
    ++m;
  }
}

// Const because the list stays the same to its users, though slots, m_where and m_lazy change;
// even a const lookup can end up here.
void FugueOrder::write(std::uint32_t chunk) const {
  const std::size_t from = lazyFrom(chunk);
  const std::size_t to = lazyFrom(chunk + 1);
  // Uses slotOf(), since chunkData() would call back into write() while the chunk still counts as
  // unwritten.
  lazyEntries(from, to, slotOf(chunk));
  for (std::size_t at = from + 1; at <= to;) {
    Place *places = &m_where[at];
    const std::size_t end = std::min(to + 1, m_where.pageEnd(at));
    for (std::size_t k = at; k < end; ++k) places[k - at] = {chunk, std::uint32_t(k - from - 1)};
    at = end;
  }
  // Set after the places are stored: from here on where() reads m_where for these nodes.
  m_lazy.written[chunk] = 1;
  // All written: what wrote them goes.
  if (--m_lazy.left == 0) m_lazy = {};
}

// Lets a pass over the whole list leave lazy chunks unwritten. The result may point into scratch,
// so it holds until scratch is next used.
const FugueOrder::Entry *FugueOrder::peek(std::uint32_t chunk, std::vector<Entry> &scratch) const {
  if (!unwritten(chunk)) return slotOf(chunk);
  scratch.resize(m_chunks[chunk].size);
  lazyEntries(lazyFrom(chunk), lazyFrom(chunk + 1), scratch.data());
  return scratch.data();
}

void FugueOrder::insert(Place at, std::span<const Entry> entries) {
  if (entries.empty()) return;
  Chunk &chunk = m_chunks[at.chunk];
  std::uint32_t visible = 0;
  for (const Entry &e : entries) visible += e.deleted ? 0 : 1;
  m_size += qsizetype(entries.size());
  m_visible += visible;
  invalidateAfter(chunk.pos);
  // Writes a lazy chunk before its size changes, because an unwritten chunk's size must match what
  // lazyFrom() gives.
  Entry *slot = chunkData(at.chunk);
  if (chunk.size + entries.size() <= m_chunkSize) {
    // The tail moves right over itself, so it is copied from its end.
    std::copy_backward(slot + at.slot, slot + chunk.size, slot + chunk.size + entries.size());
    std::copy(entries.begin(), entries.end(), slot + at.slot);
    chunk.size += std::uint32_t(entries.size());
    chunk.visible += visible;
    locate(at.chunk, at.slot);
    return;
  }
  // The split needs a copy: it overwrites this chunk's slot, and a new chunk may move the slab.
  std::vector<Entry> &all = m_scratch;
  all.clear();
  all.reserve(chunk.size + entries.size());
  all.insert(all.end(), slot, slot + at.slot);
  all.insert(all.end(), entries.begin(), entries.end());
  all.insert(all.end(), slot + at.slot, slot + chunk.size);
  // Typing goes on right after what was placed: cut there when both halves stay a quarter
  // full, so that the next units land at a chunk's end, where placing moves nothing.
  const size_t cut = at.slot + entries.size();
  // With chunks of 64, a unit placed at slot 40 of a full chunk cuts it into 41 and 24. At slot 64
  // nothing would follow the cut, so the 65 entries are split evenly into 32 and 33.
  const size_t quarter = std::max<size_t>(1, m_chunkSize / 4);
  if (cut >= quarter && all.size() - cut >= quarter && cut <= m_chunkSize && all.size() - cut <= m_chunkSize) {
    splitInto(at.chunk, all, cut);
  } else {
    splitInto(at.chunk, all, 0);
  }
}

// Spreads `all` over the chunk and as many new chunks after it as needed: in two at `cut`
// when it is not 0, else evenly.
void FugueOrder::splitInto(std::uint32_t first, std::span<const Entry> all, size_t cut) {
  // Rounding up keeps each piece within the chunk size: 130 entries at 64 make 3 pieces of 43, 43
  // and 44.
  const size_t pieces = cut != 0 ? 2 : (all.size() + m_chunkSize - 1) / m_chunkSize;
  const std::uint32_t pos = m_chunks[first].pos;
  std::vector<std::uint32_t> ids{first};
  for (size_t p = 1; p < pieces; ++p) ids.push_back(newChunk());
  m_sequence.insert(m_sequence.begin() + pos + 1, ids.begin() + 1, ids.end());
  // Chunks after the split have shifted, so their positions are numbered again.
  for (std::uint32_t i = pos; i < m_sequence.size(); ++i) m_chunks[m_sequence[i]].pos = i;
  // Elements after pos are stale now, but insert() has already cut m_prefixValid to pos + 1 at
  // most, so they are summed again before use.
  m_totalBefore.resize(m_sequence.size() + 1);
  m_visibleBefore.resize(m_sequence.size() + 1);
  size_t from = 0;
  for (size_t p = 0; p < pieces; ++p) {
    const size_t to = cut != 0 && p == 0 ? cut : all.size() * (p + 1) / pieces;
    Chunk &c = m_chunks[ids[p]];
    // New chunks have ids past the lazily loaded ones, so chunkData() takes them as written.
    std::copy(all.begin() + qsizetype(from), all.begin() + qsizetype(to), chunkData(ids[p]));
    c.size = std::uint32_t(to - from);
    c.visible = 0;
    for (size_t i = from; i < to; ++i) c.visible += all[i].deleted ? 0 : 1;
    locate(ids[p], 0);
    from = to;
  }
}

// The entry keeps its slot and unit, so order indexes don't change and gapHasNoNewline() can still
// see a deleted line feed. The node must be in the list.
bool FugueOrder::setDeleted(std::uint32_t node) {
  const Place p = where(node);
  Chunk &chunk = m_chunks[p.chunk];
  Entry &e = chunkData(p.chunk)[p.slot];
  // Leaves before the stamp is raised, so a repeated deletion keeps the hint.
  if (e.deleted) return false;
  e.deleted = true;
  --chunk.visible;
  --m_visible;
  invalidateAfter(chunk.pos);
  return true;
}

// Counts deleted entries too. After a chunk of 3, slot 2 of the next chunk has index 5.
qsizetype FugueOrder::orderIndex(std::uint32_t node) {
  const Place p = where(node);
  const std::uint32_t pos = m_chunks[p.chunk].pos;
  extendPrefix(pos);
  return m_totalBefore[pos] + p.slot;
}

qsizetype FugueOrder::visibleIndex(std::uint32_t node) {
  const Place p = where(node);
  const Chunk &chunk = m_chunks[p.chunk];
  const Entry *entries = chunkData(p.chunk);
  if (entries[p.slot].deleted) return -1;
  extendPrefix(chunk.pos);
  qsizetype index = m_visibleBefore[chunk.pos];
  for (std::uint32_t i = 0; i < p.slot; ++i) index += entries[i].deleted ? 0 : 1;
  return index;
}

std::uint32_t FugueOrder::visibleAt(qsizetype k) {
  Q_ASSERT(k >= 0 && k < m_visible);
  // The stamp must match as well, since any change may have put another node at k.
  if (m_hint.index == k && m_hint.stamp == m_stamp) return m_hint.node;
  const auto count = std::uint32_t(m_sequence.size());
  while (m_prefixValid <= count && m_visibleBefore[m_prefixValid - 1] <= k) extendPrefix(m_prefixValid);
  const auto valid = m_visibleBefore.begin() + m_prefixValid;
  // Takes the last chunk whose count before it is at most k, which passes over chunks with nothing
  // visible: with counts 0, 3, 3, 7 and k = 3 it picks position 2, not 1.
  const auto pos = std::uint32_t(std::upper_bound(m_visibleBefore.begin(), valid, k) - m_visibleBefore.begin() - 1);
  qsizetype left = k - m_visibleBefore[pos];
  for (const Entry &e : entriesOf(m_sequence[pos])) {
    // `left` counts down on visible entries alone, thanks to the short circuit.
    if (!e.deleted && left-- == 0) {
      m_hint = {k, e.node, m_stamp};
      return e.node;
    }
  }
  return kNone;
}

std::uint32_t FugueOrder::nodeAfter(std::uint32_t node) const {
  const Place p = where(node);
  const Chunk &chunk = m_chunks[p.chunk];
  if (p.slot + 1 < chunk.size) return chunkData(p.chunk)[p.slot + 1].node;
  // Slot 0 exists because no chunk of a non-empty list is empty. Deleted nodes are returned too.
  if (chunk.pos + 1 < m_sequence.size()) return chunkData(m_sequence[chunk.pos + 1])[0].node;
  return kNone;
}

std::uint32_t FugueOrder::nextVisible(std::uint32_t node) const {
  const Place p = where(node);
  std::uint32_t pos = m_chunks[p.chunk].pos;
  std::uint32_t slot = p.slot + 1;
  for (; pos < m_sequence.size(); ++pos, slot = 0) {
    const Chunk &chunk = m_chunks[m_sequence[pos]];
    // Skips wholly deleted chunks without writing them; the loop step then resets slot to 0.
    if (chunk.visible == 0) continue;
    const Entry *entries = chunkData(m_sequence[pos]);
    for (; slot < chunk.size; ++slot) {
      if (!entries[slot].deleted) return entries[slot].node;
    }
  }
  return kNone;
}

std::uint32_t FugueOrder::previousVisible(std::uint32_t node) const {
  const Place p = where(node);
  // Signed, so that stepping before the first chunk or slot shows as a negative value.
  qsizetype pos = m_chunks[p.chunk].pos;
  qsizetype slot = qsizetype(p.slot) - 1;
  for (;;) {
    if (slot < 0) {
      if (--pos < 0) return kNone;
      const Chunk &chunk = m_chunks[m_sequence[pos]];
      // -1 for a chunk with nothing visible sends the loop on to the chunk before it.
      slot = chunk.visible == 0 ? -1 : qsizetype(chunk.size) - 1;
      continue;
    }
    const Entry &e = chunkData(m_sequence[pos])[slot];
    if (!e.deleted) return e.node;
    --slot;
  }
}

bool FugueOrder::gapHasNoNewline(std::uint32_t node) const {
  const Place p = where(node);
  // Backwards from the node itself, then forwards from the next one, over deleted entries.
  qsizetype pos = m_chunks[p.chunk].pos;
  // Starts at the node itself: if it is visible the backward walk ends at once, and just the gap
  // after it is searched.
  qsizetype slot = p.slot;
  while (pos >= 0) {
    const Chunk &chunk = m_chunks[m_sequence[pos]];
    // A negative slot means the walk has just entered this chunk from behind, so it starts at the
    // last entry.
    if (slot < 0) slot = qsizetype(chunk.size) - 1;
    const Entry &e = chunkData(m_sequence[pos])[slot];
    if (!e.deleted) break;
    if (e.unit == u'\n') return false;
    if (--slot < 0) --pos;
  }
  pos = m_chunks[p.chunk].pos;
  slot = qsizetype(p.slot) + 1;
  while (pos < qsizetype(m_sequence.size())) {
    const Chunk &chunk = m_chunks[m_sequence[pos]];
    // Also covers a node in its chunk's last slot, where the start is already past the end.
    if (slot >= qsizetype(chunk.size)) {
      ++pos;
      slot = 0;
      continue;
    }
    const Entry &e = chunkData(m_sequence[pos])[slot];
    if (!e.deleted) break;
    if (e.unit == u'\n') return false;
    ++slot;
  }
  return true;
}

void FugueOrder::appendVisibleText(QString &out) const {
  out.reserve(out.size() + m_visible);
  std::vector<Entry> unwritten;
  for (std::uint32_t c : m_sequence) {
    const Chunk &chunk = m_chunks[c];
    if (chunk.visible == 0) continue;
    // Reads through peek(), so taking the text of a freshly loaded note writes no chunk.
    const Entry *entries = peek(c, unwritten);
    for (std::uint32_t i = 0; i < chunk.size; ++i) {
      if (!entries[i].deleted) out.append(QChar(entries[i].unit));
    }
  }
}

void FugueOrder::checkInvariants() const {
  qsizetype total = 0;
  qsizetype visible = 0;
  requireOrder(!m_sequence.empty(), "no chunk");
  requireOrder(m_totalBefore.size() == m_sequence.size() + 1, "prefix size");
  for (std::uint32_t pos = 0; pos < m_sequence.size(); ++pos) {
    const Chunk &chunk = m_chunks[m_sequence[pos]];
    requireOrder(chunk.pos == pos, "chunk position");
    requireOrder(chunk.size <= m_chunkSize, "chunk too large");
    requireOrder(chunk.size != 0 || m_size == 0, "empty chunk");
    // Elements past the valid part may be stale by design and are not compared.
    if (pos < m_prefixValid) {
      requireOrder(m_totalBefore[pos] == total && m_visibleBefore[pos] == visible, "stale prefix");
    }
    std::uint32_t chunkVisible = 0;
    std::vector<Entry> unwritten;
    const Entry *entries = peek(m_sequence[pos], unwritten);
    for (std::uint32_t slot = 0; slot < chunk.size; ++slot) {
      const Entry &e = entries[slot];
      // For a lazy chunk this checks the computed place, otherwise the stored one; peek() keeps
      // the check from writing chunks.
      requireOrder(e.node < m_where.size() && where(e.node).chunk == m_sequence[pos] && where(e.node).slot == slot,
              "node location");
      chunkVisible += e.deleted ? 0 : 1;
    }
    requireOrder(chunkVisible == chunk.visible, "chunk visible count");
    total += qsizetype(chunk.size);
    visible += chunkVisible;
  }
  requireOrder(total == m_size && visible == m_visible, "totals");
}

// Lists chunks in document order, so their ids may jump after splits. A visible node 1 showing "a"
// and a deleted node 2 print as " 1a 2x".
QString FugueOrder::debugDump() const {
  QString out;
  for (std::uint32_t c : m_sequence) {
    const Chunk &chunk = m_chunks[c];
    out += QStringLiteral("chunk %1 (%2 entries, %3 visible):").arg(c).arg(chunk.size).arg(chunk.visible);
    std::vector<Entry> unwritten;
    const Entry *entries = peek(c, unwritten);
    for (const Entry &e : std::span(entries, chunk.size)) {
      out += QStringLiteral(" %1%2").arg(e.node).arg(e.deleted ? QStringLiteral("x") : QString(QChar(e.unit)));
    }
    out += u'\n';
  }
  return out;
}

}  // namespace tuvo
