// A batch of operations applied in one pass (typed runs joined, the list read from its
// text) must leave exactly what applying them one by one leaves.
#include "model/note_doc.h"

#include "core/json/json.h"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

struct Applied {
  QString snapshot;
  bool changed = false;
};

Applied oneByOne(const json::Array &ops) {
  NoteDoc doc(QStringLiteral("me"));
  doc.setChanged(false);
  for (const json::Value &op : ops) doc.applyOp(op);
  doc.flushPending();
  doc.checkInvariants();
  return {doc.toSnapshotText(), doc.changed()};
}

Applied asBatch(const json::Array &ops) {
  NoteDoc doc(QStringLiteral("me"));
  const bool changed = doc.applyOps(ops);
  doc.checkInvariants();
  return {doc.toSnapshotText(), changed};
}

Applied fromText(const QByteArray &text) {
  NoteDoc doc(QStringLiteral("me"));
  const std::optional<bool> changed = doc.applyOpsUtf8(text);
  EXPECT_TRUE(changed.has_value());
  doc.checkInvariants();
  return {doc.toSnapshotText(), changed.value_or(false)};
}

TEST(NoteDocBatchTest, BatchAndTextLeaveWhatOneByOneLeaves) {
  const char *cases[] = {
      // Typing, a backspace, typing on.
      R"([["i","a",0,null,null,"R","h"],["i","a",1,"a",0,"R","e"],["i","a",2,"a",1,"R","l"],["d","a",2,1],)"
      R"(["i","a",3,"a",1,"R","y"],["i","a",4,"a",3,"R","!"]])",
      // A run whose first insert waits; what follows it waits behind it; then the parent.
      R"([["i","b",0,"a",0,"R","x"],["i","b",1,"b",0,"R","y"],["i","b",2,"b",1,"R","z"],)"
      R"(["d","b",1,1],["i","a",0,null,null,"R","q"]])",
      // The same inserts twice, overlapping, and a tombstone run that hides what exists.
      R"([["i","a",0,null,null,"R","ab"],["i","a",0,null,null,"R","ab"],["i","a",1,"a",0,"R","bc"],)"
      R"(["i","a",2,"a",1,"R","c"],["i","a",0,null,null,"R","abc",1],["i","a",3,"a",2,"R","d",1],)"
      R"(["i","a",4,"a",3,"R","e"]])",
      // Runs that do not go on: a left kid, another replica, a gap in the counters.
      R"([["i","a",0,null,null,"R","ab"],["i","a",2,"a",1,"L","c"],["i","b",3,"a",2,"R","d"],)"
      R"(["i","b",5,"b",3,"R","e"],["i","b",6,"b",5,"R","f"],["i","a",3,"a",2,"R","g"]])",
      // Concurrent typing at one place, registers in between.
      R"([["i","a",0,null,null,"R","ab"],["i","b",0,"a",1,"R","1"],["r","fmt",[["a",0,"a",1,"bold"]],5,"a"],)"
      R"(["i","a",2,"a",1,"R","x"],["i","b",1,"b",0,"R","2"],["i","a",3,"a",2,"R","y"],)"
      R"(["r","fmt",null,4,"b"],["r","created",17,9,"b"]])",
      // Forms the text reader leaves to the parser: white space, escapes, names past ASCII,
      // other eighth elements, fractions, and operations that are ignored.
      R"([ ["i","dév",0,null,null,"R","a\"\\\n\u00e9😀"] , ["i","dév",6,"dév",5,"R","b","1"],)"
      R"(["i","dév",7,"dév",6,"R","c",0],["i","dév",8,"dév",7,"R","d",2],["i","dév",9,"dév",8,"R","e",1.0],)"
      R"(["d","dév",1.9,1],["d","dév",2,0],["i","x",0,null,null,"L","root left"],)"
      R"(["i","x",9007199254740991,null,null,"R","too far"],["q",1],[],"i",17,null,{"i":1},)"
      R"(["i","dév",10,"dév",9,"R","f",1,"extra"],["r","k",{"deep":[[[1]]]},1,"dév"],["d","nobody",0,3]])",
      // Nothing at all.
      R"([])",
  };
  for (const char *text : cases) {
    SCOPED_TRACE(text);
    const QByteArray bytes(text);
    const json::Array ops = json::parseUtf8(bytes).toArray();
    const Applied expected = oneByOne(ops);
    for (const Applied &got : {asBatch(ops), fromText(bytes), fromText(json::encodeUtf8(json::Value(ops)))}) {
      EXPECT_EQ(got.snapshot, expected.snapshot);
      EXPECT_EQ(got.changed, expected.changed);
    }
  }
}

TEST(NoteDocBatchTest, TextThatIsNoArrayAppliesNothing) {
  const char *cases[] = {"", "{\"ops\":[]}", "\"i\"", "[[\"i\",\"a\",0,null,null,\"R\",\"x\"]", "[1,]", "[] []",
                         "[\"\xff\"]"};
  for (const char *text : cases) {
    SCOPED_TRACE(text);
    NoteDoc doc(QStringLiteral("me"));
    (void)doc.localReplace(0, 0, u"kept");
    const QString before = doc.toSnapshotText();
    EXPECT_EQ(doc.applyOpsUtf8(QByteArray(text)), std::nullopt);
    EXPECT_EQ(doc.toSnapshotText(), before);
  }
}

// An operation nested as deep as the parser allows on its own, but not inside the list.
TEST(NoteDocBatchTest, NestingIsJudgedAsInTheWholeText) {
  const QByteArray deep = QByteArray("[") + QByteArray(json::kMaxDepth - 1, '[') + QByteArray(json::kMaxDepth - 1, ']') +
                          "]";
  NoteDoc doc(QStringLiteral("me"));
  EXPECT_EQ(doc.applyOpsUtf8(QByteArray("[") + deep + "]"), std::nullopt);
  EXPECT_EQ(doc.applyOpsUtf8(deep), std::optional<bool>(false));
}

}  // namespace
}  // namespace tuvo
