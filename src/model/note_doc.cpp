/*
 * Keeps one note's text and named registers as a replicated document that merges operations from
 * several devices. Inserts and deletes go to m_tree, whose units are named by replica and counter,
 * and registers keep the winning write. An operation that names a unit not yet held waits under
 * that unit's id; when the unit arrives, release moves it to m_ready, and flushPending applies it.
 * m_clock holds the highest counter seen per replica, from which new local ids are taken.
 * Snapshots and mergeRemote write out the whole state, waiting operations included, and m_changed
 * gathers whether a call altered anything.
 */
#include "model/note_doc.h"

#include "core/json/json.h"
#include "core/log.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tuvo {

namespace {

// The size in UTF-8 JSON, used both for the limit on waiting operations and for the weight of
// outgoing batches.
qsizetype encodedBytes(const json::Value &value) { return json::encodeUtf8(value).size(); }

// For the error text: a missing version reads as null, a string goes without quotes and 2.0 reads
// as 2. The bound of 1e15 keeps the cast to qint64 exact.
QString versionText(const json::Value *v) {
  if (!v || v->isNull()) return QStringLiteral("null");
  if (v->isString()) return v->toString();
  if (v->isDouble() && std::isfinite(v->toDouble()) && v->toDouble() == std::trunc(v->toDouble()) &&
      std::abs(v->toDouble()) < 1e15) {
    return QString::number(qint64(v->toDouble()));
  }
  return json::encode(*v);
}

}  // namespace

NoteDoc::NoteDoc(QString replica, Limits limits)
    : m_replica(std::move(replica)), m_limits(limits), m_tree(limits.chunkSize) {}

// Const because the text stays the same and only its form changes. The runs are moved out and
// m_unbuilt is cleared before the tree takes them, so they can be used only once.
void NoteDoc::buildBody() const {
  Unbuilt runs = std::move(*m_unbuilt);
  m_unbuilt.reset();
  if (!m_tree.assignRunsInOrder(runs.names, std::move(runs.runs), runs.units, std::move(runs.links))) {
    throw std::logic_error("NoteDoc: snapshot runs found in order did not build");
  }
}

// Throws NoteDocError when the snapshot's version is not supported.
NoteDoc NoteDoc::create(const json::Object &snapshot, QString replica, Limits limits) {
  NoteDoc doc(std::move(replica), limits);
  doc.fromSnapshot(snapshot);
  return doc;
}

// An operation that does not parse is dropped without a word. Nothing is flushed here, so what
// this releases stays in m_ready until flushPending runs.
void NoteDoc::applyOp(const json::Value &op) {
  std::optional<DocOp> parsed = parseDocOp(op);
  if (parsed) apply(op, std::move(*parsed));
}

void NoteDoc::apply(const json::Value &, DocOp &&parsed) {
  if (auto *insert = std::get_if<DocInsertOp>(&parsed)) {
    applyInsert(*insert);
  } else if (auto *del = std::get_if<DocDeleteOp>(&parsed)) {
    applyDelete(*del);
  } else {
    applyRegister(std::get<DocRegisterOp>(parsed));
  }
}

void NoteDoc::applyInsert(const DocInsertOp &op) {
  if (op.text.isEmpty()) return;
  FugueTree::Node parent = FugueTree::kRoot;
  if (op.parent) parent = body().nodeById(*op.parent);
  // Checked before the wait below, so an operation that is refused is not queued either. If the
  // parent is not held yet, the check is given kNone for it.
  if (refuseHeldDifferently(op.replica, op.counter, op.isLeft, parent, op.text)) return;
  if (op.parent) {
    if (parent == FugueTree::kNone) {
      wait(*op.parent, toJson(op));
      return;
    }
  }
  integrateInsert(op, parent);
}

void NoteDoc::integrateInsert(const DocInsertOp &op, FugueTree::Node parent) {
  integrateRun(op.replica, op.counter, op.deleted, op.isLeft, parent, op.text);
}

