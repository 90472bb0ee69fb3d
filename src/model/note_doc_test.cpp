/*
 * Checks a replicated text document by editing it locally, feeding it operations written as JSON,
 * and comparing its text and encoded snapshots. An insert is ["i", replica, counter, parent
 * replica, parent counter, side, text]. Its text takes consecutive counters, one per UTF-16 unit,
 * so "ab" at a:0 owns a:0 and a:1. Deletes name a replica, a first counter and a count, while
 * registers carry a name, value, stamp and writer. Local edits append operations to a list that
 * another document can apply, and snapshots and merge batches carry whole documents between
 * replicas. Encoded snapshots serve as the equality check because they cover nodes, registers,
 * clock and waiting operations together.
 */
#include "model/note_doc.h"

#include "core/json/json.h"
#include "testing/test_environment.h"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

using json::Array;
using json::Value;

// Returns whatever JSON value the text holds, so it serves for a list of operations, a single
// operation or a bare snapshot tuple.
Value ops(const char *text) { return json::parse(QString::fromUtf8(text)); }

// Passes on the result of applyOps, which the tests read as "the document changed". Operations
// that are merely put aside to wait give false.
bool apply(NoteDoc &doc, const char *text) {
  const Value list = ops(text);
  return doc.applyOps(list.toArray());
}

// The copies are opened under other replica names and still encode to the same text, so the local
// replica's name must not leak into a snapshot.
TEST(NoteDocTest, SnapshotRoundTripIsByteIdentical) {
  NoteDoc doc(QStringLiteral("dev-a"));
  DocOpList sent;
  doc.localReplace(0, 0, u"hello world 😀", sent);
  // Replacing the space at unit 5 leaves a tombstone and adds a separate insert, so the snapshot
  // has to carry deleted units as well as visible ones.
  doc.localReplace(5, 1, u",", sent);
  doc.localReplace(0, 0, u">", sent);
  doc.writeRegister(QStringLiteral("created"), 1700000000000, 5);
  doc.writeRegister(QStringLiteral("fmt"), Array{Array{u"dev-a", 0, u"dev-a", 2, u"bold"}}, 5);
  doc.applyOp(ops(R"(["i","dev-z",0,"dev-y",3,"R","later"])"));  // waits for dev-y:3
  const QString first = json::encode(doc.toSnapshot());

  NoteDoc copy = NoteDoc::create(doc.toSnapshot(), QStringLiteral("dev-b"));
  EXPECT_EQ(json::encode(copy.toSnapshot()), first);
  EXPECT_EQ(copy.text(), doc.text());
  EXPECT_EQ(copy.waitingCount(), 1);
  // Merging a state the document already holds must report no change, and must not queue the
  // waiting insert a second time.
  EXPECT_FALSE(copy.fromSnapshot(doc.toSnapshot()));
  EXPECT_EQ(json::encode(copy.toSnapshot()), first);
  copy.checkInvariants();

  // Text parsed back from the written form reads the same again.
  NoteDoc reread = NoteDoc::create(json::parse(first).toObject(), QStringLiteral("dev-c"));
  EXPECT_EQ(json::encode(reread.toSnapshot()), first);
}

// The clock holds the highest counter seen, not the next free one: "ab" uses a:0 and a:1, hence
// "a":1. The delete of the unknown unit b:4 waits without adding a clock entry for b.
TEST(NoteDocTest, SnapshotKeysAndPendingOnlyWhenWaiting) {
  NoteDoc doc(QStringLiteral("a"));
  DocOpList sent;
  doc.localReplace(0, 0, u"ab", sent);
  EXPECT_EQ(json::encode(doc.toSnapshot()),
            uR"({"v":1,"nodes":[["a",0,null,null,"R","ab",0]],"regs":{},"clock":{"a":1}})");
  doc.applyOp(ops(R"(["d","b",4,1])"));
  EXPECT_EQ(json::encode(doc.toSnapshot()),
            uR"({"v":1,"nodes":[["a",0,null,null,"R","ab",0]],"regs":{},"clock":{"a":1},"pending":[["d","b",4,1]]})");
}

