#pragma once

#include "model/doc_id.h"
#include "model/doc_op.h"
#include "model/fugue_blocks.h"
#include "model/fugue_order.h"

#include <QHash>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <utility>
#include <optional>
#include <span>
#include <vector>

namespace tuvo {

// The body text of a note as a Fugue sequence tree: every UTF-16 unit ever inserted is a
// node with a DocId; the in-order walk of the tree is the document order; deleted units
// stay as tombstones. Nodes are small integer handles; the root is kRoot. See README.md.
class FugueTree {
public:
  using Node = std::uint32_t;
  static constexpr Node kRoot = 0;
  static constexpr Node kNone = FugueOrder::kNone;
  static constexpr int kDefaultChunkSize = 128;

  struct InsertPosition {
    Node parent;
    bool isLeft;
  };
  // One maximal run of the snapshot: units of one replica with consecutive counters, each
  // the right child of the one before, all deleted or all not.
  struct Run {
    QString replica;
    qint64 counter = 0;
    std::optional<DocId> parent;  // none for the root
    bool isLeft = false;
    QString text;
    bool deleted = false;
  };

  // A Run as a snapshot writer walks it: names and text borrowed, valid while the call lasts.
  struct RunView {
    const QString &replica;
    qint64 counter;
    const QString *parentReplica;  // null for the root
    qint64 parentCounter;
    bool isLeft;
    QStringView text;
    bool deleted;
  };
  // A run read from a snapshot: replicas are indices into a list of names, the text a slice
  // of one buffer of units.
  static constexpr std::uint32_t kNoReplica = UINT32_MAX;
  struct RunRecord {
    std::uint32_t replica;
    std::uint32_t parentReplica;  // kNoReplica for the root
    qint64 counter;
    qint64 parentCounter;
    qsizetype textAt;
    qsizetype textSize;
    bool isLeft;
    bool deleted;
  };

  explicit FugueTree(int chunkSize = kDefaultChunkSize);

  [[nodiscard]] Node nodeById(QStringView replica, qint64 counter) const;
  [[nodiscard]] Node nodeById(const DocId &id) const { return nodeById(id.replica, id.counter); }