void NoteDoc::integrateRun(const QString &replica, qint64 counter, bool deleted, bool isLeft, FugueTree::Node parent,
                           QStringView text) {
  // A result of 0 counts as no change, yet the clock is still raised and waiters are still
  // released below.
  if (body().integrate(replica, counter, deleted, isLeft, parent, text) != 0) m_changed = true;
  // A run takes one counter per UTF-16 unit: three units from counter 5 cover 5 to 7, so the clock
  // goes to 7 and whatever waits for 5, 6 or 7 is released.
  const qint64 last = counter + text.size() - 1;
  raiseClock(replica, last);
  if (m_waitingOps > 0) release(replica, counter, last);
}

void NoteDoc::applyDelete(const DocDeleteOp &op) { applyDelete(op.replica, op.counter, op.count); }

void NoteDoc::applyDelete(const QString &replica, qint64 counter, qint64 count) {
  // A catch-up brings a delete per backspace: no allocation each.
  std::vector<FugueTree::Node> &found = m_scratchNodes;
  found.clear();
  for (qint64 c = counter; c < counter + count; ++c) {
    const FugueTree::Node node = body().nodeById(replica, c);
    if (node == FugueTree::kNone) {
      // Stops at the first missing unit but keeps the entire range waiting. For counter 4 and
      // count 3 with unit 6 missing, 4 and 5 are hidden now, and the delete of 4 to 6 runs again
      // once 6 arrives.
      wait(DocId{replica, c}, toJson(DocDeleteOp{replica, counter, count}));
      break;
    }
    found.push_back(node);
  }
  if (body().hideNodes(found) != 0) m_changed = true;
  // The scratch vector lives as long as the document, so the memory of one huge delete is given
  // back.
  if (found.capacity() > 1024) found = {};
}

void NoteDoc::applyRegister(const DocRegisterOp &op) {
  const auto it = m_registerIndex.constFind(op.name);
  if (it == m_registerIndex.cend()) {
    // The index maps a name to its slot in m_registers, which keeps the order in which names were
    // first seen.
    m_registerIndex.insert(op.name, qsizetype(m_registers.size()));
    m_registers.emplace_back(op.name, DocRegister{op.value, op.counter, op.replica});
    m_changed = true;
    return;
  }
  DocRegister &existing = m_registers[*it].second;
  // The higher counter wins, and on a tie the replica that sorts later, so devices agree whatever
  // the order of arrival. A repeat of the held write has the same counter and replica, so it does
  // not win and changes nothing.
  const bool wins = op.counter > existing.counter ||
                    (op.counter == existing.counter && QStringView(op.replica).compare(existing.replica) > 0);
  if (!wins) return;
  existing = DocRegister{op.value, op.counter, op.replica};
  m_changed = true;
}

// Two devices never make one id; another note's operation, or ids taken again after a
// crash, would otherwise be taken as known or spliced into this text.
bool NoteDoc::refuseHeldDifferently(const QString &replica, qint64 counter, bool isLeft, FugueTree::Node parent,
                                    QStringView text) {
  const std::optional<qint64> held = body().heldDifferently(replica, counter, isLeft, parent, text);
  if (!held) return false;
  ++m_refused;
  logFailure(QStringLiteral("note document: refused an operation whose id is held with other content: "),
             DocId{replica, *held}.key());
  return true;
}

// Runs before any record is applied, so a parent made earlier in the same batch is not found yet
// and is passed as kNone. Deletes, registers and empty inserts are not compared.
bool NoteDoc::batchHeldDifferently(const DocOpList &batch) {
  for (const DocOpList::Record &op : batch.m_records) {
    if (op.kind != DocOpList::Record::Insert || op.textSize == 0) continue;
    const FugueTree::Node parent = op.parentReplica == DocOpList::kNoReplica
                                       ? FugueTree::kRoot
                                       : body().nodeById(batch.m_names[op.parentReplica], op.other);
    if (refuseHeldDifferently(batch.m_names[op.replica], op.counter, op.isLeft, parent,
                              QStringView(batch.m_units).sliced(op.textAt, op.textSize)))
      return true;
  }
  return false;
}