TEST(NoteDocTest, UnsupportedSnapshotVersions) {
  const struct {
    const char *snapshot;
    const char16_t *message;
  } cases[] = {
      {R"({"v":2})", u"unsupported NoteDoc snapshot: 2"},
      {R"({})", u"unsupported NoteDoc snapshot: null"},
      {R"({"v":"1"})", u"unsupported NoteDoc snapshot: 1"},
  };
  // The version is tested by type as well as value: the text "1" is refused although its message
  // reads like the number, while 1.0 passes below. A refusal must come before anything is altered,
  // which is why each document starts with text to lose.
  for (const auto &c : cases) {
    NoteDoc doc(QStringLiteral("a"));
    DocOpList sent;
    doc.localReplace(0, 0, u"keep", sent);
    try {
      doc.fromSnapshot(json::parse(QString::fromUtf8(c.snapshot)).toObject());
      ADD_FAILURE() << c.snapshot;
    } catch (const NoteDocError &e) {
      EXPECT_EQ(e.message(), QString::fromUtf16(c.message));
      EXPECT_EQ(e.kind(), NoteDocErrorKind::UnsupportedSnapshot);
    }
    EXPECT_EQ(doc.text(), u"keep");
  }
  EXPECT_NO_THROW(NoteDoc::create(json::parse(uR"({"v":1.0})").toObject(), QStringLiteral("a")));
}

TEST(NoteDocTest, InsertWaitsForItsParentAndReleasesDependants) {
  NoteDoc doc(QStringLiteral("me"));
  // The second insert hangs on b:1, the last unit of the first, which itself lacks a:1. Both
  // therefore wait, and neither may show up in the text.
  EXPECT_FALSE(apply(doc, R"([["i","b",0,"a",1,"R","cd"],["i","c",0,"b",1,"R","e"]])"));
  EXPECT_EQ(doc.text(), u"");
  EXPECT_EQ(doc.waitingCount(), 2);
  const Value pending = doc.toSnapshot().value(u"pending");
  EXPECT_EQ(json::encode(pending), uR"([["i","b",0,"a",1,"R","cd"],["i","c",0,"b",1,"R","e"]])");
  // Pending operations survive a snapshot and are integrated once the parent arrives.
  NoteDoc later = NoteDoc::create(doc.toSnapshot(), QStringLiteral("me"));
  // The run "ab" supplies a:1, which releases "cd", whose b:1 in turn releases "e". One arrival
  // has to set off the whole chain, not just its direct dependants.
  EXPECT_TRUE(apply(later, R"([["i","a",0,null,null,"R","ab"]])"));
  EXPECT_EQ(later.text(), u"abcde");
  EXPECT_EQ(later.waitingCount(), 0);
  EXPECT_FALSE(later.toSnapshot().contains(u"pending"));
  later.checkInvariants();
}

// The delete covers a:0 to a:4 while a:2 is unknown. Units before the gap are hidden at once, and
// "34" stays visible until a:2 arrives, when the waiting delete finishes and takes the new unit
// with it.
TEST(NoteDocTest, DeleteWithAMissingUnitHidesWhatItCanAndWaits) {
  NoteDoc doc(QStringLiteral("me"));
  apply(doc, R"([["i","a",0,null,null,"R","01"],["i","a",3,"a",1,"R","34"]])");
  EXPECT_EQ(doc.text(), u"0134");
  EXPECT_TRUE(apply(doc, R"([["d","a",0,5]])"));
  EXPECT_EQ(doc.text(), u"34");
  EXPECT_EQ(doc.waitingCount(), 1);
  EXPECT_TRUE(apply(doc, R"([["i","a",2,"a",1,"R","2"]])"));
  EXPECT_EQ(doc.text(), u"");
  EXPECT_EQ(doc.waitingCount(), 0);
}

// The higher stamp wins whatever the order of arrival, and equal stamps are settled by the greater
// replica name.
TEST(NoteDocTest, RegistersFollowTheLastWriterRule) {
  for (const bool laterFirst : {false, true}) {
    NoteDoc doc(QStringLiteral("me"));
    const char *early = R"([["r","x","ten",10,"a"]])";
    const char *late = R"([["r","x","twelve",12,"a"]])";
    apply(doc, laterFirst ? late : early);
    apply(doc, laterFirst ? early : late);
    EXPECT_EQ(doc.reg(u"x")->value, Value(u"twelve"));
  }
  NoteDoc doc(QStringLiteral("me"));
  apply(doc, R"([["r","x",1,10,"b"]])");
  // At stamp 10, "a" loses to the stored "b", and a second write by "b" with the same stamp is
  // ignored even though its value differs. Only "c" gets past the tie.
  EXPECT_FALSE(apply(doc, R"([["r","x",2,10,"a"],["r","x",3,10,"b"]])"));
  EXPECT_TRUE(apply(doc, R"([["r","x",4,10,"c"]])"));
  EXPECT_EQ(doc.reg(u"x")->value, Value(4));
  // A local write always wins, even with a clock set back.
  const Array op = doc.writeRegister(QStringLiteral("x"), 5, 3);
  // The caller passed clock 3, but the stored stamp is 10, so the write is stamped 11. Sent out
  // with 3, it would lose on the other replicas.
  EXPECT_EQ(op[3], Value(11));
  EXPECT_EQ(doc.reg(u"x")->value, Value(5));
}

