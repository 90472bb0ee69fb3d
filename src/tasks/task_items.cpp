/*
 * Holds a long list of tasks in blocks that copies of the list share. The `starts` table has one
 * more entry than there are blocks: the position of each block's first item, then the total size.
 * Changes follow a fixed order: own() detaches the table, ownBlock() detaches the one block to be
 * changed, and then the starts are brought up to date. A small change to a copied list so copies
 * one block of items and leaves the others shared.
 */
#include "tasks/task_items.h"

#include <algorithm>

namespace tuvo {

// Gives the full moment in local time, not the start of the day.
std::optional<QDateTime> TaskItem::doneDay() const {
  if (!entry.doneAt.v) return std::nullopt;
  return QDateTime::fromMSecsSinceEpoch(*entry.doneAt.v);
}

TaskItems::const_iterator::reference TaskItems::const_iterator::operator*() const {
  // The block found last is kept as the hint for the next step, so a walk in order rarely needs
  // the binary search.
  m_block = m_items->blockOf(m_index, m_block);
  const Data &d = *m_items->m_d;
  return (*d.blocks[size_t(m_block)])[size_t(m_index - d.starts[size_t(m_block)])];
}

TaskItems::TaskItems(std::initializer_list<TaskItem> items) {
  for (const TaskItem &item : items) append(item);
}

QList<TaskItem> TaskItems::toList() const {
  QList<TaskItem> out;
  out.reserve(size());
  if (m_d)
    for (const std::shared_ptr<Block> &block : m_d->blocks)
      for (const TaskItem &item : *block) out.append(item);
  return out;
}

// Needs 0 <= i < size(). With blocks of 3 and 2 items, starts is {0, 3, 5}: for i = 3 the first
// larger start is 5 at index 2, which gives block 1. For i = 5 the result would be 2, which is no
// block. A hint of -1 goes straight to the search.
qsizetype TaskItems::blockOf(qsizetype i, qsizetype hint) const {
  const std::vector<qsizetype> &starts = m_d->starts;
  if (hint >= 0 && hint + 1 < qsizetype(starts.size())) {
    if (starts[size_t(hint)] <= i && i < starts[size_t(hint) + 1]) return hint;
    // A walk forward steps into the next block.
    if (hint + 2 < qsizetype(starts.size()) && starts[size_t(hint) + 1] <= i && i < starts[size_t(hint) + 2])
      return hint + 1;
  }
  return qsizetype(std::upper_bound(starts.begin(), starts.end(), i) - starts.begin()) - 1;
}

const TaskItem &TaskItems::at(qsizetype i) const {
  Q_ASSERT(i >= 0 && i < size());
  const qsizetype b = blockOf(i, -1);
  return (*m_d->blocks[size_t(b)])[size_t(i - m_d->starts[size_t(b)])];
}

// Copies only the block pointers and starts, not the items. Must run before ownBlock, which swaps
// a pointer in the table and would otherwise change every list that shares it.
TaskItems::Data &TaskItems::own() {
  if (!m_d)
    m_d = std::make_shared<Data>();
  else if (m_d.use_count() > 1)
    m_d = std::make_shared<Data>(*m_d);
  return *m_d;
}

TaskItems::Block &TaskItems::ownBlock(qsizetype b) {
  std::shared_ptr<Block> &block = m_d->blocks[size_t(b)];
  if (block.use_count() > 1) block = std::make_shared<Block>(*block);
  return *block;
}

// Relies on starts[b] being right already and recomputes what follows. The resize comes first
// because a block may have been added or dropped.
void TaskItems::restartFrom(qsizetype b) {
  Data &d = *m_d;
  d.starts.resize(d.blocks.size() + 1);
  for (size_t k = size_t(std::max<qsizetype>(b, 0)); k < d.blocks.size(); ++k)
    d.starts[k + 1] = d.starts[k] + qsizetype(d.blocks[k]->size());
}

void TaskItems::append(TaskItem item) {
  Data &d = own();
  if (d.blocks.empty() || qsizetype(d.blocks.back()->size()) >= m_blockSize) {
    d.blocks.push_back(std::make_shared<Block>());
    d.blocks.back()->reserve(size_t(m_blockSize));
    // The new block starts where the list ended; its end is counted up once the item is in.
    d.starts.push_back(d.starts.back());
  }
  ownBlock(qsizetype(d.blocks.size()) - 1).push_back(std::move(item));
  ++d.starts.back();
}

void TaskItems::insert(qsizetype i, TaskItem item) {
  Q_ASSERT(i >= 0 && i <= size());
  // The end lies in no block, so blockOf must not be asked for it.
  if (i == size()) {
    append(std::move(item));
    return;
  }
  Data &d = own();
  const qsizetype b = blockOf(i, -1);
  Block &block = ownBlock(b);
  block.insert(block.begin() + (i - d.starts[size_t(b)]), std::move(item));
  // A block that grew to twice the size is split, so one change never copies a long run.
  if (qsizetype(block.size()) >= 2 * m_blockSize) {
    // Items go in one at a time, so the split happens at exactly twice the block size and leaves
    // two full blocks: with a size of 4, 8 items become 4 and 4.
    auto tail = std::make_shared<Block>(std::make_move_iterator(block.begin() + m_blockSize),
                                        std::make_move_iterator(block.end()));
    block.erase(block.begin() + m_blockSize, block.end());
    d.blocks.insert(d.blocks.begin() + b + 1, std::move(tail));
  }
  restartFrom(b);
}

void TaskItems::removeAt(qsizetype i) {
  Q_ASSERT(i >= 0 && i < size());
  Data &d = own();
  const qsizetype b = blockOf(i, -1);
  Block &block = ownBlock(b);
  block.erase(block.begin() + (i - d.starts[size_t(b)]));
  // Empty blocks are not allowed. If the last one goes, restartFrom only cuts the table.
  if (block.empty()) d.blocks.erase(d.blocks.begin() + b);
  restartFrom(b);
}

// Use the reference before the list is copied or changed again. After a copy the block is shared,
// and writing through it would change both lists.
TaskItem &TaskItems::changeAt(qsizetype i) {
  Q_ASSERT(i >= 0 && i < size());
  Data &d = own();
  const qsizetype b = blockOf(i, -1);
  return ownBlock(b)[size_t(i - d.starts[size_t(b)])];
}

// Starts are stale from the first removal until restartFrom at the end, so the test must not look
// into this list.
qsizetype TaskItems::removeIf(const std::function<bool(const TaskItem &)> &test) {
  if (!m_d) return 0;
  // The test may be costly: it is asked once an item, and only blocks it removes from are copied.
  qsizetype removed = 0;
  std::vector<char> verdicts;
  for (qsizetype b = 0; b < qsizetype(m_d->blocks.size()); ++b) {
    const Block &shared = *m_d->blocks[size_t(b)];
    verdicts.assign(shared.size(), 0);
    bool any = false;
    for (size_t i = 0; i < shared.size(); ++i) {
      verdicts[i] = char(test(shared[i]));
      any = any || verdicts[i] != 0;
    }
    if (!any) continue;
    // Comes after the verdicts, so a pass that removes nothing copies nothing. The copied table
    // has the same block order, so b stays valid.
    own();
    Block &block = ownBlock(b);
    size_t kept = 0;
    for (size_t i = 0; i < block.size(); ++i)
      if (!verdicts[i]) {
        if (kept != i) block[kept] = std::move(block[i]);
        ++kept;
      }
    removed += qsizetype(block.size() - kept);
    block.erase(block.begin() + qsizetype(kept), block.end());
  }
  if (removed == 0) return 0;
  // Emptied blocks go only after the loop; dropping them inside it would shift the indices still
  // to come.
  std::erase_if(m_d->blocks, [](const std::shared_ptr<Block> &block) { return block->empty(); });
  restartFrom(0);
  return removed;
}

// Compares block pointers, not items. Every block of the other list is tried, since inserts and
// removals may have moved the shared one.
bool TaskItems::sharesBlockAt(qsizetype i, const TaskItems &other) const {
  if (!m_d || !other.m_d || i < 0 || i >= size()) return false;
  const std::shared_ptr<Block> &mine = m_d->blocks[size_t(blockOf(i, -1))];
  return std::any_of(other.m_d->blocks.begin(), other.m_d->blocks.end(),
                     [&](const std::shared_ptr<Block> &block) { return block == mine; });
}

bool TaskItems::checkInvariants() const {
  if (!m_d) return true;
  const Data &d = *m_d;
  if (d.starts.size() != d.blocks.size() + 1 || d.starts.front() != 0) return false;
  for (size_t k = 0; k < d.blocks.size(); ++k) {
    const qsizetype n = qsizetype(d.blocks[k]->size());
    // A block holds at least one item and fewer than twice the block size, the point at which
    // insert splits it.
    if (n < 1 || n >= 2 * m_blockSize || d.starts[k + 1] != d.starts[k] + n) return false;
  }
  return true;
}

}  // namespace tuvo