bool NoteDoc::snapshotHeldDifferently(const json::Array &tuples) {
  // An empty tree holds no ids to clash with, which spares a first load from parsing the tuples
  // twice.
  if (body().nodeCount() == 0) return false;
  for (const json::Value &tuple : tuples) {
    if (!tuple.isArray() || tuple.toArray().size() < 7) continue;
    const std::optional<DocInsertOp> run = parseDocRunTuple(tuple);
    if (!run) continue;
    const FugueTree::Node parent = run->parent ? body().nodeById(*run->parent) : FugueTree::kRoot;
    if (refuseHeldDifferently(run->replica, run->counter, run->isLeft, parent, run->text)) return true;
  }
  return false;
}

// Files an operation under the id of the unit it needs. m_waiting owns the operations, while
// m_waitingIndex finds a slot by the id's text and m_waitingByReplica finds it by counter range;
// both hold slot numbers and must change together.
void NoteDoc::wait(DocId key, json::Array op) {
  const json::Value value(std::move(op));
  const QString text = key.key();
  auto it = m_waitingIndex.constFind(text);
  // The same operation delivered twice (or read from a snapshot twice) waits once.
  if (it != m_waitingIndex.cend() && m_waiting[*it].ops.contains(value)) return;
  const qsizetype bytes = encodedBytes(value);
  // Past either limit the operation is dropped and logged, unless snapshot nodes are being read.
  const bool full = m_waitingOps >= m_limits.maxWaitingOps || m_waitingBytes + bytes > m_limits.maxWaitingBytes;
  if (full && !m_readingNodes) {
    logFailure(QStringLiteral("note document: dropped an operation waiting for "), text);
    return;
  }
  if (it == m_waitingIndex.cend()) {
    it = m_waitingIndex.insert(text, qsizetype(m_waiting.size()));
    // The new slot's number is the size before the push below, so both indexes have to be filled
    // first.
    m_waitingByReplica[key.replica][key.counter] = qsizetype(m_waiting.size());
    m_waiting.push_back({std::move(key), {}});
  }
  m_waiting[*it].ops.append(value);
  m_waiting[*it].bytes += bytes;
  ++m_waitingOps;
  m_waitingBytes += bytes;
}

// Moves what waits for units (replica, first ... last) to ready, unit by unit.
void NoteDoc::release(const QString &replica, qint64 first, qint64 last) {
  const auto byReplica = m_waitingByReplica.find(replica);
  if (byReplica == m_waitingByReplica.end()) return;
  std::map<qint64, qsizetype> &waitingAt = *byReplica;
  // The map is ordered by counter, so a run of many units costs one search plus the keys that
  // really wait, not a lookup per unit.
  auto at = waitingAt.lower_bound(first);
  if (at == waitingAt.end() || at->first > last) return;
  for (; at != waitingAt.end() && at->first <= last; at = waitingAt.erase(at)) {
    Waiting &w = m_waiting[size_t(at->second)];
    m_waitingIndex.remove(w.key.key());
    for (const json::Value &op : w.ops) m_ready.push_back(op);
    m_waitingOps -= w.ops.size();
    m_waitingBytes -= w.bytes;
    // The emptied slot stays in place, because erasing it would shift the slot numbers held by
    // both indexes.
    w.ops.clear();
    w.bytes = 0;
  }
  if (waitingAt.empty()) m_waitingByReplica.erase(byReplica);
  // Compact once most keys are released, keeping the order of the rest.
  if (qsizetype(m_waiting.size()) > 2 * m_waitingIndex.size() + 16) {
    // Slots move here, so both indexes are rebuilt from nothing. With 10 keys still waiting, this
    // happens from 37 slots on, as 37 is more than 2 * 10 + 16.
    std::vector<Waiting> kept;
    kept.reserve(m_waitingIndex.size());
    m_waitingIndex.clear();
    m_waitingByReplica.clear();
    for (Waiting &w : m_waiting) {
      if (w.ops.isEmpty()) continue;
      m_waitingIndex.insert(w.key.key(), qsizetype(kept.size()));
      m_waitingByReplica[w.key.replica][w.key.counter] = qsizetype(kept.size());
      kept.push_back(std::move(w));
    }
    m_waiting = std::move(kept);
  }
}

