// A public concurrent editing trace (two people typing into one document at once): replayed
// with one replica per agent, each transaction's operations become one update; fresh
// replicas then take those updates in other orders, and every replica must end with the
// trace's end text and the same tree.
#include "model/note_doc.h"

#include "core/json/json.h"
#include "testing/traces/editing_trace.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>

#include <algorithm>
#include <optional>
#include <random>

namespace tuvo {
namespace {

using tracetest::ConcurrentReplay;
using tracetest::EditingTrace;

QString concurrentTracePath() {
  return QDir(QStringLiteral(TUVO_TRACES_DIR)).filePath(QStringLiteral("friendsforever.concurrent.json.gz"));
}

// Indices into the list of updates, in delivery order; a duplicated update appears twice.
struct TraceDelivery {
  const char *name;
  std::vector<size_t> (*order)(size_t count, std::mt19937_64 &rng);
  bool opByOp;  // the updates' operations, not the updates, are what is shuffled
};

std::vector<size_t> inTraceOrder(size_t count, std::mt19937_64 &) {
  std::vector<size_t> order(count);
  for (size_t i = 0; i < count; ++i) order[i] = i;
  return order;
}

std::vector<size_t> reversedOrder(size_t count, std::mt19937_64 &rng) {
  std::vector<size_t> order = inTraceOrder(count, rng);
  std::reverse(order.begin(), order.end());
  return order;
}

std::vector<size_t> shuffledOrder(size_t count, std::mt19937_64 &rng) {
  std::vector<size_t> order = inTraceOrder(count, rng);
  std::shuffle(order.begin(), order.end(), rng);
  return order;
}

// Every update once or twice, and a third of them once more after everything else.
std::vector<size_t> shuffledWithDuplicates(size_t count, std::mt19937_64 &rng) {
  std::vector<size_t> order = shuffledOrder(count, rng);
  for (size_t i = 0; i < count; ++i) {
    if (rng() % 2 == 0) order.push_back(i);
  }
  std::shuffle(order.begin(), order.end(), rng);
  for (size_t i = 0; i < count; ++i) {
    if (rng() % 3 == 0) order.push_back(i);
  }
  return order;
}

class NoteDocTraceTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    s_trace = new EditingTrace(tracetest::readEditingTrace(concurrentTracePath()));
    s_replay = new ConcurrentReplay(*s_trace);
    tracetest::ReplayCost cost;
    s_causalOk = s_replay->run(cost);
  }
  static void TearDownTestSuite() {
    delete s_replay;
    delete s_trace;
  }

  static EditingTrace *s_trace;
  static ConcurrentReplay *s_replay;
  static bool s_causalOk;
};

EditingTrace *NoteDocTraceTest::s_trace = nullptr;
ConcurrentReplay *NoteDocTraceTest::s_replay = nullptr;
bool NoteDocTraceTest::s_causalOk = false;

TEST_F(NoteDocTraceTest, AgentsConvergeWhenEachSeesExactlyItsAncestors) {
  ASSERT_GT(s_trace->agents, 1);
  ASSERT_GT(s_trace->txns.size(), 1000u);
  EXPECT_TRUE(s_causalOk);
  for (NoteDoc &replica : s_replay->replicas()) {
    EXPECT_EQ(replica.text(), s_trace->endContent);
    EXPECT_EQ(replica.waitingCount(), 0);
  }
}

TEST_F(NoteDocTraceTest, FreshReplicasConvergeInEveryDeliveryOrder) {
  const TraceDelivery deliveries[] = {
      {"trace order", inTraceOrder, false},
      {"reversed", reversedOrder, false},
      {"shuffled", shuffledOrder, false},
      {"shuffled with duplicates", shuffledWithDuplicates, false},
      {"operations shuffled with duplicates", shuffledWithDuplicates, true},
  };
  std::vector<json::Array> updates;
  for (const QByteArrayView bytes : s_replay->updates()) {
    if (!bytes.isEmpty()) updates.push_back(json::parseUtf8(bytes).toArray());
  }
  std::vector<json::Value> ops;
  for (const json::Array &update : updates) ops.insert(ops.end(), update.begin(), update.end());
  const QString nodes = json::encode(s_replay->replicas().front().toSnapshot().value(u"nodes"));

  for (const TraceDelivery &delivery : deliveries) {
    SCOPED_TRACE(delivery.name);
    std::mt19937_64 rng(46);
    NoteDoc replica(QStringLiteral("fresh"));
    if (delivery.opByOp) {
      // Small batches, so that a batch often holds an operation and what it waits for.
      const std::vector<size_t> order = delivery.order(ops.size(), rng);
      for (size_t at = 0; at < order.size(); at += 7) {
        json::Array batch;
        for (size_t k = at; k < std::min(order.size(), at + 7); ++k) batch.append(ops[order[k]]);
        replica.applyOps(batch);
      }
    } else {
      for (const size_t i : delivery.order(updates.size(), rng)) replica.applyOps(updates[i]);
    }
    EXPECT_EQ(replica.text(), s_trace->endContent);
    EXPECT_EQ(replica.waitingCount(), 0);
    EXPECT_EQ(json::encode(replica.toSnapshot().value(u"nodes")), nodes);
    replica.checkInvariants();
  }
}

