// Seeded random runs: three replicas edit one note concurrently, their operations arrive in
// random order, duplicated, and often before what they depend on. Every replica must end
// with the same document, and so must a fourth rebuilt from batches and a snapshot copy.
// ctest runs one seed; the soak target (TUVO_DOC_SOAK) runs many. A failing seed becomes a
// case of its own below.
#include "model/note_doc.h"

#include "core/json/json.h"
#include "testing/test_environment.h"

#include <gtest/gtest.h>

#include <random>

namespace tuvo {
namespace {

using json::Value;

// m_log holds each operation made by any replica, in the order made, and its index there is the
// operation's identity. m_delivered[r][i] tells whether replica r has operation i; the two must
// stay in step, or deliver() would skip an operation for good.
class Run {
public:
  explicit Run(std::uint64_t seed) : m_rng(seed) {
    // Each replica gets another chunk size, so the final comparison also fails if the document
    // depends on it.
    const int chunkSizes[] = {1, 3, 256};
    for (int i = 0; i < 3; ++i) {
      NoteDoc::Limits limits;
      limits.chunkSize = chunkSizes[i];
      m_docs.emplace_back(QStringLiteral("dev-%1").arg(QChar(char16_t(u'a' + i))), limits);
      m_delivered.emplace_back();
    }
  }

  void play(int steps) {
    for (int step = 0; step < steps; ++step) {
      const auto r = size_t(below(3));
      // Of ten equal draws five insert, three erase, one writes a register and one delivers 0 to
      // 29 operations, so the replicas drift far apart between deliveries.
      switch (below(10)) {
        case 0: case 1: case 2: case 3: case 4: insert(r); break;
        case 5: case 6: case 7: erase(r); break;
        case 8: record(r, m_docs[r].writeRegister(registerName(), int(below(1000)), below(40))); break;
        default: deliver(r, below(30)); break;
      }
    }
    // The final drain makes no new operations, so it ends. The count must be at least 1: a 0 would
    // return 0 and end the loop with operations still unseen.
    for (size_t r = 0; r < m_docs.size(); ++r) {
      while (deliver(r, 1 + below(200)) > 0) {
      }
    }
  }

  // Applies up to `count` operations the replica has not seen, in random order, some twice.
  qsizetype deliver(size_t r, qsizetype count) {
    std::vector<size_t> unseen;
    for (size_t i = 0; i < m_log.size(); ++i) {
      // The row grows only when something is marked, so it may be shorter than the log; an index
      // past its end counts as unseen.
      if (i >= m_delivered[r].size() || !m_delivered[r][i]) unseen.push_back(i);
    }
    std::shuffle(unseen.begin(), unseen.end(), m_rng);
    unseen.resize(std::min<size_t>(unseen.size(), size_t(count)));
    QList<Value> batch;
    for (size_t i : unseen) {
      batch.append(m_log[i]);
      // About one in eight is repeated, right after itself in the same batch. Later batches do not
      // bring it again, as it is marked by then.
      if (below(8) == 0) batch.append(m_log[i]);
      markDelivered(r, i);
    }
    m_docs[r].applyOps(batch);
    // Checked after each batch, so a broken structure shows up near the operations that broke it.
    m_docs[r].checkInvariants();
    return qsizetype(unseen.size());
  }

  std::vector<NoteDoc> m_docs;

private:
  // n must be above 0, or the modulo divides by zero. All choices draw from this one generator, so
  // an added or dropped draw changes what an existing seed plays.
  qint64 below(qint64 n) { return qint64(m_rng() % std::uint64_t(n)); }

  QString registerName() {
    // With only four names, the replicas often write the same register concurrently.
    const char16_t *names[] = {u"fmt", u"created", u"e:1", u"e:2"};
    return QString::fromUtf16(names[below(4)]);
  }

  QString randomText() {
    QString text;
    // About one text in 300 is kPieceUnits long or longer, the others 1 to 8 units. An emoji adds
    // two units at once, so a text of 7 with n = 8 can end at 9.
    const qint64 n = below(300) == 0 ? NoteDoc::kPieceUnits + below(60) : 1 + below(8);
    while (text.size() < n) {
      switch (below(12)) {
        case 0: text += u"😀"; break;
        case 1: text += u'\n'; break;
        case 2: text += u'é'; break;
        default: text += QChar(char16_t(u'a' + below(26))); break;
      }
    }
    return text;
  }