// Raises only, never lowers, so the order of calls does not matter. Slots are only appended to
// m_clock here, which keeps the remembered slot numbers valid.
void NoteDoc::raiseClock(const QString &replica, qint64 counter) {
  // m_ownClock is below zero until nextCounter has found this replica's slot; until then its own
  // name takes the paths below.
  if (m_ownClock >= 0 && replica == m_replica) {
    qint64 &own = m_clock[size_t(m_ownClock)].second;
    own = std::max(own, counter);
    return;
  }
  // A batch from a peer raises that peer's clock run after run: the slot found last, before
  // hashing the name (a sixth of merging two devices' edits went to the hash).
  if (m_lastClock >= 0 && m_clock[size_t(m_lastClock)].first == replica) {
    qint64 &last = m_clock[size_t(m_lastClock)].second;
    last = std::max(last, counter);
    return;
  }
  const auto it = m_clockIndex.constFind(replica);
  if (it == m_clockIndex.cend()) {
    m_lastClock = qsizetype(m_clock.size());
    m_clockIndex.insert(replica, m_lastClock);
    m_clock.emplace_back(replica, counter);
  } else {
    m_lastClock = *it;
    if (m_clock[*it].second < counter) m_clock[*it].second = counter;
  }
}

void NoteDoc::flushPending() {
  while (!m_ready.empty()) {
    // Taken off before it is applied, because applying it can release more operations and push
    // onto the same vector. The loop runs until a pass releases nothing new.
    const json::Value op = std::move(m_ready.back());
    m_ready.pop_back();
    applyOp(op);
  }
}

// Operations that do not parse are left out, and the others still go in as one batch.
bool NoteDoc::applyOps(std::span<const json::Value> ops) {
  DocOpList batch;
  batch.m_records.reserve(ops.size());
  for (const json::Value &op : ops) {
    if (std::optional<DocOp> parsed = parseDocOp(op)) batch.add(std::move(*parsed));
  }
  return applyOps(batch);
}

bool NoteDoc::applyOps(const DocOpList &ops) {
  m_changed = false;
  // A batch is one device's one change: taken whole or not at all.
  if (batchHeldDifferently(ops)) return false;
  applyBatch(ops);
  flushPending();
  return m_changed;
}

// The operations in order, as applyOp() would apply them one by one; an insert that goes on
// from the one before it (the next counters, each unit the right kid of the one before, as
// typing makes them) joins that one's run, which is then placed with one search: the nodes,
// the clock and what is released are the same.
void NoteDoc::applyBatch(const DocOpList &batch) {
  using Record = DocOpList::Record;
  const QStringView units(batch.m_units);
  const std::vector<Record> &ops = batch.m_records;
  for (size_t i = 0; i < ops.size();) {
    // What other means depends on the kind: the count for a delete, the place in m_registers for a
    // register, the parent's counter for an insert.
    const Record &op = ops[i++];
    if (op.kind == Record::Delete) {
      applyDelete(batch.m_names[op.replica], op.counter, op.other);
      continue;
    }
    if (op.kind == Record::Register) {
      applyRegister(batch.m_registers[size_t(op.other)]);
      continue;
    }
    if (op.textSize == 0) continue;
    const QString &replica = batch.m_names[op.replica];
    FugueTree::Node parent = FugueTree::kRoot;
    if (op.parentReplica != DocOpList::kNoReplica) {
      const QString &parentReplica = batch.m_names[op.parentReplica];
      // Looked up only now, after the records before it were placed, so an insert may hang on a
      // unit from earlier in the same batch.
      parent = body().nodeById(parentReplica, op.other);
      if (parent == FugueTree::kNone) {
        DocInsertOp waiting{replica, op.counter, DocId{parentReplica, op.other}, op.isLeft,
                            units.sliced(op.textAt, op.textSize).toString(), op.deleted};
        wait(*waiting.parent, toJson(waiting));
        continue;
      }
    }
    qsizetype end = op.textAt + op.textSize;
    while (i < ops.size()) {
      const Record &next = ops[i];
      const qint64 counter = op.counter + (end - op.textAt);
      // Say the run starts at counter 10 with "ab". The next record joins if it is a right child
      // of unit 11, starts at counter 12, has the same replica and deleted flag, and its text
      // follows directly in m_units. The last point matters because the run is passed on as one
      // slice.
      if (next.kind != Record::Insert || next.replica != op.replica || next.parentReplica != op.replica ||
          next.isLeft || next.deleted != op.deleted || next.textSize == 0 || next.textAt != end ||
          next.counter != counter || next.other != counter - 1) {
        break;
      }
      end += next.textSize;
      ++i;
    }
    // Waiters released here only move to m_ready; applyOps applies them after the last record.
    integrateRun(replica, op.counter, op.deleted, op.isLeft, parent, units.sliced(op.textAt, end - op.textAt));
  }
}

