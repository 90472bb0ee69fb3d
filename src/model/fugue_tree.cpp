#include "model/fugue_tree.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <stdexcept>

namespace tuvo {

namespace {

// Kid list codes: 0 is none, kInline | node is a single kid held in place, any other value
// is 1 + an index into the store's kid lists. Most nodes have at most one kid.
constexpr std::uint32_t kInline = 0x80000000u;
constexpr std::uint32_t kMaxNodes = kInline - 1;

// std::popcount is a library call where the build does not assume the instruction.
inline unsigned bitCount(std::uint64_t x) {
#if defined(__POPCNT__)
  return unsigned(__builtin_popcountll(x));
#else
  x -= (x >> 1) & 0x5555555555555555u;
  x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return unsigned((x * 0x0101010101010101u) >> 56);
#endif
}

// What either check of the runs' order asks of a run before anything else: units, names
// known, the root's kids on its right, counters in range.
bool runCanBeInOrder(const FugueTree::RunRecord &run, std::size_t names) {
  if (run.textSize <= 0 || run.textSize >= qsizetype(kMaxNodes) || run.replica >= names) return false;
  if (run.parentReplica == FugueTree::kNoReplica ? run.isLeft : run.parentReplica >= names) return false;
  return run.counter >= 0 && run.counter <= kMaxDocInteger && run.parentCounter >= 0;
}

// Indices of the names, sorted as ids sort their replicas.
std::vector<std::uint32_t> namesInIdOrder(std::span<const QString> names) {
  std::vector<std::uint32_t> byName(names.size());
  for (std::uint32_t i = 0; i < byName.size(); ++i) byName[i] = i;
  std::sort(byName.begin(), byName.end(),
            [&](std::uint32_t a, std::uint32_t b) { return QStringView(names[a]).compare(names[b]) < 0; });
  return byName;
}

void requireTree(bool ok, const char *what) {
  if (!ok) throw std::logic_error(std::string("FugueTree invariant: ") + what);
}

}  // namespace

FugueTree::FugueTree(int chunkSize) : m_order(chunkSize) {
  m_replicas.push_back({QString(), {}});
  m_replicaIds.insert(QString(), 0);
  m_nodes.push_back({-1, 0, kNone, 0, 0, 0, false, true});
}

std::uint32_t FugueTree::replicaIndex(QStringView name) const {
  if (m_replicas[m_lastReplica].name == name) return m_lastReplica;
  // A note has a few replicas: comparing names beats hashing a copy of the name.
  if (m_replicas.size() <= 16) {
    for (std::uint32_t i = 0; i < m_replicas.size(); ++i) {
      if (m_replicas[i].name == name) {
        m_lastReplica = i;
        return i;
      }
    }
    return UINT32_MAX;
  }
  const auto it = m_replicaIds.constFind(name.toString());
  if (it == m_replicaIds.cend()) return UINT32_MAX;
  m_lastReplica = *it;
  return *it;
}

std::uint32_t FugueTree::internReplica(QStringView name) {
  const std::uint32_t known = replicaIndex(name);
  if (known != UINT32_MAX) return known;
  const auto id = std::uint32_t(m_replicas.size());
  m_replicas.push_back({name.toString(), {}});
  m_replicaIds.insert(name.toString(), id);
  m_lastReplica = id;
  return id;
}

FugueTree::Node FugueTree::find(std::uint32_t replica, qint64 counter) const {
  const std::vector<Span> &spans = m_replicas[replica].spans;
  if (spans.empty()) return kNone;
  auto it = spans.end() - 1;
  if (counter < it->counter) {
    it = std::upper_bound(spans.begin(), spans.end(), counter,
                          [](qint64 c, const Span &s) { return c < s.counter; });
    if (it == spans.begin()) return kNone;
    --it;
  }
  return counter - it->counter < it->length ? Node(it->node + (counter - it->counter)) : kNone;
}

void FugueTree::index(std::uint32_t replica, qint64 counter, Node node) {
  std::vector<Span> &spans = m_replicas[replica].spans;
  // Typing goes on from the replica's last span: no search.
  if (!spans.empty() && spans.back().counter + spans.back().length == counter &&
      spans.back().node + spans.back().length == node) {
    ++spans.back().length;
    return;
  }
  auto it = std::upper_bound(spans.begin(), spans.end(), counter,
                             [](qint64 c, const Span &s) { return c < s.counter; });
  if (it != spans.begin()) {
    Span &prev = *(it - 1);
    if (prev.counter + prev.length == counter && prev.node + prev.length == node) {
      ++prev.length;
      return;
    }
  }
  spans.insert(it, Span{counter, node, 1});
}

FugueTree::Node FugueTree::nodeById(QStringView replica, qint64 counter) const {
  const std::uint32_t r = replicaIndex(replica);
  return r == UINT32_MAX ? kNone : find(r, counter);
}

FugueTree::Node FugueTree::newNode(std::uint32_t replica, qint64 counter, char16_t unit, bool deleted, Node parent,
                                   bool isLeft) {
  if (m_nodes.size() >= kMaxNodes) throw std::length_error("FugueTree: too many nodes");
  const auto node = Node(m_nodes.size());
  m_nodes.push_back({counter, replica, parent, 0, 0, unit, isLeft, deleted});
  index(replica, counter, node);
  return node;
}

int FugueTree::compareIds(Node a, Node b) const {
  const NodeData &x = m_nodes[a];
  const NodeData &y = m_nodes[b];
  if (x.replica != y.replica) return compareDocIds(m_replicas[x.replica].name, 0, m_replicas[y.replica].name, 0);
  return x.counter < y.counter ? -1 : x.counter > y.counter ? 1 : 0;
}

std::size_t FugueTree::kidCount(std::uint32_t code) const {
  if (code == 0) return 0;
  if (code & kInline) return 1;
  return m_nodes.kidLists()[code - 1].size();
}

FugueTree::Node FugueTree::kidAt(std::uint32_t code, std::size_t i) const {
  if (code & kInline) return code & ~kInline;
  return m_nodes.kidLists()[code - 1][i];
}

void FugueTree::insertKid(std::uint32_t &code, std::size_t i, Node kid) {
  if (code == 0) {
    code = kInline | kid;
    return;
  }
  if (code & kInline) {
    const Node one = code & ~kInline;
    std::vector<std::vector<Node>> &lists = m_nodes.kidLists();
    lists.push_back(i == 0 ? std::vector<Node>{kid, one} : std::vector<Node>{one, kid});
    code = std::uint32_t(lists.size());
    return;
  }
  std::vector<Node> &kids = m_nodes.kidLists()[code - 1];
  kids.insert(kids.begin() + qsizetype(i), kid);
}

std::size_t FugueTree::kidLowerBound(std::uint32_t code, Node node) const {
  std::size_t lo = 0;
  std::size_t hi = kidCount(code);
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    if (compareIds(kidAt(code, mid), node) < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

FugueTree::Node FugueTree::leftmostDescendant(Node node) const {
  while (m_nodes[node].leftKids != 0) node = kidAt(m_nodes[node].leftKids, 0);
  return node;
}

FugueTree::Node FugueTree::rightmostDescendant(Node node) const {
  while (m_nodes[node].rightKids != 0) {
    const std::uint32_t code = m_nodes[node].rightKids;
    node = kidAt(code, kidCount(code) - 1);
  }
  return node;
}

// Where a new node goes in the document order; also enters it into its parent's kids. A new
// node has no subtree, so "after the subtree of the kid before it" and "before the subtree of
// the kid after it" are the same gap; the left walk is the one that stays short.
FugueOrder::Place FugueTree::placeNewNode(Node node) {
  const Node parent = m_nodes[node].parent;
  if (m_nodes[node].isLeft) {
    std::uint32_t &kids = m_nodes[parent].leftKids;
    const std::size_t i = kidLowerBound(kids, node);
    const FugueOrder::Place at =
        i < kidCount(kids) ? m_order.before(leftmostDescendant(kidAt(kids, i))) : m_order.before(parent);
    insertKid(kids, i, node);
    return at;
  }
  std::uint32_t &kids = m_nodes[parent].rightKids;
  const std::size_t i = kidLowerBound(kids, node);
  FugueOrder::Place at;
  if (i < kidCount(kids)) {
    at = m_order.before(leftmostDescendant(kidAt(kids, i)));
  } else if (i > 0) {
    at = m_order.after(rightmostDescendant(kidAt(kids, i - 1)));
  } else {
    at = parent == kRoot ? m_order.start() : m_order.after(parent);
  }
  insertKid(m_nodes[parent].rightKids, i, node);
  return at;
}

int FugueTree::integrate(QStringView replica, qint64 first, bool deleted, bool isLeft, Node parent,
                         QStringView text) {
  if ((parent == kRoot && isLeft) || text.isEmpty()) return 0;
  const std::uint32_t r = internReplica(replica);
  int count = 0;
  FugueOrder::Place batchAt{};
  m_batch.clear();
  const auto flush = [&] {
    if (!m_batch.empty()) m_order.insert(batchAt, m_batch);
    m_batch.clear();
  };
  // A run past every counter of its replica (typing, here or caught up from a peer) makes
  // only new nodes, chained one after another: made and placed at once.
  if (const std::vector<Span> &spans = m_replicas[r].spans;
      spans.empty() || spans.back().counter + spans.back().length <= first) {
    return integrateNew(r, first, deleted, isLeft, parent, text);
  }
  Node prev = parent;
  for (qsizetype j = 0; j < text.size(); ++j) {
    const qint64 counter = first + j;
    const Node existing = find(r, counter);
    if (existing != kNone) {
      flush();
      if (deleted && !m_nodes[existing].deleted) {
        m_nodes[existing].deleted = true;
        m_order.setDeleted(existing);
        ++count;
      }
      prev = existing;
      continue;
    }
    const bool left = j == 0 && isLeft;
    const Node node = newNode(r, counter, text[j].unicode(), deleted, prev, left);
    const FugueOrder::Entry entry{node, text[j].unicode(), deleted};
    if (!m_batch.empty() && !left && prev == m_batch.back().node) {
      // The parent was made just now and has no other kid: the node follows it directly.
      m_nodes[prev].rightKids = kInline | node;
      m_batch.push_back(entry);
    } else {
      flush();
      batchAt = placeNewNode(node);
      m_batch.push_back(entry);
    }
    if (!deleted) ++count;
    prev = node;
  }
  flush();
  if (count != 0) m_textValid = false;
  return count;
}

std::optional<qint64> FugueTree::heldDifferently(QStringView replica, qint64 first, bool isLeft, Node parent,
                                                 QStringView text) const {
  const std::uint32_t r = replicaIndex(replica);
  if (r == UINT32_MAX || text.isEmpty()) return std::nullopt;
  const std::vector<Span> &spans = m_replicas[r].spans;
  if (spans.empty() || spans.back().counter + spans.back().length <= first) return std::nullopt;
  Node prev = parent;
  for (qsizetype j = 0; j < text.size(); ++j) {
    const Node held = find(r, first + j);
    if (held == kNone) {
      prev = kNone;  // a unit made now: no held unit can have it as its parent
      continue;
    }
    const NodeData &node = m_nodes[held];
    const bool left = j == 0 && isLeft;
    if (node.unit != text[j].unicode() || node.parent != prev || node.isLeft != left) return first + j;
    prev = held;
  }
  return std::nullopt;
}

int FugueTree::integrateNew(std::uint32_t r, qint64 first, bool deleted, bool isLeft, Node parent, QStringView text) {
  const auto n = std::size_t(text.size());
  const std::size_t base = m_nodes.size();
  if (base + n > kMaxNodes) throw std::length_error("FugueTree: too many nodes");
  m_nodes.resize(base + n);
  m_batch.resize(n);
  const char16_t *units = text.utf16();
  for (std::size_t j = 0; j < n; ++j) {
    const auto node = Node(base + j);
    const std::uint32_t next = j + 1 < n ? (kInline | (node + 1)) : 0;
    m_nodes[node] = {first + qint64(j), r, j == 0 ? parent : node - 1, 0, next, units[j], j == 0 && isLeft, deleted};
    m_batch[j] = {node, units[j], deleted};
  }
  std::vector<Span> &spans = m_replicas[r].spans;
  if (!spans.empty() && spans.back().counter + spans.back().length == first &&
      spans.back().node + spans.back().length == base) {
    spans.back().length += std::uint32_t(n);
  } else {
    spans.push_back({first, Node(base), std::uint32_t(n)});
  }
  m_order.insert(placeNewNode(Node(base)), m_batch);
  m_batch.clear();
  if (deleted) return 0;
  m_textValid = false;
  return int(n);
}

std::optional<int> FugueTree::assignRuns(std::span<const DocInsertOp> runs) {
  std::vector<QString> names;
  std::vector<RunRecord> records;
  records.reserve(runs.size());
  QString units;
  for (const DocInsertOp &run : runs) {
    const auto indexOf = [&](const QString &name) {
      const auto it = std::find(names.begin(), names.end(), name);
      if (it != names.end()) return std::uint32_t(it - names.begin());
      names.push_back(name);
      return std::uint32_t(names.size() - 1);
    };
    records.push_back({indexOf(run.replica), run.parent ? indexOf(run.parent->replica) : kNoReplica, run.counter,
                       run.parent ? run.parent->counter : 0, units.size(), run.text.size(), run.isLeft, run.deleted});
    units += run.text;
  }
  return assignRuns(names, records, units);
}

std::optional<int> FugueTree::assignRuns(std::span<const QString> names, std::span<const RunRecord> runs,
                                         const QString &units, bool inOrder, const RunLinks *links) {
  if (inOrder && links && links->byId.size() == runs.size() && links->parents.size() == runs.size()) {
    return assignLinkedRuns(names, runs, units, *links);
  }
  if (m_nodes.size() != 1) return std::nullopt;
  const int chunkSize = int(m_order.chunkSize());
  const auto fail = [&] {
    *this = FugueTree(chunkSize);
    return std::nullopt;
  };
  size_t total = 0;
  for (const RunRecord &run : runs) {
    if (run.textAt < 0 || run.textSize < 0 || run.textAt + run.textSize > units.size()) return fail();
    if (run.replica >= names.size() || (run.parentReplica != kNoReplica && run.parentReplica >= names.size())) {
      return fail();
    }
    total += size_t(run.textSize);
  }
  if (total >= kMaxNodes) return fail();
  // The names as this tree's replicas; a name no run of its own uses stays out.
  std::vector<std::uint32_t> local(names.size(), kNoReplica);
  // Nodes first, each run's units consecutive; a span per run, sorted per replica below.
  std::vector<Node> firsts;
  firsts.reserve(runs.size());
  // Written in place: a push per unit costs more than the rest of the build.
  m_nodes.resize(1 + total);
  Node free = 1;
  for (const RunRecord &run : runs) {
    if (run.textSize == 0) continue;
    std::uint32_t &r = local[run.replica];
    if (r == kNoReplica) r = internReplica(names[run.replica]);
    const Node first = free;
    // A run's first units are placed among their parent's kids below, where the order of
    // kids is decided.
    const Node last = writeRunNodes(run, r, first, kNone, units);
    free = last + 1;
    m_replicas[r].spans.push_back({run.counter, first, std::uint32_t(run.textSize)});
    firsts.push_back(first);
  }
  for (Replica &replica : m_replicas) {
    std::vector<Span> &spans = replica.spans;
    std::sort(spans.begin(), spans.end(), [](const Span &a, const Span &b) { return a.counter < b.counter; });
    size_t kept = 0;
    for (size_t i = 0; i < spans.size(); ++i) {
      if (kept > 0) {
        Span &prev = spans[kept - 1];
        if (prev.counter + prev.length > spans[i].counter) return fail();  // an id twice
        if (prev.counter + prev.length == spans[i].counter && prev.node + prev.length == spans[i].node) {
          prev.length += spans[i].length;
          continue;
        }
      }
      spans[kept++] = spans[i];
    }
    spans.resize(kept);
  }
  size_t next = 0;
  for (const RunRecord &run : runs) {
    if (run.textSize == 0) continue;
    const Node first = firsts[next++];
    Node parent = kRoot;
    if (run.parentReplica != kNoReplica) {
      const std::uint32_t r = local[run.parentReplica];
      parent = r == kNoReplica ? kNone : find(r, run.parentCounter);
    }
    if (parent == kNone || (parent == kRoot && run.isLeft)) return fail();
    m_nodes[first].parent = parent;
    std::uint32_t &kids = run.isLeft ? m_nodes[parent].leftKids : m_nodes[parent].rightKids;
    insertKid(kids, kidLowerBound(kids, first), first);
  }
  // The document order is the in-order walk; a node it misses sits on a cycle of parents.
  if (inOrder) {
    // The nodes were made in the runs' order, which is the walk's.
    assignOrderAsMade(runs, units);
    m_textValid = m_order.visibleSize() == 0;
    return int(m_order.visibleSize());
  }
  std::vector<FugueOrder::Entry> entries;
  entries.reserve(total);
  int visible = 0;
  struct Frame {
    Node node;
    std::uint32_t left;
    std::uint32_t right;  // UINT32_MAX until the node itself is emitted
  };
  std::vector<Frame> stack{{kRoot, 0, UINT32_MAX}};
  while (!stack.empty()) {
    Frame &f = stack.back();
    const NodeData &n = m_nodes[f.node];
    if (f.left < kidCount(n.leftKids)) {
      const Node kid = kidAt(n.leftKids, f.left++);
      stack.push_back({kid, 0, UINT32_MAX});
      continue;
    }
    if (f.right == UINT32_MAX) {
      if (f.node != kRoot) {
        entries.push_back({f.node, n.unit, n.deleted});
        visible += n.deleted ? 0 : 1;
      }
      f.right = 0;
    }
    const std::size_t rights = kidCount(n.rightKids);
    if (f.right < rights) {
      const Node kid = kidAt(n.rightKids, f.right++);
      // The last right kid needs nothing of this frame again: runs chain without growing.
      if (f.right == rights) stack.pop_back();
      stack.push_back({kid, 0, UINT32_MAX});
      continue;
    }
    stack.pop_back();
  }
  if (entries.size() != total) return fail();
  m_order.assign(entries);
  m_textValid = visible == 0;
  return visible;
}

// Writes the nodes of a non-empty run at first ... (returned) last, the first a kid of
// `parent` (entered into its kids by the caller), each later unit the right kid of the one
// before.
FugueTree::Node FugueTree::writeRunNodes(const RunRecord &run, std::uint32_t replica, Node first, Node parent,
                                         QStringView units) {
  const char16_t *text = units.utf16() + run.textAt;
  const Node end = first + Node(run.textSize);
  const Node last = end - 1;
  // A page at a time: the store's lookup per node cost as much as the writes.
  for (Node from = first; from < end;) {
    NodeData *page = &m_nodes[from];
    const Node to = std::min<Node>(end, Node(m_nodes.pageEnd(from)));
    const qint64 counter = run.counter + (from - first);
    const char16_t *unit = text + (from - first);
    for (Node j = 0; j < to - from; ++j) {
      const Node node = from + j;
      page[j] = {counter + j, replica, node - 1, 0, kInline | (node + 1), unit[j], false, run.deleted};
    }
    if (from == first) {
      page[0].parent = parent;
      page[0].isLeft = run.isLeft;
    }
    if (to == end) page[to - from - 1].rightKids = 0;
    from = to;
  }
  return last;
}

// Runs that runsAreInOrder took, built from what it found: each run's parent is known, the
// ids are sorted and the document order is the runs' own, so nothing is searched or sorted.
// The nodes themselves are laid out to be written when first reached.
std::optional<int> FugueTree::assignRunsInOrder(std::span<const QString> names, std::vector<RunRecord> &&runs,
                                                const QString &units, RunLinks &&links) {
  if (links.byId.size() != runs.size() || links.parents.size() != runs.size()) return std::nullopt;
  return assignLinkedRuns(names, runs, units, links, &runs, &links);
}

std::optional<int> FugueTree::assignLinkedRuns(std::span<const QString> names, std::span<const RunRecord> runs,
                                               const QString &units, const RunLinks &links,
                                               std::vector<RunRecord> *owned, RunLinks *ownedLinks) {
  if (m_nodes.size() != 1) return std::nullopt;
  size_t total = 0;
  for (const RunRecord &run : runs) {
    if (run.textAt < 0 || run.textSize <= 0 || run.textAt + run.textSize > units.size()) return std::nullopt;
    if (run.replica >= names.size()) return std::nullopt;
    total += size_t(run.textSize);
  }
  for (const auto &[at, offset] : links.parents) {
    if (at > runs.size() || (at < runs.size() && qsizetype(offset) >= runs[at].textSize)) return std::nullopt;
  }
  if (total >= kMaxNodes) return std::nullopt;
  m_nodes.resize(1 + total);
  std::vector<std::uint32_t> local(names.size(), kNoReplica);
  LazyNodes lazy;
  // Each run's units are consecutive nodes, the runs in order: the first nodes are known
  // before any is written, and so is every run's parent.
  lazy.firsts.resize(runs.size());
  Node free = 1;
  for (size_t i = 0; i < runs.size(); ++i) {
    lazy.firsts[i] = free;
    free += Node(runs[i].textSize);
  }
  lazy.parents.resize(runs.size());
  lazy.replicas.resize(runs.size());
  int visible = 0;
  // Runs whose texts lie end to end in `units` give the order its units as they are.
  std::vector<FugueOrder::Mark> marks;
  qsizetype unitsAt = 0;
  for (size_t i = 0; i < runs.size(); ++i) {
    const RunRecord &run = runs[i];
    std::uint32_t &r = local[run.replica];
    if (r == kNoReplica) r = internReplica(names[run.replica]);
    lazy.replicas[i] = r;
    const RunLinks::Parent p = links.parents[i];
    lazy.parents[i] = p.at == runs.size() ? kRoot : lazy.firsts[p.at] + Node(p.offset);
    visible += run.deleted ? 0 : int(run.textSize);
    if (run.textAt == unitsAt) {
      unitsAt += run.textSize;
      if (!marks.empty() && marks.back().deleted == run.deleted) {
        marks.back().end = std::uint32_t(unitsAt);
      } else {
        marks.push_back({std::uint32_t(unitsAt), run.deleted});
      }
    } else {
      unitsAt = -1;
    }
  }
  constexpr size_t kAhead = 8;
  for (size_t k = 0; k < links.byId.size(); ++k) {
    if (k + kAhead < links.byId.size()) __builtin_prefetch(&runs[links.byId[k + kAhead]]);
    const std::uint32_t i = links.byId[k];
    const RunRecord &run = runs[i];
    std::vector<Span> &spans = m_replicas[local[run.replica]].spans;
    const Node first = lazy.firsts[i];
    if (!spans.empty() && spans.back().counter + spans.back().length == run.counter &&
        spans.back().node + spans.back().length == first) {
      spans.back().length += std::uint32_t(run.textSize);
    } else {
      // In place, as the kids' codes below.
      Span &span = spans.emplace_back();
      span.counter = run.counter;
      span.node = first;
      span.length = std::uint32_t(run.textSize);
    }
  }
  if (ownedLinks) {
    lazy.links = std::move(ownedLinks->parents);
  } else {
    lazy.links = links.parents;
  }
  groupKids(names, lazy);
  if (unitsAt == units.size()) {
    m_order.assignLazily(units, std::move(marks));
  } else {
    assignOrderAsMade(runs, units);
  }
  if (owned) {
    lazy.runs = std::move(*owned);
  } else {
    lazy.runs.assign(runs.begin(), runs.end());
  }
  lazy.units = units;
  lazy.end = 1 + total;
  // A stretch of sixteen chunks: tests with small chunks reach across many of them.
  lazy.shift = unsigned(std::bit_width(std::clamp<std::size_t>(16 * m_order.chunkSize(), 16, NodePages::kPage) - 1));
  m_nodes.layOut(std::move(lazy));
  m_textValid = visible == 0;
  return visible;
}

void FugueTree::groupKids(std::span<const QString> names, LazyNodes &lazy) {
  const std::size_t n = lazy.links.size();
  const std::vector<std::uint32_t> byName = namesInIdOrder(names);
  lazy.nameRanks.resize(names.size());
  for (std::uint32_t i = 0; i < byName.size(); ++i) lazy.nameRanks[byName[i]] = i;
  std::vector<std::uint32_t> &start = lazy.kidsFrom;
  start.assign(n + 2, 0);
  for (const RunLinks::Parent &p : lazy.links) ++start[p.at + 1];
  for (std::size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
  lazy.kids.resize(n);
  std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
  for (std::uint32_t i = 0; i < n; ++i) lazy.kids[next[lazy.links[i].at]++] = i;
}

// Kids as insertKid() would sort them: by unit, left ones first, then by id; the next unit of
// the run among the right ones.
void FugueTree::NodeStore::writeKids(std::uint32_t q, Node from, Node to) const {
  const LazyNodes &lazy = m_lazy;
  const std::size_t n = lazy.runs.size();
  const Node first = q < n ? lazy.firsts[q] : kRoot;
  std::uint32_t *const begin = m_lazy.kids.data() + lazy.kidsFrom[q];
  std::uint32_t *const end = m_lazy.kids.data() + lazy.kidsFrom[q + 1];
  const auto idBefore = [&](std::uint32_t a, qint64 offset, std::uint32_t b) {
    const RunRecord &x = lazy.runs[a];
    const RunRecord &y = lazy.runs[b];
    if (x.replica != y.replica) return lazy.nameRanks[x.replica] < lazy.nameRanks[y.replica];
    return x.counter + offset < y.counter;
  };
  const auto before = [&](std::uint32_t a, std::uint32_t b) {
    const RunLinks::Parent pa = lazy.links[a];
    const RunLinks::Parent pb = lazy.links[b];
    if (pa.offset != pb.offset) return pa.offset < pb.offset;
    if (lazy.runs[a].isLeft != lazy.runs[b].isLeft) return lazy.runs[a].isLeft;
    return idBefore(a, 0, b);
  };
  if (end - begin > 1) std::sort(begin, end, before);
  std::vector<Node> left;
  std::vector<Node> right;
  const auto code = [&](const std::vector<Node> &kids) -> std::uint32_t {
    if (kids.empty()) return 0;
    if (kids.size() == 1) return kInline | kids.front();
    m_kidLists.push_back(kids);
    return std::uint32_t(m_kidLists.size());
  };
  for (const std::uint32_t *it = begin; it != end;) {
    const std::uint32_t offset = lazy.links[*it].offset;
    const Node node = first + offset;
    if (node < from || node >= to) {
      while (it != end && lazy.links[*it].offset == offset) ++it;
      continue;
    }
    left.clear();
    right.clear();
    for (; it != end && lazy.links[*it].offset == offset && lazy.runs[*it].isLeft; ++it) left.push_back(lazy.firsts[*it]);
    bool nextPlaced = !(q < n && qsizetype(offset) + 1 < lazy.runs[q].textSize);
    for (; it != end && lazy.links[*it].offset == offset; ++it) {
      if (!nextPlaced && idBefore(q, offset + 1, *it)) {
        right.push_back(node + 1);
        nextPlaced = true;
      }
      right.push_back(lazy.firsts[*it]);
    }
    if (!nextPlaced) right.push_back(node + 1);
    NodeData &data = m_pages[node];
    data.leftKids = code(left);
    data.rightKids = code(right);
  }
}

void FugueTree::NodeStore::layOut(LazyNodes lazy) {
  const std::size_t stretches = ((lazy.end - 1) >> lazy.shift) + 1;
  lazy.written.assign(stretches, 0);
  lazy.unwritten = stretches;
  m_lazy = std::move(lazy);
  // The root is written already: its kids now.
  writeKids(std::uint32_t(m_lazy.runs.size()), kRoot, kRoot + 1);
}

void FugueTree::NodeStore::writeAll() const {
  // The last one written drops the record of which are.
  for (std::size_t s = 0; m_lazy.unwritten != 0; ++s) {
    if (m_lazy.written[s] == 0) write(s);
  }
}

void FugueTree::NodeStore::write(std::size_t stretch) const {
  LazyNodes &lazy = m_lazy;
  lazy.written[stretch] = 1;
  const Node from = std::max<Node>(1, Node(stretch << lazy.shift));
  const Node to = Node(std::min(lazy.end, (stretch + 1) << lazy.shift));
  const std::size_t i0 =
      std::size_t(std::upper_bound(lazy.firsts.begin(), lazy.firsts.end(), from) - lazy.firsts.begin()) - 1;
  std::size_t i = i0;
  const auto *units = reinterpret_cast<const char16_t *>(lazy.units.utf16());
  for (Node node = from; node < to; ++i) {
    const RunRecord &run = lazy.runs[i];
    const Node first = lazy.firsts[i];
    const Node end = first + Node(run.textSize);
    const Node stop = std::min(to, end);
    const char16_t *text = units + run.textAt;
    for (; node < stop; ++node) {
      const bool isFirst = node == first;
      m_pages[node] = {run.counter + (node - first), lazy.replicas[i], isFirst ? lazy.parents[i] : node - 1, 0,
                       node + 1 < end ? (kInline | (node + 1)) : 0, text[node - first], isFirst && run.isLeft, run.deleted};
    }
  }
  // The kids of the units just written, run by run.
  for (std::size_t q = i0; q < lazy.firsts.size() && lazy.firsts[q] < to; ++q) {
    if (lazy.kidsFrom[q + 1] > lazy.kidsFrom[q]) writeKids(std::uint32_t(q), from, to);
  }
  // The last stretch written: what they were written from goes.
  if (--lazy.unwritten == 0) lazy = LazyNodes{};
}

// The document order is the nodes in the order they were made, run after run (empty runs
// made none): the entries are read from the runs, not from the nodes just written.
void FugueTree::assignOrderAsMade(std::span<const RunRecord> runs, QStringView units) {
  std::size_t run = 0;
  qsizetype offset = 0;
  const char16_t *text = units.utf16();
  m_order.assignInOrder(m_nodes.size() - 1, [&](FugueOrder::Entry *out, std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to;) {
      while (offset == runs[run].textSize) {
        ++run;
        offset = 0;
      }
      const RunRecord &r = runs[run];
      const std::size_t n = std::min(to - k, std::size_t(r.textSize - offset));
      const char16_t *unit = text + r.textAt + offset;
      FugueOrder::Entry *at = out + (k - from);
      for (std::size_t j = 0; j < n; ++j) at[j] = {Node(k + 1 + j), unit[j], r.deleted};
      k += n;
      offset += qsizetype(n);
    }
  });
}

bool FugueTree::runsAreInOrder(std::span<const QString> names, std::span<const RunRecord> runs, RunLinks *links,
                               const CounterBounds *counters) {
  if (const std::optional<bool> nested = runsAreInOrderByStack(names, runs, links, counters)) return *nested;
  return runsAreInOrderByWalk(names, runs, links);
}

// The runs as given, checked as the in-order walk would meet them, in one pass: a stack holds
// the subtrees open at that point, each a run with its units up to `top` still open (or, before
// the run itself is reached, its first unit waiting for the rest of its left kids). A run's
// first unit either closes the left kids of a unit waiting on the stack, or is a new kid of an
// open unit, reached through a chain of first left kids that all begin here; each kid must
// sort after the one entered before it on its side. Any unit entered out of turn, a parent
// closed or not yet reached, or a kid out of id order shows on its own, so a pass to the end
// is the walk's yes. Ids are numbered densely per replica (a bitmap of run starts finds a
// parent's run by rank); nullopt where those tables would be out of proportion to the runs.
std::optional<bool> FugueTree::runsAreInOrderByStack(std::span<const QString> names, std::span<const RunRecord> runs,
                                                     RunLinks *links, const CounterBounds *counters) {
  const std::size_t n = runs.size();
  if (n >= kMaxNodes || names.size() > 4096) return std::nullopt;
  // Each replica's counters [low, end): its ids are base + counter - low.
  std::vector<qint64> low;
  std::vector<qint64> end;
  std::size_t total = 0;
  if (counters && counters->low.size() == names.size() && counters->end.size() == names.size()) {
    low = counters->low;
    end = counters->end;
    total = counters->units;
  } else {
    low.assign(names.size(), std::numeric_limits<qint64>::max());
    end.assign(names.size(), 0);
    for (const RunRecord &run : runs) {
      if (!runCanBeInOrder(run, names.size())) return false;
      total += std::size_t(run.textSize);
      low[run.replica] = std::min<qint64>(low[run.replica], run.counter);
      end[run.replica] = std::max<qint64>(end[run.replica], run.counter + run.textSize);
    }
  }
  if (total >= kMaxNodes) return false;
  const std::vector<std::uint32_t> byName = namesInIdOrder(names);
  std::vector<std::uint64_t> base(names.size());
  std::uint64_t space = 0;
  for (std::uint32_t i = 0; i < byName.size(); ++i) {
    const std::uint32_t r = byName[i];
    if (i > 0 && names[r] == names[byName[i - 1]]) return false;
    if (end[r] == 0) {
      low[r] = 0;  // no run of its own: no unit has this name
      continue;
    }
    base[r] = space;
    space += std::uint64_t(end[r] - low[r]);
    // Counters far apart (many replicas, a long history deleted) are the walk's.
    if (space > 32 * std::uint64_t(total) + 65536) return std::nullopt;
  }
  // What the pass reads of each run, packed: the records themselves are six times the size.
  // Each is written below before it is read, so none is cleared first.
  const std::unique_ptr<std::uint64_t[]> keys(new std::uint64_t[n]);
  const std::unique_ptr<std::uint32_t[]> sizes(new std::uint32_t[n]);
  const std::size_t words = std::size_t(space / 64) + 1;
  std::vector<std::uint64_t> starts(words, 0);
  std::size_t units = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    const RunRecord &run = runs[i];
    if (!runCanBeInOrder(run, names.size()) || run.counter < low[run.replica] ||
        run.counter + run.textSize > end[run.replica]) {
      return false;
    }
    units += std::size_t(run.textSize);
    const std::uint64_t key = base[run.replica] + std::uint64_t(run.counter - low[run.replica]);
    keys[i] = key;
    sizes[i] = std::uint32_t(run.textSize);
    starts[key / 64] |= std::uint64_t(1) << (key % 64);
  }
  if (units != total) return false;
  // rank(key): how many runs start at or before key.
  const std::unique_ptr<std::uint32_t[]> before(new std::uint32_t[words]);
  std::uint32_t counted = 0;
  for (std::size_t w = 0; w < words; ++w) {
    before[w] = counted;
    counted += bitCount(starts[w]);
  }
  if (counted != n) return false;  // two runs start at one id
  const auto rank = [&](std::uint64_t key) { return before[key / 64] + bitCount(starts[key / 64] << (63 - key % 64)); };
  std::vector<std::uint32_t> byKey(n);
  for (std::uint32_t i = 0; i < n; ++i) byKey[rank(keys[i]) - 1] = i;
  for (std::size_t k = 1; k < n; ++k) {
    const std::uint32_t a = byKey[k - 1];
    if (keys[a] + sizes[a] > keys[byKey[k]]) return false;  // an id twice
  }
  // Where each run stands: on the stack (its place), or one of these.
  constexpr std::int32_t kUnseen = -1;
  constexpr std::int32_t kClosed = -2;
  constexpr std::int32_t kEntering = -3;
  constexpr std::uint32_t kWaiting = UINT32_MAX;  // `top` of a first unit waiting for its left kids
  struct Open {
    std::uint32_t run;
    std::uint32_t top;
    std::uint64_t lastKid;  // the id of the kid entered last on the open side, plus 1; 0 for none
  };
  std::vector<std::int32_t> at(n, kUnseen);
  // Never deeper than the runs and the root; written as it grows.
  const std::unique_ptr<Open[]> stack(new Open[n + 1]);
  std::size_t depth = 1;
  stack[0] = {std::uint32_t(n), 0, 0};  // the root
  using Parent = RunLinks::Parent;
  std::vector<Parent> parents(n);
  // The run holding a parent's unit: most often the run open on top (typing on after it) or
  // the one after this (typing before it); else found by rank. kNone: no such unit.
  const auto findParent = [&](std::uint32_t y) -> Parent {
    const RunRecord &run = runs[y];
    if (run.parentReplica == kNoReplica) return {std::uint32_t(n), 0};
    const std::uint32_t r = run.parentReplica;
    if (run.parentCounter < low[r] || run.parentCounter >= end[r]) return {kNone, 0};
    const std::uint64_t key = base[r] + std::uint64_t(run.parentCounter - low[r]);
    const auto holds = [&](std::uint32_t q) { return key - keys[q] < sizes[q]; };
    // A left kid's parent comes later, a right kid's is open already.
    const std::uint32_t next = y + 1;
    const std::uint32_t open = stack[depth - 1].run;
    std::uint32_t q = run.isLeft ? next : open;
    if (q >= n || !holds(q)) {
      q = run.isLeft ? open : next;
      if (q >= n || !holds(q)) {
        const std::uint32_t k = rank(key);
        if (k == 0 || !holds(byKey[k - 1])) return {kNone, 0};
        q = byKey[k - 1];
      }
    }
    return {q, std::uint32_t(key - keys[q])};
  };
  // The runs entered together, from the one at hand up to the kid of an open unit.
  const std::unique_ptr<std::uint32_t[]> chain(new std::uint32_t[n + 1]);
  std::size_t chained = 0;
  const auto closeAbove = [&](std::size_t s) {
    for (; depth > s + 1; --depth) at[stack[depth - 1].run] = kClosed;
  };
  for (std::uint32_t i = 0; i < n; ++i) {
    if (at[i] >= 0) {
      // Its left kids are done: the run's units follow one another.
      const auto s = std::size_t(at[i]);
      closeAbove(s);
      stack[s].top = sizes[i] - 1;
      stack[s].lastKid = 0;
      continue;
    }
    if (at[i] != kUnseen) return false;  // closed before its own units came
    chained = 0;
    chain[chained++] = i;
    at[i] = kEntering;
    std::uint32_t y = i;
    std::size_t s = 0;
    for (;;) {
      const Parent parent = findParent(y);
      parents[y] = parent;
      if (parent.at == n) break;  // a kid of the root, on its right
      if (parent.at == kNone) return false;
      const std::uint32_t p = parent.at;
      const std::int32_t place = at[p];
      if (runs[y].isLeft) {
        // A unit after the first of its run has no left kids: the one before it would not
        // come right before it.
        if (parent.offset != 0) return false;
        if (place >= 0 && stack[std::size_t(place)].top == kWaiting) {
          s = std::size_t(place);
          break;
        }
        if (place != kUnseen) return false;
        at[p] = kEntering;
        chain[chained++] = p;
        y = p;
        continue;
      }
      if (place < 0 || stack[std::size_t(place)].top == kWaiting || stack[std::size_t(place)].top < parent.offset) {
        return false;
      }
      s = std::size_t(place);
      Open &open = stack[s];
      if (open.top > parent.offset) {
        // The units past the parent are closed; the parent's next unit was its first right kid.
        open.top = parent.offset;
        open.lastKid = keys[p] + parent.offset + 2;
      }
      break;
    }
    closeAbove(s);
    const std::uint64_t first = keys[chain[chained - 1]] + 1;
    if (first <= stack[s].lastKid) return false;  // a kid before one entered already
    stack[s].lastKid = first;
    for (std::size_t c = chained - 1; c > 0; --c) {
      at[chain[c]] = std::int32_t(depth);
      stack[depth++] = {chain[c], kWaiting, keys[chain[c - 1]] + 1};
    }
    at[i] = std::int32_t(depth);
    stack[depth++] = {i, sizes[i] - 1, 0};
  }
  if (links) {
    links->byId = std::move(byKey);
    links->parents = std::move(parents);
  }
  return true;
}

// The in-order walk done on runs: a run is walked in segments between the nodes that have
// kids of other runs, and each segment must be the next stretch of the runs as given.
bool FugueTree::runsAreInOrderByWalk(std::span<const QString> names, std::span<const RunRecord> runs,
                                     RunLinks *links) {
  const std::size_t n = runs.size();
  if (n >= kMaxNodes) return false;
  const std::vector<std::uint32_t> byName = namesInIdOrder(names);
  // Ids compare by name, then counter: as one number, rank * width + counter.
  std::vector<std::uint64_t> rankBase(names.size());
  std::size_t total = 0;
  std::uint64_t width = 1;
  for (const RunRecord &run : runs) {
    if (!runCanBeInOrder(run, names.size())) return false;
    total += std::size_t(run.textSize);
    width = std::max(width, std::uint64_t(run.counter + run.textSize));
  }
  if (total >= kMaxNodes) return false;
  // Ids far apart on many replicas are left to the builder.
  if (names.size() > (std::uint64_t(1) << 62) / width) return false;
  for (std::uint32_t i = 0; i < byName.size(); ++i) {
    if (i > 0 && names[byName[i]] == names[byName[i - 1]]) return false;
    rankBase[byName[i]] = i * width;
  }
  const auto keyOf = [&](std::uint32_t name, qint64 counter) { return rankBase[name] + std::uint64_t(counter); };
  std::vector<std::uint64_t> keys(n);
  // What the walk reads of each run, packed: the records themselves are six times the size.
  std::vector<std::uint32_t> sizes(n);
  std::vector<std::uint8_t> leftKid(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    keys[i] = keyOf(runs[i].replica, runs[i].counter);
    sizes[i] = std::uint32_t(runs[i].textSize);
    leftKid[i] = runs[i].isLeft;
  }
  const std::uint64_t maxKey = names.size() * width;
  // Runs by key: counted into buckets of keys, about one run each, then sorted within each;
  // a lookup searches its bucket.
  unsigned shift = 0;
  while ((maxKey >> shift) > 2 * n + 1) ++shift;
  // Counted two places on, so that placing moves each bucket's start up to the next one's:
  // bucket b is then [bucketStart[b], bucketStart[b + 1]) without a copy of the starts.
  std::vector<std::uint32_t> bucketStart((maxKey >> shift) + 3, 0);
  for (const std::uint64_t key : keys) ++bucketStart[(key >> shift) + 2];
  for (std::size_t b = 1; b < bucketStart.size(); ++b) bucketStart[b] += bucketStart[b - 1];
  std::vector<std::uint32_t> byKey(n);
  for (std::uint32_t i = 0; i < n; ++i) byKey[bucketStart[(keys[i] >> shift) + 1]++] = i;
  const auto keyBefore = [&](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; };
  for (std::size_t b = 0; b + 1 < bucketStart.size(); ++b) {
    if (bucketStart[b + 1] - bucketStart[b] > 1) {
      std::sort(byKey.begin() + bucketStart[b], byKey.begin() + bucketStart[b + 1], keyBefore);
    }
  }
  for (std::size_t i = 1; i < n; ++i) {
    if (keys[byKey[i - 1]] + std::uint64_t(sizes[byKey[i - 1]]) > keys[byKey[i]]) return false;  // an id twice
  }
  // Every run is a kid of a unit of another run, or of the root (at == n).
  using Parent = RunLinks::Parent;
  std::vector<Parent> parents(n);
  std::vector<std::uint32_t> start(n + 2, 0);
  for (std::uint32_t i = 0; i < n; ++i) {
    const RunRecord &run = runs[i];
    Parent &parent = parents[i];
    parent = {std::uint32_t(n), 0};
    if (run.parentReplica != kNoReplica) {
      // Past every run's counters: no such unit (and its key would be another replica's).
      if (std::uint64_t(run.parentCounter) >= width) return false;
      const std::uint64_t key = keyOf(run.parentReplica, run.parentCounter);
      // Most parents are a unit of the run just before or just after (typing on after a
      // unit, or before one): ids are unique, so a run holding the key is the one.
      const auto holds = [&](std::size_t r) { return key - keys[r] < std::uint64_t(sizes[r]); };
      if (i > 0 && holds(i - 1)) {
        parent = {i - 1, std::uint32_t(key - keys[i - 1])};
        ++start[parent.at + 1];
        continue;
      }
      if (i + 1 < n && holds(i + 1)) {
        parent = {i + 1, std::uint32_t(key - keys[i + 1])};
        ++start[parent.at + 1];
        continue;
      }
      const std::uint64_t bucket = key >> shift;
      const auto from = byKey.begin() + bucketStart[bucket];
      auto it = std::upper_bound(from, byKey.begin() + bucketStart[bucket + 1], key,
                                 [&](std::uint64_t k, std::uint32_t r) { return k < keys[r]; });
      if (it == byKey.begin()) return false;
      --it;
      if (key - keys[*it] >= std::uint64_t(sizes[*it])) return false;  // no such unit
      parent = {*it, std::uint32_t(key - keys[*it])};
    }
    ++start[parent.at + 1];
  }
  // Kids of run q sit at [start[q], start[q + 1]) of `kids`, the root's at [start[n], n),
  // sorted as the tree sorts them: by unit, left kids first, then by id.
  for (std::size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
  std::vector<std::uint32_t> kids(n);
  // nextKid[q]: the first kid of run q not yet placed, then not yet walked.
  std::vector<std::uint32_t> nextKid(start.begin(), start.end() - 1);
  for (std::uint32_t i = 0; i < n; ++i) kids[nextKid[parents[i].at]++] = i;
  const auto kidBefore = [&](std::uint32_t a, std::uint32_t b) {
    if (parents[a].offset != parents[b].offset) return parents[a].offset < parents[b].offset;
    if (leftKid[a] != leftKid[b]) return leftKid[a] != 0;
    return keys[a] < keys[b];
  };
  for (std::size_t q = 0; q <= n; ++q) {
    if (start[q + 1] - start[q] > 1) std::sort(kids.begin() + start[q], kids.begin() + start[q + 1], kidBefore);
  }
  std::copy(start.begin(), start.begin() + qsizetype(n), nextKid.begin());
  // The runs as given, as a cursor: run e, unit o.
  std::size_t e = 0;
  qint64 o = 0;
  const auto walked = [&](std::uint32_t q, qint64 from, qint64 to) {
    if (q != e || from != o) return false;
    o = to;
    if (o == qint64(sizes[e])) {
      ++e;
      o = 0;
    }
    return true;
  };
  struct Frame {
    std::uint32_t a;  // a kids frame: kids [a, b); a run frame: run a from unit b
    std::uint32_t b;
    bool isKids;
  };
  std::vector<Frame> stack(64);
  std::size_t top = 0;
  const auto push = [&](std::uint32_t a, std::uint32_t b, bool isKids) {
    if (top == stack.size()) stack.resize(2 * top);
    stack[top++] = {a, b, isKids};
  };
  if (start[n] < n) push(start[n], std::uint32_t(n), true);
  while (top > 0) {
    Frame &f = stack[top - 1];
    if (f.isKids) {
      const std::uint32_t child = kids[f.a];
      if (++f.a == f.b) --top;
      push(child, 0, false);
      continue;
    }
    const std::uint32_t q = f.a;
    const qint64 j = f.b;
    const qint64 length = sizes[q];
    const std::uint32_t p = nextKid[q];
    const std::uint32_t end = start[q + 1];
    if (p < end && leftKid[kids[p]]) {
      const std::uint32_t at = parents[kids[p]].offset;
      if (at > j) {
        if (!walked(q, j, at)) return false;
        f.b = at;
        continue;
      }
      std::uint32_t lefts = p;
      while (lefts < end && parents[kids[lefts]].offset == j && leftKid[kids[lefts]]) ++lefts;
      nextKid[q] = lefts;
      push(p, lefts, true);
      continue;
    }
    // Up to the next node with right kids of other runs, or to the run's end.
    const qint64 t = p < end ? qint64(parents[kids[p]].offset) : length - 1;
    if (!walked(q, j, t + 1)) return false;
    std::uint32_t rights = p;
    while (rights < end && parents[kids[rights]].offset == t) ++rights;
    nextKid[q] = rights;
    --top;
    if (t + 1 < length) {
      // The run's next unit is a right kid too, placed among the others by its id.
      const std::uint64_t next = keys[q] + std::uint64_t(t + 1);
      std::uint32_t split = p;
      while (split < rights && keys[kids[split]] < next) ++split;
      if (split < rights) push(split, rights, true);
      push(q, std::uint32_t(t + 1), false);
      if (p < split) push(p, split, true);
    } else if (p < rights) {
      push(p, rights, true);
    }
  }
  if (e != n) return false;
  if (links) {
    links->byId = std::move(byKey);
    links->parents = std::move(parents);
  }
  return true;
}

int FugueTree::hideNodes(std::span<const Node> nodes) {
  int count = 0;
  for (Node node : nodes) {
    if (node == kRoot || m_nodes[node].deleted) continue;
    m_nodes[node].deleted = true;
    m_order.setDeleted(node);
    ++count;
  }
  if (count != 0) m_textValid = false;
  return count;
}

const QString &FugueTree::text() {
  if (!m_textValid) {
    m_text.clear();
    m_order.appendVisibleText(m_text);
    m_textValid = true;
  }
  return m_text;
}

qsizetype FugueTree::indexOf(Node node) {
  if (node == kRoot || m_nodes[node].deleted) return -1;
  return m_order.visibleIndex(node);
}

qsizetype FugueTree::orderIndexOf(Node node) { return node == kRoot ? -1 : m_order.orderIndex(node); }

FugueTree::InsertPosition FugueTree::insertPositionAt(qsizetype offset) {
  offset = std::clamp<qsizetype>(offset, 0, visibleLength());
  const Node before = offset == 0 ? kRoot : visibleAt(offset - 1);
  if (m_nodes[before].rightKids == 0) return {before, false};
  // The first node after `before` in document order: the leftmost descendant of its first
  // right kid, possibly a tombstone.
  return {leftmostDescendant(kidAt(m_nodes[before].rightKids, 0)), true};
}

std::vector<FugueTree::Run> FugueTree::runs() const {
  std::vector<Run> out;
  forEachRun([&](const RunView &run) {
    out.push_back({run.replica, run.counter,
                   run.parentReplica ? std::optional<DocId>(DocId{*run.parentReplica, run.parentCounter}) : std::nullopt,
                   run.isLeft, run.text.toString(), run.deleted});
  });
  return out;
}

FugueTree::Node FugueTree::nextVisible(Node node) {
  if (node == kRoot) return visibleLength() > 0 ? visibleAt(0) : kNone;
  return m_order.nextVisible(node);
}

FugueTree::Node FugueTree::previousVisible(Node node) const {
  return node == kRoot ? kNone : m_order.previousVisible(node);
}

bool FugueTree::gapHasNoNewline(Node node) const { return node == kRoot || m_order.gapHasNoNewline(node); }

void FugueTree::checkInvariants() const {
  m_order.checkInvariants();
  requireTree(qsizetype(m_nodes.size()) == m_order.size() + 1, "every node placed once");
  // The document order must be the in-order walk of the tree; walk it with an explicit stack.
  std::vector<Node> walk;
  walk.reserve(m_nodes.size());
  struct Frame {
    Node node;
    std::size_t left;   // left kids visited
    std::size_t right;  // right kids visited; SIZE_MAX until the node itself is emitted
  };
  std::vector<Frame> stack{{kRoot, 0, SIZE_MAX}};
  while (!stack.empty()) {
    Frame &f = stack.back();
    const NodeData &n = m_nodes[f.node];
    if (f.left < kidCount(n.leftKids)) {
      const Node kid = kidAt(n.leftKids, f.left++);
      requireTree(m_nodes[kid].parent == f.node && m_nodes[kid].isLeft, "left kid parent");
      stack.push_back({kid, 0, SIZE_MAX});
      continue;
    }
    if (f.right == SIZE_MAX) {
      if (f.node != kRoot) walk.push_back(f.node);
      f.right = 0;
    }
    if (f.right < kidCount(n.rightKids)) {
      const Node kid = kidAt(n.rightKids, f.right++);
      requireTree(m_nodes[kid].parent == f.node && !m_nodes[kid].isLeft, "right kid parent");
      stack.push_back({kid, 0, SIZE_MAX});
      continue;
    }
    stack.pop_back();
  }
  requireTree(walk.size() + 1 == m_nodes.size(), "tree reaches every node");
  std::size_t i = 0;
  m_order.forEach([&](const FugueOrder::Entry &e) {
    requireTree(e.node == walk[i], "order is the in-order walk");
    requireTree(e.deleted == m_nodes[e.node].deleted && e.unit == m_nodes[e.node].unit, "entry mirrors node");
    ++i;
  });
  for (Node node = 1; node < m_nodes.size(); ++node) {
    const NodeData &n = m_nodes[node];
    requireTree(find(n.replica, n.counter) == node, "id index");
    for (const std::uint32_t code : {n.leftKids, n.rightKids}) {
      for (std::size_t k = 1; k < kidCount(code); ++k) {
        requireTree(compareIds(kidAt(code, k - 1), kidAt(code, k)) < 0, "kids sorted");
      }
    }
  }
  if (m_textValid) {
    QString visible;
    m_order.appendVisibleText(visible);
    requireTree(visible == m_text, "text cache");
  }
}

QString FugueTree::debugDump() const {
  QString out;
  m_order.forEach([&](const FugueOrder::Entry &e) {
    const NodeData &n = m_nodes[e.node];
    const QString parent = n.parent == kRoot ? QStringLiteral("root")
                                             : QStringLiteral("%1:%2").arg(m_replicas[m_nodes[n.parent].replica].name)
                                                   .arg(m_nodes[n.parent].counter);
    out += QStringLiteral("%1:%2 %3 of %4 '%5'%6\n")
               .arg(m_replicas[n.replica].name)
               .arg(n.counter)
               .arg(n.isLeft ? u'L' : u'R')
               .arg(parent)
               .arg(QChar(n.unit))
               .arg(n.deleted ? QStringLiteral(" deleted") : QString());
  });
  return out + m_order.debugDump();
}

}  // namespace tuvo