  void insert(size_t r) {
    NoteDoc &doc = m_docs[r];
    // The + 1 allows an insert at the very end, and at 0 in an empty text. The position counts
    // UTF-16 units, so it can fall between the halves of an emoji.
    const qsizetype at = below(doc.text().size() + 1);
    const QString text = randomText();
    DocOpList sent;
    doc.localReplace(at, 0, text, sent);
    for (const Value &op : sent.toJson()) record(r, op.toArray());
  }

  void erase(size_t r) {
    NoteDoc &doc = m_docs[r];
    if (doc.text().isEmpty()) return;
    const qsizetype at = below(doc.text().size());
    DocOpList sent;
    // The length may reach past the end: at 9 in a text of 10 units, up to 12 are asked for where
    // 1 is left.
    doc.localReplace(at, 1 + below(12), {}, sent);
    for (const Value &op : sent.toJson()) record(r, op.toArray());
  }

  void record(size_t r, const json::Array &op) {
    m_log.push_back(op);
    // The author's document already holds the edit, so it is marked at once and never delivered
    // back.
    markDelivered(r, m_log.size() - 1);
  }

  void markDelivered(size_t r, size_t i) {
    // Skipped indices become unseen: marking 5 in a row of 2 adds 2 to 4 as false.
    if (m_delivered[r].size() <= i) m_delivered[r].resize(i + 1, false);
    m_delivered[r][i] = true;
  }

  std::mt19937_64 m_rng;
  std::vector<Value> m_log;
  std::vector<std::vector<bool>> m_delivered;
};

// Register and clock objects keep the order of first arrival, which differs between
// replicas; their entries must be equal.
void expectSameDocument(NoteDoc &a, NoteDoc &b, std::uint64_t seed) {
  const json::Object sa = a.toSnapshot();
  const json::Object sb = b.toSnapshot();
  // A differing text leaves only this function, skipping the comparisons below; the caller goes
  // on.
  ASSERT_EQ(a.text(), b.text()) << "seed " << seed;
  // Compared as encoded text, so the runs must also be split alike and stand in the same order.
  EXPECT_EQ(json::encode(sa.value(u"nodes")), json::encode(sb.value(u"nodes"))) << "seed " << seed;
  EXPECT_TRUE(sameJsonObject(sa.value(u"regs").toObject(), sb.value(u"regs").toObject())) << "seed " << seed;
  EXPECT_TRUE(sameJsonObject(sa.value(u"clock").toObject(), sb.value(u"clock").toObject())) << "seed " << seed;
  EXPECT_FALSE(sa.contains(u"pending")) << "seed " << seed;
}

void runSeed(std::uint64_t seed, int steps) {
  Run run(seed);
  run.play(steps);
  NoteDoc &first = run.m_docs[0];
  for (size_t r = 1; r < run.m_docs.size(); ++r) expectSameDocument(first, run.m_docs[r], seed);

  NoteDoc rebuilt(QStringLiteral("dev-z"));
  for (const json::Array &batch : first.mergeRemote()) {
    // Through text and back, so the batches must also survive encoding.
    rebuilt.applyOps(json::parse(json::encode(batch)).toArray());
  }
  rebuilt.checkInvariants();
  expectSameDocument(first, rebuilt, seed);

  const QString snapshot = json::encode(first.toSnapshot());
  NoteDoc copy = NoteDoc::create(json::parse(snapshot).toObject(), QStringLiteral("dev-y"));
  // Stricter than expectSameDocument(): the order of register and clock entries must survive too.
  EXPECT_EQ(json::encode(copy.toSnapshot()), snapshot) << "seed " << seed;
}

#ifndef TUVO_DOC_SOAK

TEST(NoteDocConvergenceTest, ThreeReplicasConvergeUnderRandomDelivery) { runSeed(20240611, 2000); }

#else

TEST(NoteDocConvergenceTest, Soak) {
  // An unset, unreadable or negative count falls back to 200.
  const int runs = qEnvironmentVariableIntValue("TUVO_DOC_SOAK_RUNS") > 0
                       ? qEnvironmentVariableIntValue("TUVO_DOC_SOAK_RUNS")
                       : 200;
  const auto firstSeed = std::uint64_t(qEnvironmentVariableIntValue("TUVO_DOC_SOAK_SEED"));
  // Stops after the first failing seed, so the last one reported is the one to keep.
  for (int i = 0; i < runs && !HasFailure(); ++i) runSeed(firstSeed + std::uint64_t(i), 3000);
}

#endif

}  // namespace
}  // namespace tuvo