json::Array NoteDoc::writeRegister(const QString &name, const json::Value &value, qint64 counterHint) {
  // The hint is only a lower bound. If the register already stands at or above it, one more than
  // the held counter is used so the new write wins: hint 3 with 7 held gives 8. Both paths stay
  // within kMaxDocInteger.
  qint64 counter = std::clamp<qint64>(counterHint, 0, kMaxDocInteger);
  if (const DocRegister *existing = reg(name); existing && existing->counter >= counter) {
    counter = std::min(existing->counter + 1, kMaxDocInteger);
  }
  json::Array op = toJson(DocRegisterOp{name, value, counter, m_replica});
  applyOp(op);
  return op;
}

// Starts at 0 for a replica without a clock entry, else one past its highest counter. It reads the
// clock, not the tree, so counters known only from a snapshot's clock are not handed out again.
qint64 NoteDoc::nextCounter() const {
  if (m_ownClock < 0) {
    const auto it = m_clockIndex.constFind(m_replica);
    if (it == m_clockIndex.cend()) return 0;
    m_ownClock = *it;
  }
  return m_clock[size_t(m_ownClock)].second + 1;
}

const DocRegister *NoteDoc::reg(QStringView name) const {
  const auto it = m_registerIndex.constFind(name.toString());
  return it == m_registerIndex.cend() ? nullptr : &m_registers[*it].second;
}

std::optional<qint64> NoteDoc::clockOf(QStringView replica) const {
  const auto it = m_clockIndex.constFind(replica.toString());
  if (it == m_clockIndex.cend()) return std::nullopt;
  return m_clock[*it].second;
}