// Counters are kept per replica: "abc" uses 0 to 2, so the next is 3, and another replica's unit
// 50 must not push it forward.
TEST(NoteDocTest, NextCounterFollowsOwnInserts) {
  NoteDoc doc(QStringLiteral("me"));
  EXPECT_EQ(doc.nextCounter(), 0);
  DocOpList sent;
  doc.localReplace(0, 0, u"abc", sent);
  EXPECT_EQ(doc.nextCounter(), 3);
  apply(doc, R"([["i","other",50,null,null,"R","x"]])");
  EXPECT_EQ(doc.nextCounter(), 3);
}

TEST(NoteDocTest, EighthElementOnlyTheNumberOneMakesTombstones) {
  const struct {
    const char *op;
    const char16_t *text;
  } cases[] = {
      {R"([["i","a",0,null,null,"R","ab",0]])", u"ab"},
      {R"([["i","a",0,null,null,"R","ab","1"]])", u"ab"},
      {R"([["i","a",0,null,null,"R","ab",1]])", u""},
      {R"([["i","a",0,null,null,"R","ab",1.0]])", u""},
  };
  for (const auto &c : cases) {
    NoteDoc doc(QStringLiteral("me"));
    apply(doc, c.op);
    EXPECT_EQ(doc.text(), QString::fromUtf16(c.text)) << c.op;
    // Units that arrive deleted still become nodes, because later operations may name them as
    // parents. The count is 2 whether or not the text shows them.
    EXPECT_EQ(doc.tree().nodeCount(), 2);
  }
}

// The deletes name units near or at the real me:0, so a lenient reading, such as taking a count of
// 0 as 1, would show in the text.
TEST(NoteDocTest, MalformedOperationsChangeNothing) {
  const char *cases[] = {
      R"(["i","a",0,null,null,"R"])",                  // too few elements
      R"(["i","a",1e300,null,null,"R","x"])",          // huge counter
      R"(["i","a",9007199254740991,null,null,"R","xy"])",  // last unit past 2^53 - 1
      R"(["i","a",-1,null,null,"R","x"])",             // negative counter
      R"(["i","a",0,null,null,"X","x"])",              // bad side
      R"(["i","a",0,null,null,"L","x"])",              // left child of the root
      R"(["i","a",0,"b",null,"R","x"])",               // parent replica without counter
      R"(["i","a",0,null,3,"R","x"])",                 // parent counter without replica
      R"(["i",7,0,null,null,"R","x"])",                // replica not a text
      R"(["i","a",0,null,null,"R",5])",                // text not a text
      R"(["d","me",0,0])",                             // count below one
      R"(["d","me",0,-3])",                            // negative count
      R"(["d","me",0])",                               // too few elements
      R"(["d","me",0,1e300])",                         // huge count
      R"(["d","me",9007199254740991,2])",              // range past 2^53 - 1
      R"(["r","x",1])",                                // register too short
      R"(["r","x",1,1e20,"a"])",                       // register counter out of range
      R"(["r",1,1,1,"a"])",                            // name not a text
      R"(["q","a"])",                                  // unknown kind
      R"([])",
      R"("i")",
      R"({"i":1})",
      R"(null)",
  };
  NoteDoc doc(QStringLiteral("me"));
  DocOpList sent;
  doc.localReplace(0, 0, u"hello", sent);
  doc.writeRegister(QStringLiteral("x"), 1, 100);
  const QString before = json::encode(doc.toSnapshot());
  // One document serves all the cases, so a change let through by one makes the following ones
  // fail too. Look at the first failure reported.
  for (const char *c : cases) {
    doc.applyOp(json::parse(QString::fromUtf8(c)));
    doc.flushPending();
    // The snapshot also lists waiting operations, so malformed input that was parked instead of
    // dropped fails here as well.
    EXPECT_EQ(json::encode(doc.toSnapshot()), before) << c;
  }
  // NaN has no JSON text; a double that is not finite still must not pass.
  doc.applyOp(Value(Array{u"i", u"a", std::numeric_limits<double>::quiet_NaN(), nullptr, nullptr, u"R", u"x"}));
  doc.applyOp(Value(Array{u"d", u"me", 0, std::numeric_limits<double>::infinity()}));
  EXPECT_EQ(json::encode(doc.toSnapshot()), before);
  doc.checkInvariants();
}