  // Places the units of `text` with ids (replica, first + j); the first is a child of
  // `parent` on the given side, every later one the right child of the one before. Returns
  // how many units became visible or stopped being visible. A left child of the root is
  // never made by this system and is refused (returns 0, nothing changes).
  int integrate(QStringView replica, qint64 first, bool deleted, bool isLeft, Node parent, QStringView text);
  // The first counter of such a run that this tree already holds as another unit, or under
  // another parent or side: an id taken twice for different content. `parent` kNone stands
  // for a parent not held, which no held unit has.
  [[nodiscard]] std::optional<qint64> heldDifferently(QStringView replica, qint64 first, bool isLeft, Node parent,
                                                      QStringView text) const;
  // Builds an empty tree from runs in one pass (a snapshot being read) and returns how many
  // units are visible. Returns nullopt and leaves the tree empty when the runs are not one
  // whole tree: an id given twice, a parent missing or not reachable from the root, a left
  // child of the root; integrating them one by one decides those cases.
  std::optional<int> assignRuns(std::span<const DocInsertOp> runs);
  // What runsAreInOrder found on its way: the runs sorted by their first ids, and each run's
  // parent as (run, unit offset), the run index runs.size() standing for the root.
  struct RunLinks {
    struct Parent {
      std::uint32_t at;
      std::uint32_t offset;
    };
    std::vector<std::uint32_t> byId;
    std::vector<Parent> parents;
  };
  // `inOrder`: runsAreInOrder said yes to these runs, so the walk that finds the order is
  // left out (the order is the runs'); with its `links`, the parents and the id index are
  // taken from them instead of being searched and sorted again.
  std::optional<int> assignRuns(std::span<const QString> names, std::span<const RunRecord> runs, const QString &units,
                                bool inOrder = false, const RunLinks *links = nullptr);
  // assignRuns(names, runs, units, true, &links) taking the runs and links over.
  std::optional<int> assignRunsInOrder(std::span<const QString> names, std::vector<RunRecord> &&runs,
                                       const QString &units, RunLinks &&links);
  // Each name's lowest counter and one past its highest over the runs with units, and the
  // units of all runs.
  struct CounterBounds {
    std::vector<qint64> low;
    std::vector<qint64> end;
    std::size_t units = 0;
  };
  // Whether assignRuns would take these runs and its document order would be the runs in the
  // order given, unit for unit; decided on runs alone, without making a node. False also for
  // some runs assignRuns takes (an empty run, a name given twice): the caller then builds.
  // When true and `links` is given, it is filled for assignRuns. `counters`, when given, is
  // what a reader found of the runs on its way (a pass over them less).
  [[nodiscard]] static bool runsAreInOrder(std::span<const QString> names, std::span<const RunRecord> runs,
                                           RunLinks *links = nullptr, const CounterBounds *counters = nullptr);
  // The two ways it decides, each alone, for tests: one pass over the runs with a stack
  // (nullopt where its tables would be out of proportion; runsAreInOrder then walks), and the
  // in-order walk over sorted kids. Both give the same answer and links.
  [[nodiscard]] static std::optional<bool> runsAreInOrderByStack(std::span<const QString> names,
                                                                 std::span<const RunRecord> runs,
                                                                 RunLinks *links = nullptr,
                                                                 const CounterBounds *counters = nullptr);
  [[nodiscard]] static bool runsAreInOrderByWalk(std::span<const QString> names, std::span<const RunRecord> runs,
                                                 RunLinks *links = nullptr);
  // Marks the nodes deleted; returns how many were visible.
  int hideNodes(std::span<const Node> nodes);

  [[nodiscard]] const QString &text();
  [[nodiscard]] qsizetype visibleLength() const { return m_order.visibleSize(); }
  [[nodiscard]] qsizetype nodeCount() const { return m_order.size(); }
  // The node at visible index k (0 <= k < visibleLength()).
  [[nodiscard]] Node visibleAt(qsizetype k) { return m_order.visibleAt(k); }
  // `node` is at visible index k until the next change (see FugueOrder::hintVisible).
  void hintVisible(qsizetype k, Node node) {
    if (node != kNone && node != kRoot) m_order.hintVisible(k, node);
  }
  [[nodiscard]] qsizetype indexOf(Node node);
  [[nodiscard]] qsizetype orderIndexOf(Node node);
  [[nodiscard]] InsertPosition insertPositionAt(qsizetype offset);
  [[nodiscard]] std::vector<Run> runs() const;
  // Calls fn(const RunView &) for every run of runs(), in order, without copying them.
  template <typename Fn>
  void forEachRun(Fn &&fn) const;
  [[nodiscard]] Node nextVisible(Node node);
  [[nodiscard]] Node previousVisible(Node node) const;
  [[nodiscard]] bool gapHasNoNewline(Node node) const;

  [[nodiscard]] const QString &replicaOf(Node node) const { return m_replicas[m_nodes[node].replica].name; }
  [[nodiscard]] qint64 counterOf(Node node) const { return m_nodes[node].counter; }
  [[nodiscard]] bool sameReplica(Node a, Node b) const { return m_nodes[a].replica == m_nodes[b].replica; }
  [[nodiscard]] char16_t unitOf(Node node) const { return m_nodes[node].unit; }
  [[nodiscard]] bool isDeleted(Node node) const { return m_nodes[node].deleted; }
  [[nodiscard]] DocId idOf(Node node) const { return {replicaOf(node), counterOf(node)}; }