// Updates as a second device gets them: in any order, some twice, some it had already, each
// read from its bytes; every second seed takes the operations one by one instead, shuffled
// across updates. Each order covers a stretch of the trace: the replica starts from what the
// updates before the stretch made (a fresh one for a stretch from the start, else one loaded
// from that point's snapshot) and must end as the trace in order ends the stretch. The five
// orders of the whole trace are the test above.
TEST_F(NoteDocTraceTest, ConvergesUnderAHundredRandomDeliveryOrders) {
  const std::vector<QByteArrayView> updates = s_replay->updates();
  // Points every `step` updates, the replica the updates in order make there.
  constexpr size_t kPoints = 32;
  const size_t step = (updates.size() + kPoints - 1) / kPoints;
  struct Point {
    QByteArray snapshot;
    QString text;
    QString nodes;
    json::Object clock;
  };
  std::vector<Point> points;
  NoteDoc inOrder(QStringLiteral("fresh"));
  for (size_t i = 0;; ++i) {
    if (i % step == 0 || i == updates.size()) {
      Point p{inOrder.toSnapshotUtf8(), inOrder.text(), {}, {}};
      const json::Object snapshot = json::parseUtf8(p.snapshot).toObject();
      p.nodes = json::encode(snapshot.value(u"nodes"));
      p.clock = snapshot.value(u"clock").toObject();
      points.push_back(std::move(p));
    }
    if (i == updates.size()) break;
    if (!updates[i].isEmpty()) {
      ASSERT_TRUE(inOrder.applyOpsUtf8(updates[i]).has_value());
    }
  }
  ASSERT_EQ(points.back().text, s_trace->endContent);

  for (std::uint64_t seed = 1; seed <= 100; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937_64 rng(seed);
    // One to four steps long; every tenth seed from the start.
    const size_t steps = 1 + rng() % 4;
    const size_t from = seed % 10 == 1 ? 0 : rng() % (points.size() - steps);
    const size_t to = from + steps;
    const size_t first = from * step;
    const size_t end = std::min(updates.size(), to * step);
    std::vector<QByteArrayView> stretch;
    for (size_t i = first; i < end; ++i) {
      if (!updates[i].isEmpty()) stretch.push_back(updates[i]);
    }
    // A few the replica already has.
    for (size_t k = 0; k < 20 && first > 0; ++k) {
      if (const QByteArrayView old = updates[rng() % first]; !old.isEmpty()) stretch.push_back(old);
    }
    NoteDoc replica = from == 0 ? NoteDoc(QStringLiteral("fresh"))
                                : NoteDoc::createFromUtf8(points[from].snapshot, QStringLiteral("fresh"));
    if (seed % 2 == 0) {
      std::vector<json::Value> ops;
      for (const QByteArrayView bytes : stretch) {
        const json::Array update = json::parseUtf8(bytes).toArray();
        ops.insert(ops.end(), update.begin(), update.end());
      }
      const std::vector<size_t> order = shuffledWithDuplicates(ops.size(), rng);
      for (size_t at = 0; at < order.size(); at += 64) {
        json::Array batch;
        for (size_t k = at; k < std::min(order.size(), at + 64); ++k) batch.append(ops[order[k]]);
        replica.applyOps(batch);
      }
    } else {
      for (const size_t i : shuffledWithDuplicates(stretch.size(), rng)) {
        ASSERT_TRUE(replica.applyOpsUtf8(stretch[i]).has_value());
      }
    }
    ASSERT_EQ(replica.waitingCount(), 0);
    // The same text and tree, and so byte for byte the same snapshot (the clock's keys
    // follow the order in which replicas arrived, so that part is compared as a map).
    const Point &expected = points[to];
    ASSERT_EQ(replica.text(), expected.text);
    const json::Object got = json::parseUtf8(replica.toSnapshotUtf8()).toObject();
    ASSERT_EQ(json::encode(got.value(u"nodes")), expected.nodes);
    ASSERT_EQ(got.value(u"clock").toObject().size(), expected.clock.size());
    for (const auto &[agent, counter] : expected.clock) {
      ASSERT_EQ(json::encode(got.value(u"clock").toObject().value(agent)), json::encode(counter));
    }
  }
}