// The insert's 0.9 becomes 0, giving a:0 and a:1. The delete's 1.5 and 1.2 both become 1, so it
// removes just a:1, the "b".
TEST(NoteDocTest, FractionalNumbersAreTruncated) {
  NoteDoc doc(QStringLiteral("me"));
  apply(doc, R"([["i","a",0.9,null,null,"R","ab"],["d","a",1.5,1.2]])");
  EXPECT_EQ(doc.text(), u"a");
}

TEST(NoteDocTest, WaitingOperationsAreBounded) {
  NoteDoc::Limits limits;
  limits.maxWaitingOps = 3;
  NoteDoc doc(QStringLiteral("me"), limits);
  // Each delete names a different unit of an unknown replica, so none is a duplicate and the limit
  // alone brings ten down to three.
  for (int i = 0; i < 10; ++i) doc.applyOp(Array{u"d", u"ghost", i, 1});
  EXPECT_EQ(doc.waitingCount(), 3);
  limits.maxWaitingOps = 1000;
  limits.maxWaitingBytes = 100;
  NoteDoc small(QStringLiteral("me"), limits);
  // The operation count is far below its limit here. The 200 units of text alone exceed the 100
  // bytes allowed, so the insert is not kept.
  small.applyOp(Array{u"i", u"a", 0, u"ghost", 0, u"R", QString(200, u'x')});
  EXPECT_EQ(small.waitingCount(), 0);
}

// A run of 20000 units is sent as 8149 + 8149 + 3702. The cut falls between units 8148 and 8149,
// leaving half a surrogate pair on each side, and both halves must survive the JSON text to join
// up again.
TEST(NoteDocTest, MergeRemoteCutsLongRunsIntoPieces) {
  NoteDoc doc(QStringLiteral("dev-a"));
  QString body;
  for (int i = 0; i < 20000; ++i) body += QChar(char16_t(u'a' + i % 26));
  body[8148] = QChar(0xD83D);  // a surrogate pair cut by the piece boundary
  body[8149] = QChar(0xDE00);
  DocOpList sent;
  doc.localReplace(0, 0, body, sent);
  doc.writeRegister(QStringLiteral("created"), 1, 1);
  const QList<Array> batches = doc.mergeRemote();
  QList<Value> all;
  // Appending a batch adds its operations one by one, so the list is flat and the checks below
  // don't depend on how operations were grouped.
  for (const Array &b : batches) all.append(b);
  ASSERT_EQ(all.size(), 4);
  EXPECT_EQ(all[0].toArray()[6].toString().size(), 8149);
  EXPECT_EQ(all[0].toArray()[7], Value(0));
  EXPECT_EQ(all[1].toArray()[6].toString().size(), 8149);
  EXPECT_EQ(all[2].toArray()[6].toString().size(), 3702);
  // Elements 1 to 5 are the piece's own id, its parent and its side. Each later piece hangs to the
  // right of the last unit before it, just as if the run had never been cut.
  EXPECT_EQ(json::encode(Array(all[1].toArray().mid(1, 5))), uR"(["dev-a",8149,"dev-a",8148,"R"])");
  EXPECT_EQ(all[3].toArray()[0], Value(u"r"));

  // Through JSON text and back into an empty document, in one applyOps.
  QList<Value> decoded;
  for (const Array &b : batches) decoded.append(json::parse(json::encode(b)).toArray());
  NoteDoc rebuilt(QStringLiteral("dev-b"));
  EXPECT_TRUE(rebuilt.applyOps(decoded));
  EXPECT_EQ(rebuilt.text(), body);
  EXPECT_EQ(json::encode(rebuilt.toSnapshot()), json::encode(doc.toSnapshot()));
}