  // Throws std::logic_error naming the first broken rule; for tests.
  void checkInvariants() const;
  [[nodiscard]] QString debugDump() const;

private:
  struct NodeData {
    qint64 counter;
    std::uint32_t replica;
    Node parent;
    std::uint32_t leftKids;  // kid list code, see kidCount()
    std::uint32_t rightKids;
    char16_t unit;
    bool isLeft;
    bool deleted;
  };
  // Counters [counter, counter + length) of one replica are nodes [node, node + length).
  struct Span {
    qint64 counter;
    Node node;
    std::uint32_t length;
  };
  struct Replica {
    QString name;
    std::vector<Span> spans;
  };

  Node writeRunNodes(const RunRecord &run, std::uint32_t replica, Node first, Node parent, QStringView units);
  void assignOrderAsMade(std::span<const RunRecord> runs, QStringView units);
  int integrateNew(std::uint32_t replica, qint64 first, bool deleted, bool isLeft, Node parent, QStringView text);
  // Takes `owned` over (the runs themselves) and the links' parents when given.
  std::optional<int> assignLinkedRuns(std::span<const QString> names, std::span<const RunRecord> runs,
                                      const QString &units, const RunLinks &links,
                                      std::vector<RunRecord> *owned = nullptr, RunLinks *ownedLinks = nullptr);
  [[nodiscard]] std::uint32_t replicaIndex(QStringView name) const;
  std::uint32_t internReplica(QStringView name);
  [[nodiscard]] Node find(std::uint32_t replica, qint64 counter) const;
  void index(std::uint32_t replica, qint64 counter, Node node);
  Node newNode(std::uint32_t replica, qint64 counter, char16_t unit, bool deleted, Node parent, bool isLeft);
  FugueOrder::Place placeNewNode(Node node);
  [[nodiscard]] int compareIds(Node a, Node b) const;
  [[nodiscard]] std::size_t kidCount(std::uint32_t code) const;
  [[nodiscard]] Node kidAt(std::uint32_t code, std::size_t i) const;
  void insertKid(std::uint32_t &code, std::size_t i, Node kid);
  [[nodiscard]] std::size_t kidLowerBound(std::uint32_t code, Node node) const;
  [[nodiscard]] Node leftmostDescendant(Node node) const;
  [[nodiscard]] Node rightmostDescendant(Node node) const;

  // 64 KiB pages of nodes: below glibc's threshold for serving a block by mmap, which would
  // map, fault in and unmap every page of every loaded note (the first edit after a load took
  // three times as long with pages of 128 KiB).
  using NodePages = fugue_blocks::BlockArray<NodeData>;
  static_assert(NodePages::kPage * sizeof(NodeData) == fugue_blocks::kBytes);

  // What the nodes of a snapshot's runs are written from, a stretch at a time when something
  // first reaches into it: the first edit after a load writes a stretch or two, not a node for
  // every unit of the note's history (three quarters of that edit).
  struct LazyNodes {
    std::size_t end = 0;        // nodes 1 ... end - 1 are the runs'
    std::size_t unwritten = 0;  // stretches not written; 0 once all are, or for a tree built eagerly
    unsigned shift = 0;         // a stretch is 2^shift nodes
    std::vector<RunRecord> runs;
    QString units;
    std::vector<Node> firsts;             // each run's first node
    std::vector<Node> parents;            // each run's first unit's parent
    std::vector<RunLinks::Parent> links;  // the same as (run, offset)
    std::vector<std::uint32_t> replicas;  // the tree's replica of each run
    std::vector<std::uint32_t> nameRanks;  // by the runs' name indices: the names' id order
    // The runs by the run holding their parent, run q's kids at [kidsFrom[q], kidsFrom[q + 1]).
    std::vector<std::uint32_t> kidsFrom;
    std::vector<std::uint32_t> kids;
    std::vector<std::uint8_t> written;  // by stretch
  };
  // The nodes; those laid out from runs are written a stretch at a time, before first use.
  class NodeStore {
  public:
    NodeStore() = default;
    NodeStore(const NodeStore &) = default;
    NodeStore &operator=(const NodeStore &) = default;
    NodeStore(NodeStore &&other) noexcept { *this = std::move(other); }
    NodeStore &operator=(NodeStore &&other) noexcept {
      m_pages = std::move(other.m_pages);
      m_kidLists = std::move(other.m_kidLists);
      m_lazy = std::exchange(other.m_lazy, LazyNodes{});
      return *this;
    }