// The bytes every trace makes, pinned: the local edits' operations (for a concurrent trace
// its updates), the snapshot, the snapshot of a fresh document that took those operations,
// the operations of an edit after loading the snapshot and the snapshot then, and the batches
// of mergeRemote. A faster path that changes any of them changes what peers and stored notes
// see. The digests are the first 16 hex digits of SHA-256.
TEST(NoteDocTraceBytesTest, EveryTraceKeepsItsBytes) {
  struct Pinned {
    const char *trace;
    const char *wire, *snapshot, *remote, *edit, *edited, *merge;
  };
  const Pinned pinned[] = {
      {"automerge-paper", "5548c3ea9c23a941", "a5e92ca71d4a4e2f", "a5e92ca71d4a4e2f", "37c413fe8dc57f82",
       "c028663f5829862b", "f3f66b262fd051f3"},
      {"friendsforever", "fbaab92f291c2be0", "2f185ca8f1cd21ab", "2f185ca8f1cd21ab", "3f2e22ba722857e9",
       "51ef6189b9c40dbb", "067f570412d1e539"},
      {"sveltecomponent", "5ebe5c10e0f916a1", "1be32562c40811c2", "1be32562c40811c2", "8cbc256023550160",
       "3cae83cbfe6b28ac", "76b83faa632d2611"},
  };
  const auto digest = [](const QByteArray &bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(16);
  };
  const QDir dir(QStringLiteral(TUVO_TRACES_DIR));
  for (const Pinned &p : pinned) {
    SCOPED_TRACE(p.trace);
    const QStringList files = dir.entryList({QString::fromLatin1(p.trace) + QStringLiteral(".*json.gz")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const EditingTrace trace = tracetest::readEditingTrace(dir.filePath(files.front()));
    QByteArray wire;
    std::optional<ConcurrentReplay> replay;
    NoteDoc local(QStringLiteral("local"));
    NoteDoc *doc = &local;
    if (trace.concurrent) {
      replay.emplace(trace);
      tracetest::ReplayCost cost;
      ASSERT_TRUE(replay->run(cost));
      for (const QByteArrayView update : replay->updates()) wire += update.toByteArray() + '\n';
      doc = &replay->replicas().front();
    } else {
      DocOpList ops;
      for (const tracetest::TraceTxn &txn : trace.txns) {
        for (const tracetest::TracePatch &patch : txn.patches) local.localReplace(patch.at, patch.removed, patch.text, ops);
      }
      wire = ops.toUtf8();
      // The values the list gives encode to the text it writes.
      EXPECT_EQ(json::encodeUtf8(json::Value(ops.toJson())), wire);
    }
    const QByteArray snapshot = doc->toSnapshotUtf8();
    NoteDoc remote(QStringLiteral("remote"));
    if (replay) {
      for (const QByteArrayView update : replay->updates()) {
        if (!update.isEmpty()) {
          ASSERT_TRUE(remote.applyOpsUtf8(update).has_value());
        }
      }
    } else {
      ASSERT_TRUE(remote.applyOpsUtf8(wire).has_value());
    }
    NoteDoc loaded = NoteDoc::createFromUtf8(snapshot, QStringLiteral("reader"));
    const qsizetype middle = loaded.text().size() / 2;
    DocOpList edited;
    loaded.localReplace(middle, 3, u"xy", edited);
    const QByteArray edit = edited.toUtf8();
    QByteArray merged;
    for (const json::Array &batch : doc->mergeRemote()) merged += json::encodeUtf8(json::Value(batch)) + '\n';
    EXPECT_EQ(digest(wire), p.wire);
    EXPECT_EQ(digest(snapshot), p.snapshot);
    EXPECT_EQ(digest(remote.toSnapshotUtf8()), p.remote);
    EXPECT_EQ(digest(edit), p.edit);
    EXPECT_EQ(digest(loaded.toSnapshotUtf8()), p.edited);
    EXPECT_EQ(digest(merged), p.merge);
  }
}

}  // namespace
}  // namespace tuvo