TEST(NoteDocTest, MergeRemoteBatchesStayWithinTheByteBudget) {
  NoteDoc empty(QStringLiteral("a"));
  // Nothing to send means no batch at all, not one empty batch.
  EXPECT_TRUE(empty.mergeRemote().isEmpty());

  NoteDoc doc(QStringLiteral("a"));
  // Many small runs: every other unit typed separately at the front.
  DocOpList sent;
  // Each insert goes in front of the previous one, so the four-unit runs can't join and the
  // batches fill with many small operations.
  for (int i = 0; i < 3000; ++i) doc.localReplace(0, 0, u"xyzw", sent);
  for (int i = 0; i < 50; ++i) doc.writeRegister(QStringLiteral("e:%1").arg(i), QString(3000, u'q'), 1);
  const QList<Array> batches = doc.mergeRemote();
  ASSERT_GT(batches.size(), 1);
  qsizetype total = 0;
  for (const Array &batch : batches) {
    // Weight is counted in UTF-8 bytes as the batch would be written: 2 for the brackets, then
    // each operation plus 1 for its comma.
    qsizetype weight = 2;
    for (const Value &op : batch) weight += json::encodeUtf8(op).size() + 1;
    EXPECT_LE(weight, NoteDoc::kBatchBytes);
    total += batch.size();
  }
  // Each batch but the last is full: the next operation would not have fitted.
  for (qsizetype i = 0; i + 1 < batches.size(); ++i) {
    qsizetype weight = 2;
    for (const Value &op : batches[i]) weight += json::encodeUtf8(op).size() + 1;
    EXPECT_GT(weight + json::encodeUtf8(batches[i + 1].first()).size() + 1, NoteDoc::kBatchBytes);
  }
  NoteDoc rebuilt(QStringLiteral("b"));
  // Batches are applied in the order given, one call each, and must rebuild the same nodes and
  // registers.
  for (const Array &batch : batches) rebuilt.applyOps(batch);
  EXPECT_EQ(rebuilt.text(), doc.text());
  EXPECT_EQ(json::encode(rebuilt.toSnapshot()), json::encode(doc.toSnapshot()));

  // One operation heavier than a batch travels alone.
  NoteDoc heavy(QStringLiteral("a"));
  heavy.writeRegister(QStringLiteral("big"), QString(60000, u'x'), 1);
  heavy.writeRegister(QStringLiteral("small"), 1, 1);
  EXPECT_EQ(heavy.mergeRemote().size(), 2);
}

// Typing backwards at the front builds a left chain as deep as the text; nothing may recurse
// over it, and a snapshot (where each link waits for the one after it) must read back.
TEST(NoteDocTest, DeepChainsSurviveSnapshots) {
  NoteDoc doc(QStringLiteral("a"), NoteDoc::Limits{4, 100000, 16 * 1024 * 1024});
  QString expected;
  DocOpList sent;
  for (int i = 0; i < 20000; ++i) {
    const QChar c(char16_t(u'a' + i % 26));
    // Every character becomes the left child of the one typed before it, so counters rise from 0
    // to 19999 while the text runs the other way.
    doc.localReplace(0, 0, QString(c), sent);
    expected.prepend(c);
  }
  EXPECT_EQ(doc.text(), expected);
  doc.checkInvariants();
  const QString snapshot = json::encode(doc.toSnapshot());
  // Even with waiting bounded far below the chain's length.
  NoteDoc copy = NoteDoc::create(json::parse(snapshot).toObject(), QStringLiteral("b"), NoteDoc::Limits{256, 10, 1000});
  EXPECT_EQ(copy.text(), expected);
  // Reading a snapshot must not lose links to the small waiting limits, and once all parents are
  // present nothing may be left waiting.
  EXPECT_EQ(copy.waitingCount(), 0);
  EXPECT_EQ(json::encode(copy.toSnapshot()), snapshot);
  copy.checkInvariants();
}