// Applies a local edit and adds the operations for it to made, the delete before the insert. Both
// positions are clamped: in a text of 10 units, start 8 with removeCount 5 removes 2.
void NoteDoc::localReplace(qsizetype start, qsizetype removeCount, QStringView text, DocOpList &made) {
  // While the runs are unbuilt, their text already gives the length, so an edit that comes to
  // nothing need not build the tree.
  const qsizetype length = m_unbuilt ? m_unbuilt->text.size() : m_tree.visibleLength();
  start = std::clamp<qsizetype>(start, 0, length);
  removeCount = std::clamp<qsizetype>(removeCount, 0, length - start);
  if (removeCount > 0) {
    // Runs of one replica with rising counters, in document order, taken before any change:
    // each its first unit and its length.
    std::vector<DeleteRun> &deletes = m_scratchDeletes;
    std::vector<FugueTree::Node> &hidden = m_scratchNodes;
    deletes.clear();
    hidden.clear();
    FugueTree &tree = body();
    FugueTree::Node node = tree.visibleAt(start);
    for (qsizetype i = 0; i < removeCount; ++i) {
      hidden.push_back(node);
      if (!deletes.empty()) {
        DeleteRun &run = deletes.back();
        const FugueTree::Node first = run.first;
        // The unit joins the run only if it has the same replica and the very next counter. Units
        // a4, a5, b9 give two deletes, a4 with count 2 and b9 with count 1.
        if (tree.sameReplica(first, node) && tree.counterOf(first) + run.count == tree.counterOf(node)) {
          ++run.count;
          // The step is skipped after the last unit, since there may be no visible unit beyond it.
          if (i + 1 < removeCount) node = tree.nextVisible(node);
          continue;
        }
      }
      deletes.push_back({node, 1});
      if (i + 1 < removeCount) node = tree.nextVisible(node);
    }
    // The units are at hand: hide them without looking their ids up again.
    if (tree.hideNodes(hidden) != 0) m_changed = true;
    for (const DeleteRun &run : deletes) made.addDelete(tree.replicaOf(run.first), tree.counterOf(run.first), run.count);
    // Kept for keystrokes, not for the odd large cut.
    if (hidden.capacity() > 1024) hidden = {};
    if (deletes.capacity() > 64) deletes = {};
  }
  if (!text.isEmpty()) {
    FugueTree &tree = body();
    // Asked for after the removal, so the new text is placed among the units that remain visible.
    const FugueTree::InsertPosition at = tree.insertPositionAt(start);
    // Must be read before integrateRun, which raises this replica's clock past the new text.
    const qint64 counter = nextCounter();
    const bool parentIsRoot = at.parent == FugueTree::kRoot;
    // Counters run up to kMaxDocInteger inclusive, and the last unit of the text has to fit as
    // well.
    const bool fits = counter + text.size() - 1 <= kMaxDocInteger;
    if (fits) {
      integrateRun(m_replica, counter, false, at.isLeft, at.parent, text);
      // The next keystroke asks for the unit just typed.
      tree.hintVisible(start + text.size() - 1, tree.nodeById(m_replica, counter + text.size() - 1));
    }
    // A null replica stands for the root as parent.
    made.addInsert(m_replica, counter, parentIsRoot ? nullptr : &tree.replicaOf(at.parent),
                   parentIsRoot ? 0 : tree.counterOf(at.parent), at.isLeft, text);
    if (!fits) applyOp(made.toJson(made.at(made.size() - 1)));  // refused as any peer would refuse it
  }
}

json::Object NoteDoc::registersJson() const {
  json::Object regs;
  // The order value, counter, replica is the one readRegisters expects.
  for (const auto &[name, r] : m_registers) regs.insert(name, json::Array{r.value, r.counter, r.replica});
  return regs;
}

json::Object NoteDoc::clockJson() const {
  json::Object clock;
  for (const auto &[replica, counter] : m_clock) clock.insert(replica, counter);
  return clock;
}

json::Array NoteDoc::pendingJson() const {
  json::Array pending;
  for (const Waiting &w : m_waiting) pending.append(w.ops);
  return pending;
}

// Each run becomes a tuple of seven: replica, counter, parent replica, parent counter, side, text
// and deleted flag, with nulls for a parent at the root. The readers skip shorter tuples, so the
// count and order must stay as they are.
json::Object NoteDoc::toSnapshot() const {
  json::Array nodes;
  for (const FugueTree::Run &run : body().runs()) {
    json::Array tuple{run.replica, run.counter};
    tuple.append(run.parent ? json::Value(run.parent->replica) : json::Value());
    tuple.append(run.parent ? json::Value(run.parent->counter) : json::Value());
    tuple.append(run.isLeft ? u"L" : u"R");
    tuple.append(run.text);
    tuple.append(run.deleted ? 1 : 0);
    nodes.append(json::Value(std::move(tuple)));
  }
  json::Object snapshot{{QStringLiteral("v"), 1}, {QStringLiteral("nodes"), std::move(nodes)},
                        {QStringLiteral("regs"), registersJson()}, {QStringLiteral("clock"), clockJson()}};
  // The key is left out when nothing waits, and readPending takes a missing key as none.
  if (m_waitingOps > 0) snapshot.insert(QStringLiteral("pending"), pendingJson());
  return snapshot;
}

