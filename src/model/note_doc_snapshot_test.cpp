// The snapshot written and read as text without a json::Value in between must be the stored
// form byte for byte, and reading any text must end as json::parse and create() end: the
// same document, or the same kind of error.
#include "model/note_doc.h"

#include "core/json/json.h"
#include "testing/traces/editing_trace.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <functional>
#include <random>

namespace tuvo {
namespace {

using json::Array;
using json::Value;

void applyText(NoteDoc &doc, const char *text) { doc.applyOps(json::parse(QString::fromUtf8(text)).toArray()); }

// Documents whose snapshots cover what the written form holds.
std::vector<std::pair<const char *, std::function<NoteDoc()>>> snapshotDocuments() {
  return {
      {"empty", [] { return NoteDoc(QStringLiteral("a")); }},
      {"typed text with escapes, emoji and a lone surrogate",
       [] {
         NoteDoc doc(QStringLiteral("dev-\"a\"\\"));
         DocOpList sent;
         doc.localReplace(0, 0, u"line\n\ttab \"quoted\" back\\slash \u0001 \u00e9\u4e2d 😀 /", sent);
         doc.localReplace(3, 0, QString(QChar(char16_t(0xD800))), sent);
         doc.localReplace(10, 4, u"", sent);
         doc.localReplace(0, 0, u"<", sent);
         return doc;
       }},
      {"registers and waiting operations",
       [] {
         NoteDoc doc(QStringLiteral("me"));
         DocOpList sent;
         doc.localReplace(0, 0, u"body", sent);
         doc.writeRegister(QStringLiteral("created"), 1700000000000, 5);
         doc.writeRegister(QStringLiteral("fmt"), Array{Array{u"me", 0, u"me", 2, u"bold"}, 1.5, Value()}, 5);
         applyText(doc, R"([["i","z",0,"y",3,"R","later"],["d","y",7,2]])");
         return doc;
       }},
      {"concurrent replicas, left children and tombstones",
       [] {
         NoteDoc doc(QStringLiteral("a"));
         DocOpList sent;
         doc.localReplace(0, 0, u"hello world", sent);
         applyText(doc, R"([["i","b",0,"a",4,"R","XY"],["i","c",0,"a",5,"L","--"]])");
         doc.localReplace(0, 0, u">", sent);
         doc.localReplace(3, 4, u"", sent);
         doc.localReplace(9, 0, u"😀", sent);
         return doc;
       }},
  };
}

TEST(NoteDocSnapshotTextTest, WrittenTextIsTheEncodedSnapshot) {
  for (auto &[name, make] : snapshotDocuments()) {
    SCOPED_TRACE(name);
    const NoteDoc doc = make();
    EXPECT_EQ(doc.toSnapshotText(), json::encode(doc.toSnapshot()));
    EXPECT_EQ(doc.toSnapshotUtf8(), json::encodeUtf8(doc.toSnapshot()));
  }
}

// What reading a text gives: the document's snapshot and text, or the kind of error.
QString readOutcome(const std::function<NoteDoc()> &read) {
  try {
    NoteDoc doc = read();
    doc.checkInvariants();
    const QString text = doc.text();
    return json::encode(doc.toSnapshot()) + QStringLiteral(" | ") + text + QStringLiteral(" | ") + QString::number(doc.waitingCount());
  } catch (const json::ParseError &) {
    return QStringLiteral("ParseError");
  } catch (const NoteDocError &) {
    return QStringLiteral("NoteDocError");
  }
}

QString genericOutcome(const QString &text) {
  return readOutcome([&] { return NoteDoc::create(json::parse(text).toObject(), QStringLiteral("r")); });
}

void expectReadsAsGeneric(const QString &text) {
  const QString expected = genericOutcome(text);
  EXPECT_EQ(readOutcome([&] { return NoteDoc::createFromText(text, QStringLiteral("r")); }), expected);
  EXPECT_EQ(readOutcome([&] { return NoteDoc::createFromUtf8(text.toUtf8(), QStringLiteral("r")); }), expected);
}

TEST(NoteDocSnapshotTextTest, ReadsWhatWasWrittenAsCreateDoes) {
  for (auto &[name, make] : snapshotDocuments()) {
    SCOPED_TRACE(name);
    const NoteDoc doc = make();
    const QString written = doc.toSnapshotText();
    expectReadsAsGeneric(written);
    NoteDoc read = NoteDoc::createFromText(written, QStringLiteral("r"));
    EXPECT_EQ(read.toSnapshotText(), written);
    // The document goes on working.
    DocOpList sent;
    read.localReplace(0, 0, u"!", sent);
    read.checkInvariants();
  }
}

// Texts earlier builds or other writers may hold, and broken ones: each must end as the
// generic reader ends.
TEST(NoteDocSnapshotTextTest, AnyOtherTextEndsAsCreateEnds) {
  QFile stored(QStringLiteral(TUVO_SNAPSHOT_CORPUS "/snapshot.json"));
  ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
  const QString storedText = QString::fromUtf8(stored.readAll()).trimmed();
  const char *const texts[] = {
      R"({"v":1,"nodes":[["a",0,null,null,"R","ab",0]],"regs":{},"clock":{"a":1}})",
      R"({ "v": 1, "nodes": [ ["a", 0, null, null, "R", "ab", 0] ], "regs": {}, "clock": {} })",
      R"({"nodes":[["a",0,null,null,"R","ab",0]],"v":1,"regs":{},"clock":{}})",
      R"({"v":1.0,"nodes":[["a",0,null,null,"R","ab",0]],"regs":{},"clock":{}})",
      R"({"v":1,"nodes":[["a",0.0,null,null,"R","ab",0],["a",2e0,"a",1,"R","c",0]],"regs":{},"clock":{}})",
      R"({"v":1,"nodes":[["a",0,null,null,"R","a\u0062\/\uD800\u00E9",0]],"regs":{},"clock":{}})",
      R"({"v":1,"nodes":[["a",0,null,null,"R","ab",0],["a",1,null,null,"R","again",0]],"regs":{},"clock":{}})",
      R"({"v":1,"nodes":[["x",0,"nobody",5,"R","zz",0],["a",0,null,null,"R","ab",0]],"regs":{},"clock":{}})",
      R"({"v":1,"nodes":[["p",0,"q",0,"R","1",0],["q",0,"p",0,"R","2",0]],"regs":{},"clock":{}})",
      R"({"v":1,"nodes":[["r",0,null,null,"L","no",0],["a",0,null,null,"R","ab",1]],"regs":{},"clock":{}})",
      R"({"v":1,"nodes":[["a",9007199254740991,null,null,"R","ab",0]],"regs":{},"clock":{}})",
      R"({"v":1,"nodes":[["a",90071992547409910,null,null,"R","ab",0]],"regs":{},"clock":{}})",
      R"({"v":1,"nodes":[["a",-1,null,null,"R","ab",0],["a",01,null,null,"R","ab",0]],"regs":{},"clock":{}})",
      // Counters on either side of eight digits, and numbers that only begin as one.
      R"({"v":1,"nodes":[["a",1234567,null,null,"R","ab",0],["a",12345678,"a",1234568,"R","c",0]],"regs":{},"clock":{}})",
      R"({"v":1,"nodes":[["a",1234567e0,null,null,"R","ab",0]],"regs":{},"clock":{}})",
      R"({"v":1,"nodes":[["a",123456.5,null,null,"R","ab",0]],"regs":{},"clock":{}})",
      R"({"v":1,"nodes":[["a",0123456,null,null,"R","ab",0]],"regs":{},"clock":{}})",
      R"({"v":1,"nodes":[["a",7,"a",0,"R","ab",0],["a",0,null,null,"R","x",0]],"regs":{},"clock":{}})",
      R"({"v":1,"nodes":[["a",0,null,null,"R","ab",0],["a",2,"a",1,"r","c",0]],"regs":{},"clock":{}})",
      R"({"v":1,"nodes":[["a",0,null,null,"R","ab",0],["a",2,"a",1,"M","c",0]],"regs":{},"clock":{}})",
      R"({"v":1,"nodes":[["a",0,null,null,"R","ab",0],["a",2,"a",1,"R","c",1}],"regs":{},"clock":{}})",
      R"({"v":1,"nodes":[["a",0,null,null,"R","ab",2],["a",0,null,null,"R","ab"]],"regs":{},"clock":{}})",
      R"({"v":1,"nodes":[["a",0,null,null,"R","",0],["b",0,null,3,"R","x",0]],"regs":{},"clock":{}})",
      R"({"v":1,"nodes":[],"regs":{"created":[5,1,"a"],"bad":[1]},"clock":{"a":"x","b":-2,"c":4},"pending":[["i","z",0,"y",3,"R","w"],7]})",
      R"({"v":1,"nodes":[["a",0,null,null,"R","ab",0]],"regs":{},"clock":{},"extra":true})",
      R"({"v":1,"nodes":[["a",0,null,null,"R","ab",0]],"regs":{},"clock":{}} )",
      R"({"v":1,"nodes":[["a",0,null,null,"R","ab",0],],"regs":{},"clock":{}})",
      R"({"v":1,"nodes":[["a",0,null,null,"R","a
b",0]],"regs":{},"clock":{}})",
      R"({"v":1,"nodes":[["a",0,null,null,"R","ab",0]],"regs":{"x":[1,2,"a"]]},"clock":{}})",
      R"({"v":1,"nodes":[["a",0,null,null,"R","ab",0]],"regs":{},"clock":{})",
      R"({"v":2,"nodes":[],"regs":{},"clock":{}})",
      R"([])",
      R"()",
  };
  expectReadsAsGeneric(storedText);
  for (const char *text : texts) {
    SCOPED_TRACE(text);
    expectReadsAsGeneric(QString::fromUtf8(text));
  }
  // Ill-formed UTF-8 is refused as json::parseUtf8 refuses it.
  const QByteArray broken("{\"v\":1,\"nodes\":[[\"a\",0,null,null,\"R\",\"a\xff\",0]],\"regs\":{},\"clock\":{}}");
  EXPECT_EQ(readOutcome([&] { return NoteDoc::createFromUtf8(broken, QStringLiteral("r")); }),
            QStringLiteral("ParseError"));
}

// Written snapshots cut short at every byte, and with one byte replaced here and there: the
// reader takes parts of a run in one step where there is room for them, and must fall back to
// the generic reader, or refuse, exactly where that reader does.
TEST(NoteDocSnapshotTextTest, CutAndDamagedSnapshotsEndAsCreateEnds) {
  const auto direct = [](const QByteArray &bytes) {
    return readOutcome([&] { return NoteDoc::createFromUtf8(bytes, QStringLiteral("r")); });
  };
  const auto generic = [](const QByteArray &bytes) {
    return readOutcome([&] { return NoteDoc::create(json::parseUtf8(bytes).toObject(), QStringLiteral("r")); });
  };
  std::vector<QByteArray> snapshots;
  for (auto &[name, make] : snapshotDocuments()) snapshots.push_back(make().toSnapshotUtf8());
  // Counters around seven digits, under names short and long.
  for (const char *name : {"q", "replica-with-a-long-name"}) {
    NoteDoc doc(QStringLiteral("me"));
    applyText(doc, QStringLiteral(R"([["i","%1",999999,null,null,"R","ab",0],["i","%1",9999999,"%1",1000000,"R","cd",0],)"
                                  R"(["i","%1",10000000,"%1",999999,"L","e\nf",0],["i","me",7,"%1",10000000,"R","g",0]])")
                      .arg(QString::fromLatin1(name))
                      .toUtf8()
                      .constData());
    snapshots.push_back(doc.toSnapshotUtf8());
  }
  std::mt19937 rng(7);
  const char replacements[] = {'"', ',', '[', ']', 'n', '0', '9', 'L', '\\', 'x', '\x80'};
  for (const QByteArray &written : snapshots) {
    SCOPED_TRACE(written.constData());
    ASSERT_EQ(direct(written), generic(written));
    for (qsizetype cut = 0; cut < written.size(); ++cut) {
      const QByteArray part = written.left(cut);
      ASSERT_EQ(direct(part), generic(part)) << "cut at " << cut;
    }
    for (int round = 0; round < 200; ++round) {
      QByteArray damaged = written;
      const auto at = qsizetype(rng() % std::size_t(written.size()));
      damaged[at] = replacements[rng() % sizeof(replacements)];
      ASSERT_EQ(direct(damaged), generic(damaged)) << "byte " << at << " now " << damaged[at];
    }
  }
}

// A long concurrent history: two replicas, thousands of runs.
TEST(NoteDocSnapshotTextTest, ConcurrentTraceRoundTrip) {
  const tracetest::EditingTrace trace = tracetest::readEditingTrace(
      QDir(QStringLiteral(TUVO_TRACES_DIR)).filePath(QStringLiteral("friendsforever.concurrent.json.gz")));
  tracetest::ConcurrentReplay replay(trace);
  tracetest::ReplayCost cost;
  ASSERT_TRUE(replay.run(cost));
  const NoteDoc &doc = replay.replicas().front();
  const QByteArray written = doc.toSnapshotUtf8();
  ASSERT_EQ(written, json::encodeUtf8(doc.toSnapshot()));
  NoteDoc read = NoteDoc::createFromUtf8(written, QStringLiteral("reader"));
  EXPECT_EQ(read.text(), trace.endContent);
  EXPECT_EQ(read.toSnapshotUtf8(), written);
  read.checkInvariants();
  expectReadsAsGeneric(QString::fromUtf8(written));
}


// --- A snapshot read without building its tree, then used, against one built at once ------

QString encodedOps(const Array &ops) { return json::encode(Value(ops)); }

// Three replicas typing and deleting at random, each one's operations reaching the others
// late and out of order; some of what a replica holds still waits for its parents.
std::vector<NoteDoc> randomConcurrentDocs(unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<NoteDoc> docs;
  for (const char *name : {"b", "a", "ab"}) docs.emplace_back(QString::fromLatin1(name));
  std::vector<std::vector<Value>> inbox(docs.size());
  for (int step = 0; step < 400; ++step) {
    const size_t r = rng() % docs.size();
    NoteDoc &doc = docs[r];
    if (!inbox[r].empty() && rng() % 3 == 0) {
      // A few of what arrived, in random order.
      std::shuffle(inbox[r].begin(), inbox[r].end(), rng);
      const size_t n = 1 + rng() % inbox[r].size();
      doc.applyOps(std::span<const Value>(inbox[r].data(), n));
      inbox[r].erase(inbox[r].begin(), inbox[r].begin() + qsizetype(n));
      continue;
    }
    const qsizetype length = doc.text().size();
    const auto at = qsizetype(rng() % (length + 1));
    const auto removed = rng() % 4 == 0 ? std::min<qsizetype>(qsizetype(rng() % 8), length - at) : 0;
    QString typed;
    for (unsigned i = 0, n = rng() % 6; i < n; ++i) typed += QChar(char16_t(u'a' + rng() % 26));
    DocOpList sent;
    doc.localReplace(at, removed, typed, sent);
    for (const Value &op : sent.toJson()) {
      for (size_t other = 0; other < docs.size(); ++other) {
        if (other != r) inbox[other].push_back(op);
      }
    }
  }
  return docs;
}

struct LoadCase {
  QString name;
  QByteArray snapshot;
};

std::vector<LoadCase> loadCases() {
  std::vector<LoadCase> cases;
  const QDir traces(QStringLiteral(TUVO_TRACES_DIR));
  for (const QString &file : traces.entryList({QStringLiteral("*.json.gz")}, QDir::Files, QDir::Name)) {
    const tracetest::EditingTrace trace = tracetest::readEditingTrace(traces.filePath(file));
    if (trace.concurrent) {
      tracetest::ConcurrentReplay replay(trace);
      tracetest::ReplayCost cost;
      if (!replay.run(cost)) ADD_FAILURE() << qPrintable(file);
      cases.push_back({trace.name, replay.replicas().front().toSnapshotUtf8()});
    } else {
      NoteDoc doc(QStringLiteral("local"));
      DocOpList sent;
      for (const tracetest::TraceTxn &txn : trace.txns) {
        for (const tracetest::TracePatch &p : txn.patches) doc.localReplace(p.at, p.removed, p.text, sent);
      }
      cases.push_back({trace.name, doc.toSnapshotUtf8()});
    }
  }
  for (const unsigned seed : {1u, 2u, 3u}) {
    std::vector<NoteDoc> docs = randomConcurrentDocs(seed);
    for (NoteDoc &doc : docs) {
      cases.push_back({QStringLiteral("random %1, replica %2, %3 waiting").arg(seed).arg(doc.replica()).arg(doc.waitingCount()),
                       doc.toSnapshotUtf8()});
    }
  }
  for (auto &[name, make] : snapshotDocuments()) cases.push_back({QString::fromUtf8(name), make().toSnapshotUtf8()});
  return cases;
}

// What a document holds, as far as anyone outside can see.
void expectSameDocument(NoteDoc &lazy, NoteDoc &eager) {
  EXPECT_EQ(lazy.text(), eager.text());
  EXPECT_EQ(lazy.toSnapshotUtf8(), eager.toSnapshotUtf8());
  EXPECT_EQ(lazy.waitingCount(), eager.waitingCount());
  EXPECT_EQ(lazy.changed(), eager.changed());
  EXPECT_EQ(lazy.nextCounter(), eager.nextCounter());
  lazy.checkInvariants();
}

// Every trace's and random document's snapshot reads as the generic reader reads it.
TEST(NoteDocSnapshotTextTest, TracesAndRandomDocumentsReadAsCreateDoes) {
  for (const LoadCase &c : loadCases()) {
    SCOPED_TRACE(qPrintable(c.name));
    const QString expected = genericOutcome(QString::fromUtf8(c.snapshot));
    EXPECT_EQ(readOutcome([&] { return NoteDoc::createFromUtf8(c.snapshot, QStringLiteral("r")); }), expected);
  }
}

// Runs of two replicas in turn whose names differ only at the end, in length, or by an
// escape, at every length around a word of the text: each run must keep its own name.
TEST(NoteDocSnapshotTextTest, NamesAlikeStayApart) {
  const auto runs = [](const QString &a, const QString &b) {
    QString text = QStringLiteral(R"({"v":1,"nodes":[["%1",0,null,null,"R","ab",0])").arg(a);
    const QString names[] = {a, b};
    // Each run the right kid of the last unit of the one before: written in document order.
    for (int i = 1; i < 8; ++i) {
      text += QStringLiteral(R"(,["%1",%2,"%3",%4,"R","c\nd",%5])")
                  .arg(names[i % 2])
                  .arg(10 * i)
                  .arg(names[(i - 1) % 2])
                  .arg(i == 1 ? 1 : 10 * i - 8)
                  .arg(i % 3 == 0 ? 1 : 0);
    }
    return text + QStringLiteral(R"(],"regs":{},"clock":{}})");
  };
  for (int length = 1; length <= 20; ++length) {
    const QString name = QString(length, u'n');
    const QString pairs[][2] = {
        {name, name.left(length - 1) + u'm'},
        {name, name + u'n'},
        {name + u'n', name},
        {name, name.left(length - 1) + QStringLiteral(R"(\u006e)")},
        {name, name.left(length - 1) + QStringLiteral(R"(\")")},
    };
    for (const auto &pair : pairs) {
      SCOPED_TRACE(qPrintable(pair[0] + u' ' + pair[1]));
      expectReadsAsGeneric(runs(pair[0], pair[1]));
    }
  }
}

TEST(NoteDocSnapshotTextTest, ReadWithoutBuildingThenUsedEqualsBuiltAtOnce) {
  const std::vector<LoadCase> cases = loadCases();
  ASSERT_GE(cases.size(), 3u + 9u);
  // Each way a document is first used after it was read, then more of every kind.
  struct FirstUse {
    const char *name;
    void (*use)(NoteDoc &doc, const QByteArray &snapshot, std::mt19937 &rng, Array &made);
  };
  const auto edits = [](NoteDoc &doc, std::mt19937 &rng, Array &made) {
    for (int i = 0; i < 6; ++i) {
      const qsizetype length = doc.text().size();
      const auto at = qsizetype(rng() % (length + 1));
      const auto removed = std::min<qsizetype>(qsizetype(rng() % 5), length - at);
      DocOpList sent;
      doc.localReplace(at, removed, i % 2 ? u"xy" : u"", sent);
      made.append(Value(sent.toJson()));
    }
  };
  const FirstUse uses[] = {
      {"local edits", [](NoteDoc &doc, const QByteArray &, std::mt19937 &rng, Array &made) {
         for (int i = 0; i < 6; ++i) {
           const qsizetype length = doc.text().size();
           const auto at = qsizetype(rng() % (length + 1));
           const auto removed = std::min<qsizetype>(qsizetype(rng() % 5), length - at);
           DocOpList sent;
           doc.localReplace(at, removed, i % 2 ? u"xy" : u"", sent);
           made.append(Value(sent.toJson()));
         }
       }},
      {"remote operations", [](NoteDoc &doc, const QByteArray &snapshot, std::mt19937 &rng, Array &made) {
         // What another device made on the same state.
         NoteDoc other = NoteDoc::create(json::parseUtf8(snapshot).toObject(), QStringLiteral("zz-other"));
         DocOpList ops;
         for (int i = 0; i < 4; ++i) {
           const auto at = qsizetype(rng() % (other.text().size() + 1));
           other.localReplace(at, std::min<qsizetype>(2, other.text().size() - at), u"R", ops);
         }
         made.append(Value(doc.applyOps(ops.toJson())));
       }},
      {"anchors", [](NoteDoc &doc, const QByteArray &, std::mt19937 &rng, Array &made) {
         const qsizetype length = doc.text().size();
         const DocAnchor anchor = doc.anchorAt(qsizetype(rng() % (length + 1)));
         made.append(anchor.key());
         made.append(doc.isAnchorKnown(anchor));
         made.append(doc.anchorOffset(anchor).value_or(-1));
       }},
      {"save", [](NoteDoc &doc, const QByteArray &snapshot, std::mt19937 &, Array &made) {
         made.append(doc.toSnapshotUtf8() == snapshot);
       }},
      {"merge", [](NoteDoc &doc, const QByteArray &, std::mt19937 &, Array &made) {
         for (const Array &batch : doc.mergeRemote()) made.append(Value(batch));
       }},
      {"fields", [](NoteDoc &doc, const QByteArray &, std::mt19937 &, Array &made) {
         const NoteDocFields f = doc.fields();
         made.append(f.text);
         made.append(qint64(f.formats.size()));
       }},
  };
  for (const LoadCase &c : cases) {
    for (const FirstUse &use : uses) {
      SCOPED_TRACE(qPrintable(c.name + QStringLiteral(" / ") + QString::fromLatin1(use.name)));
      NoteDoc lazy = NoteDoc::createFromUtf8(c.snapshot, QStringLiteral("reader"));
      NoteDoc eager = NoteDoc::create(json::parseUtf8(c.snapshot).toObject(), QStringLiteral("reader"));
      EXPECT_EQ(lazy.changed(), eager.changed());
      std::mt19937 rngLazy(46);
      std::mt19937 rngEager(46);
      Array madeLazy;
      Array madeEager;
      use.use(lazy, c.snapshot, rngLazy, madeLazy);
      use.use(eager, c.snapshot, rngEager, madeEager);
      EXPECT_EQ(encodedOps(madeLazy), encodedOps(madeEager));
      edits(lazy, rngLazy, madeLazy);
      edits(eager, rngEager, madeEager);
      EXPECT_EQ(encodedOps(madeLazy), encodedOps(madeEager));
      expectSameDocument(lazy, eager);
      EXPECT_TRUE(lazy.mergeRemote() == eager.mergeRemote());
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// A document read from a snapshot writes its nodes a stretch at a time as edits reach them:
// edits here and there, each reaching stretches not written yet (small chunks make stretches
// of a few nodes), must make the operations, text and snapshot of a document built at once.
TEST(NoteDocSnapshotTextTest, NodesWrittenAsReachedEditAsBuiltAtOnce) {
  for (const LoadCase &c : loadCases()) {
    const bool trace = c.snapshot.size() > 100000;
    for (const int chunkSize : {1, 3, FugueTree::kDefaultChunkSize}) {
      // The traces' many thousand units are stretches enough at the usual size.
      if (trace && chunkSize != FugueTree::kDefaultChunkSize) continue;
      SCOPED_TRACE(qPrintable(c.name + QStringLiteral(" / chunks of %1").arg(chunkSize)));
      NoteDoc::Limits limits;
      limits.chunkSize = chunkSize;
      NoteDoc lazy = NoteDoc::createFromUtf8(c.snapshot, QStringLiteral("reader"), limits);
      NoteDoc eager = NoteDoc::create(json::parseUtf8(c.snapshot).toObject(), QStringLiteral("reader"), limits);
      NoteDoc other = NoteDoc::create(json::parseUtf8(c.snapshot).toObject(), QStringLiteral("zz-other"), limits);
      std::mt19937 rng(143);
      for (int step = 0; step < 40; ++step) {
        SCOPED_TRACE(step);
        const qsizetype length = eager.text().size();
        const auto at = qsizetype(rng() % (length + 1));
        if (step % 4 == 3) {
          // What another device typed, arriving as operations.
          DocOpList ops;
          other.localReplace(qsizetype(rng() % (other.text().size() + 1)), 1, u"R", ops);
          ASSERT_EQ(lazy.applyOps(ops), eager.applyOps(ops));
        } else {
          const auto removed = std::min<qsizetype>(qsizetype(rng() % 40), length - at);
          DocOpList madeLazy;
          DocOpList madeEager;
          lazy.localReplace(at, removed, step % 3 ? u"xy" : u"", madeLazy);
          eager.localReplace(at, removed, step % 3 ? u"xy" : u"", madeEager);
          ASSERT_EQ(madeLazy.toUtf8(), madeEager.toUtf8());
        }
        ASSERT_EQ(lazy.text(), eager.text());
        ASSERT_EQ(lazy.anchorAt(at).key(), eager.anchorAt(at).key());
      }
      expectSameDocument(lazy, eager);
    }
  }
}

}  // namespace
}  // namespace tuvo
