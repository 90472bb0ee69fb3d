// The snapshot written and read as text without a json::Value in between must be the stored
// form byte for byte, and reading any text must end as json::parse and create() end: the
// same document, or the same kind of error.
#include "model/note_doc.h"

#include "core/json/json.h"
#include "testing/traces/editing_trace.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <functional>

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
         doc.localReplace(0, 0, u"line\n\ttab \"quoted\" back\\slash \u0001 \u00e9\u4e2d 😀 /");
         doc.localReplace(3, 0, QString(QChar(char16_t(0xD800))));
         doc.localReplace(10, 4, u"");
         doc.localReplace(0, 0, u"<");
         return doc;
       }},
      {"registers and waiting operations",
       [] {
         NoteDoc doc(QStringLiteral("me"));
         doc.localReplace(0, 0, u"body");
         doc.writeRegister(QStringLiteral("created"), 1700000000000, 5);
         doc.writeRegister(QStringLiteral("fmt"), Array{Array{u"me", 0, u"me", 2, u"bold"}, 1.5, Value()}, 5);
         applyText(doc, R"([["i","z",0,"y",3,"R","later"],["d","y",7,2]])");
         return doc;
       }},
      {"concurrent replicas, left children and tombstones",
       [] {
         NoteDoc doc(QStringLiteral("a"));
         doc.localReplace(0, 0, u"hello world");
         applyText(doc, R"([["i","b",0,"a",4,"R","XY"],["i","c",0,"a",5,"L","--"]])");
         doc.localReplace(0, 0, u">");
         doc.localReplace(3, 4, u"");
         doc.localReplace(9, 0, u"😀");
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
    read.localReplace(0, 0, u"!");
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

}  // namespace
}  // namespace tuvo