// Merges a snapshot into whatever the document already holds. An unsupported version throws before
// anything is changed, and a run whose id is held with other content refuses the snapshot before
// its clock, nodes or registers are read. The result tells whether anything changed.
bool NoteDoc::fromSnapshot(const json::Object &snapshot) {
  m_changed = false;
  const json::Value *v = snapshot.find(u"v");
  const json::Value version = v ? *v : json::Value();
  // The version may arrive as an integer or as a finite double, of which the whole part is
  // compared.
  const bool one = (version.isInt() && version.toInt() == 1) ||
                   (version.isDouble() && std::isfinite(version.toDouble()) && std::trunc(version.toDouble()) == 1);
  if (!one) {
    throw NoteDocError(NoteDocErrorKind::UnsupportedSnapshot,
                       QStringLiteral("unsupported NoteDoc snapshot: ") + versionText(v));
  }
  const json::Value *nodes = snapshot.find(u"nodes");
  if (nodes && nodes->isArray() && snapshotHeldDifferently(nodes->toArray())) return false;
  // The clock first: raising is order-free, and so its keys keep the snapshot's order.
  readClock(snapshot.find(u"clock"));
  // Node tuples come in document order, so a left child waits for its parent further on;
  // those waits are bounded by the snapshot itself, not by the limits.
  if (nodes && nodes->isArray() && !assignNodes(nodes->toArray())) {
    m_readingNodes = true;
    // Puts the limits back when the block ends, even if an operation throws.
    const std::unique_ptr<bool, void (*)(bool *)> done(&m_readingNodes, [](bool *flag) { *flag = false; });
    for (const json::Value &tuple : nodes->toArray()) {
      if (!tuple.isArray() || tuple.toArray().size() < 7) continue;
      // A node tuple is an insert operation without its leading "i", so adding that lets it go
      // through applyOp like any other.
      json::Array op{json::Value(u"i")};
      op.append(tuple.toArray());
      applyOp(op);
    }
  }
  // Registers and pending operations come after the nodes, so a pending one whose unit was in the
  // snapshot applies at once instead of waiting.
  readRegisters(snapshot.find(u"regs"));
  readPending(snapshot.find(u"pending"));
  flushPending();
  return m_changed;
}

void NoteDoc::readClock(const json::Value *clock) {
  if (!clock || !clock->isObject()) return;
  for (const auto &[replica, counter] : clock->toObject()) {
    // Entries that are not valid document integers are skipped. A clock already higher here stays.
    if (const auto c = readDocInteger(counter)) raiseClock(replica, *c);
  }
}

void NoteDoc::readRegisters(const json::Value *regs) {
  if (!regs || !regs->isObject()) return;
  for (const auto &[name, entry] : regs->toObject()) {
    if (!entry.isArray() || entry.toArray().size() < 3) continue;
    const json::Array &e = entry.toArray();
    // Goes through applyOp so that the usual winner rule decides between the snapshot's write and
    // the one held.
    applyOp(json::Array{json::Value(u"r"), name, e[0], e[1], e[2]});
  }
}

// What still misses its unit waits again, now under the normal limits.
void NoteDoc::readPending(const json::Value *pending) {
  if (!pending || !pending->isArray()) return;
  for (const json::Value &op : pending->toArray()) applyOp(op);
}

// An empty document takes a well-formed snapshot's runs in one pass; anything else goes
// through the inserts one by one.
bool NoteDoc::assignNodes(const json::Array &tuples) {
  // The one-pass build releases no waiters, so it may run only while nothing waits.
  if (body().nodeCount() != 0 || m_waitingOps != 0) return false;
  std::vector<DocInsertOp> runs;
  runs.reserve(size_t(tuples.size()));
  for (const json::Value &tuple : tuples) {
    if (!tuple.isArray() || tuple.toArray().size() < 7) continue;
    if (std::optional<DocInsertOp> run = parseDocRunTuple(tuple)) runs.push_back(std::move(*run));
  }
  const std::optional<int> visible = body().assignRuns(runs);
  // False sends the caller to the slower path, where the same tuples are applied one by one.
  if (!visible) return false;
  if (*visible != 0) m_changed = true;
  for (const DocInsertOp &run : runs) {
    // The build bypasses integrateRun, so the clock has to be raised here, to the last unit of
    // each run.
    if (!run.text.isEmpty()) raiseClock(run.replica, run.counter + run.text.size() - 1);
  }
  return true;
}