    NodeData &operator[](std::size_t i) {
      if (m_lazy.unwritten != 0) [[unlikely]] reach(i);
      return m_pages[i];
    }
    const NodeData &operator[](std::size_t i) const {
      if (m_lazy.unwritten != 0) [[unlikely]] reach(i);
      return m_pages[i];
    }
    [[nodiscard]] std::size_t size() const { return m_pages.size(); }
    // Kid lists by code - 1 (see kidCount()); those of nodes not written yet are empty.
    [[nodiscard]] std::vector<std::vector<Node>> &kidLists() const { return m_kidLists; }
    [[nodiscard]] static std::size_t pageEnd(std::size_t i) { return NodePages::pageEnd(i); }
    void push_back(const NodeData &node) { m_pages.push_back(node); }
    void resize(std::size_t size) { m_pages.resize(size); }
    // Every node written, for a reader of them all: without the check per node (a save took
    // a third longer through it).
    [[nodiscard]] const NodePages &all() const {
      if (m_lazy.unwritten != 0) writeAll();
      return m_pages;
    }
    // Lays out nodes 1 ... lazy.end - 1, already in the store (the root written), to be
    // written from `lazy` when first reached.
    void layOut(LazyNodes lazy);

  private:
    void reach(std::size_t i) const {
      if (i < m_lazy.end && m_lazy.written[i >> m_lazy.shift] == 0) write(i >> m_lazy.shift);
    }
    void write(std::size_t stretch) const;
    void writeAll() const;
    // Writes the kid codes of run q's units from..to - 1 (the root for q = runs).
    void writeKids(std::uint32_t q, Node from, Node to) const;

    mutable NodePages m_pages;
    mutable std::vector<std::vector<Node>> m_kidLists;
    mutable LazyNodes m_lazy;
  };

  // Groups the runs by the run holding their parent, for the lazy store.
  static void groupKids(std::span<const QString> names, LazyNodes &lazy);

  NodeStore m_nodes;
  std::vector<Replica> m_replicas;
  QHash<QString, std::uint32_t> m_replicaIds;
  mutable std::uint32_t m_lastReplica = 0;
  FugueOrder m_order;
  std::vector<FugueOrder::Entry> m_batch;
  QString m_text;
  bool m_textValid = true;
};

template <typename Fn>
void FugueTree::forEachRun(Fn &&fn) const {
  const NodePages &nodes = m_nodes.all();
  std::u16string units;
  Node first = kNone;
  Node prev = kNone;
  const auto report = [&] {
    const NodeData &n = nodes[first];
    const NodeData *parent = n.parent == kRoot ? nullptr : &nodes[n.parent];
    fn(RunView{m_replicas[n.replica].name, n.counter, parent ? &m_replicas[parent->replica].name : nullptr,
               parent ? parent->counter : 0, n.isLeft, QStringView(units), n.deleted});
  };
  m_order.forEach([&](const FugueOrder::Entry &e) {
    const NodeData &n = nodes[e.node];
    const bool continues = prev != kNone && !n.isLeft && n.parent == prev && n.replica == nodes[prev].replica &&
                           n.counter == nodes[prev].counter + 1 && n.deleted == nodes[first].deleted;
    if (!continues) {
      if (first != kNone) report();
      units.clear();
      first = e.node;
    }
    units.push_back(n.unit);
    prev = e.node;
  });
  if (first != kNone) report();
}

}  // namespace tuvo