// A document reads a well-formed snapshot's runs in one pass; whatever the runs, the result
// must be what integrating them one by one as inserts gives.
TEST(NoteDocTest, SnapshotRunsReadAsIfInsertedOneByOne) {
  NoteDoc base(QStringLiteral("a"));
  DocOpList sent;
  base.localReplace(0, 0, u"hello world", sent);
  base.applyOps(ops(R"([["i","b",0,"a",4,"R","XY"],["i","c",0,"a",5,"L","--"]])").toArray());
  base.localReplace(0, 0, u">", sent);   // a left child of the first unit
  // Units 3 to 6 are "llo" and the first unit of the neighbouring run from another replica, so the
  // tombstones split more than one run.
  base.localReplace(3, 4, u"", sent);    // tombstones inside runs
  base.localReplace(9, 0, u"😀", sent);
  const json::Array written = base.toSnapshot().value(u"nodes").toArray();
  ASSERT_GE(written.size(), 6);

  json::Array reversed;
  for (const Value &tuple : written) reversed.prepend(tuple);
  // Extra tuples go after the well-formed ones, so every such case still has the full document to
  // damage if its oddity is mishandled.
  const auto plus = [&](std::initializer_list<const char *> extra) {
    json::Array nodes = written;
    for (const char *tuple : extra) nodes.append(ops(tuple));
    return nodes;
  };
  const struct {
    const char *name;
    json::Array nodes;
  } cases[] = {
      {"as written", written},
      {"reversed", reversed},
      {"a run twice", plus({R"(["b",0,"a",4,"R","XY",0])"})},
      {"ids given again with another text", plus({R"(["a",2,null,null,"R","QQ",1])"})},
      {"a parent that never comes", plus({R"(["x",0,"nobody",5,"R","zz",0])"})},
      {"parents on a cycle", plus({R"(["p",0,"q",0,"R","1",0])", R"(["q",0,"p",0,"R","2",0])"})},
      {"a left child of the root", plus({R"(["r",0,null,null,"L","no",0])"})},
      {"malformed tuples", plus({R"(["s",-1,null,null,"R","neg",0])", R"([1,2,3,4,5,6,7])", R"("x")"})},
      {"empty text", plus({R"(["t",0,null,null,"R","",0])"})},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    NoteDoc oneByOne(QStringLiteral("ref"));
    json::Array inserts;
    for (const Value &tuple : c.nodes) {
      // Entries that aren't arrays or are too short can't be turned into inserts and are left out.
      // A seven-element tuple of wrong types still goes through, and applyOps has to reject it.
      if (!tuple.isArray() || tuple.toArray().size() < 7) continue;
      // A snapshot tuple is an insert without its kind: putting "i" in front moves the deleted
      // flag to the eighth element, where applyOps looks for it.
      Array insert{Value(u"i")};
      insert.append(tuple.toArray());
      inserts.append(Value(std::move(insert)));
    }
    oneByOne.applyOps(inserts);
    const json::Object expected = oneByOne.toSnapshot();

    NoteDoc read = NoteDoc::create(json::Object{{QStringLiteral("v"), 1}, {QStringLiteral("nodes"), c.nodes}},
                                   QStringLiteral("ref"));
    read.checkInvariants();
    const json::Object got = read.toSnapshot();
    EXPECT_EQ(read.text(), oneByOne.text());
    EXPECT_EQ(json::encode(got.value(u"nodes")), json::encode(expected.value(u"nodes")));
    // Runs whose parent is absent or lies on a cycle must end up waiting, in the same order as the
    // inserts would, rather than be dropped.
    EXPECT_EQ(json::encode(got.value(u"pending")), json::encode(expected.value(u"pending")));
    EXPECT_TRUE(sameJsonObject(got.value(u"clock").toObject(), expected.value(u"clock").toObject()));
    // The document goes on working: an edit at both ends and a merge of the original.
    DocOpList edits;
    read.localReplace(0, 0, u"<", edits);
    // The size is read after the first edit, so the "!" really lands at the end.
    read.localReplace(read.text().size(), 0, u"!", edits);
    read.fromSnapshot(base.toSnapshot());
    read.checkInvariants();
  }
}

TEST(NoteDocTest, NonInterleavingOfConcurrentTyping) {
  // Two replicas type "abc" and "xyz" at one position, character by character.
  for (const bool aFirst : {true, false}) {
    NoteDoc base(QStringLiteral("base"));
    DocOpList seed;
    base.localReplace(0, 0, u"12", seed);
    NoteDoc a(QStringLiteral("dev-a"));
    NoteDoc b(QStringLiteral("dev-b"));
    a.applyOps(seed);
    b.applyOps(seed);
    DocOpList fromA;
    DocOpList fromB;
    for (int i = 0; i < 3; ++i) {
      // Position 1 + i follows the character just typed, so each replica builds one continuous
      // chain after "1", and its list collects all three operations.
      a.localReplace(1 + i, 0, QString(QChar(char16_t(u'a' + i))), fromA);
      b.localReplace(1 + i, 0, QString(QChar(char16_t(u'x' + i))), fromB);
    }
    (aFirst ? b : a).applyOps(aFirst ? fromA : fromB);
    (aFirst ? a : b).applyOps(aFirst ? fromB : fromA);
    EXPECT_EQ(a.text(), b.text());
    // Which word comes first is left open, but both replicas must agree on it and neither word may
    // be broken up, as in "1axbycz2".
    EXPECT_TRUE(a.text() == u"1abcxyz2" || a.text() == u"1xyzabc2") << a.text().toStdString();
  }
}

}  // namespace
}  // namespace tuvo