// Writes the whole document as batches of operations that another copy can apply: the text first,
// then registers, then what still waits here.
QList<json::Array> NoteDoc::mergeRemote() const {
  json::Array ops;
  for (const FugueTree::Run &run : body().runs()) {
    for (qsizetype offset = 0; offset < run.text.size(); offset += kPieceUnits) {
      DocInsertOp op;
      op.replica = run.replica;
      op.counter = run.counter + offset;
      if (offset == 0) {
        op.parent = run.parent;
        op.isLeft = run.isLeft;
      } else {
        // Later pieces hang on the last unit of the piece before. A run from counter 100 continues
        // at 100 + kPieceUnits, with the unit one below that as parent, which keeps the chain of
        // ids of the uncut run.
        op.parent = DocId{run.replica, run.counter + offset - 1};
      }
      op.text = run.text.sliced(offset, std::min(kPieceUnits, run.text.size() - offset));
      op.deleted = run.deleted;
      json::Array a = toJson(op);
      if (!op.deleted) a.append(0);
      ops.append(json::Value(std::move(a)));
    }
  }
  for (const auto &[name, r] : m_registers) {
    ops.append(json::Value(toJson(DocRegisterOp{name, r.value, r.counter, r.replica})));
  }
  for (const Waiting &w : m_waiting) {
    for (const json::Value &op : w.ops) {
      if (op.isArray()) ops.append(op);
    }
  }
  QList<json::Array> batches;
  qsizetype weight = 0;
  for (json::Value &op : ops) {
    // One is added for the comma, and each batch starts at 2 for its brackets. Two operations of
    // 40 and 50 bytes weigh 2 + 41 + 51 = 94 against 93 real bytes, so the estimate does not fall
    // short.
    const qsizetype w = encodedBytes(op) + 1;
    // An operation larger than kBatchBytes still goes out, alone in a batch of its own.
    if (batches.isEmpty() || (batches.last().size() > 0 && weight + w > kBatchBytes)) {
      batches.append(json::Array{});
      weight = 2;
    }
    batches.last().append(std::move(op));
    weight += w;
  }
  return batches;
}

// Throws std::logic_error at the first rule that fails. Call it between operations: in the middle
// of a batch m_ready may rightly hold released work.
void NoteDoc::checkInvariants() const {
  body().checkInvariants();
  qsizetype ops = 0;
  // Emptied slots add 0 here, so the sum holds before and after compaction.
  for (const Waiting &w : m_waiting) ops += w.ops.size();
  if (ops != m_waitingOps) throw std::logic_error("NoteDoc invariant: waiting count");
  qsizetype keys = 0;
  for (const std::map<qint64, qsizetype> &waitingAt : m_waitingByReplica) keys += qsizetype(waitingAt.size());
  // Each waiting key must stand in both indexes, so their sizes have to agree.
  if (keys != m_waitingIndex.size()) throw std::logic_error("NoteDoc invariant: waiting keys");
  if (!m_ready.empty()) throw std::logic_error("NoteDoc invariant: ready not flushed");
  for (const auto &[replica, counter] : m_clock) {
    (void)replica;
    if (counter < 0 || counter > kMaxDocInteger) throw std::logic_error("NoteDoc invariant: clock range");
  }
}

QString NoteDoc::debugDump() const {
  QString out = QStringLiteral("replica %1, %2 waiting\n").arg(m_replica).arg(m_waitingOps);
  for (const auto &[name, r] : m_registers) {
    out += QStringLiteral("reg %1 = %2 @%3 %4\n").arg(name, json::encode(r.value)).arg(r.counter).arg(r.replica);
  }
  return out + body().debugDump();
}

}  // namespace tuvo
