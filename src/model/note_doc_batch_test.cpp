// A batch of operations applied in one pass (typed runs joined, the list read from its
// text) must leave exactly what applying them one by one leaves.
#include "model/note_doc.h"

#include "core/json/json.h"
#include "model/doc_op_list.h"

#include <gtest/gtest.h>

#include <random>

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

Applied fromList(const DocOpList &ops) {
  NoteDoc doc(QStringLiteral("me"));
  const bool changed = doc.applyOps(ops);
  doc.checkInvariants();
  return {doc.toSnapshotText(), changed};
}

DocOpList listOf(const json::Array &ops) {
  DocOpList list;
  for (const json::Value &op : ops) {
    if (std::optional<DocOp> parsed = parseDocOp(op)) list.add(std::move(*parsed));
  }
  return list;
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
    const DocOpList list = listOf(ops);
    // The list writes the text of the values it gives, and either means what the operations meant.
    EXPECT_EQ(list.toUtf8(), json::encodeUtf8(json::Value(list.toJson())));
    for (const Applied &got : {asBatch(ops), fromText(bytes), fromText(json::encodeUtf8(json::Value(ops))),
                               fromList(list), fromText(list.toUtf8())}) {
      EXPECT_EQ(got.snapshot, expected.snapshot);
      EXPECT_EQ(got.changed, expected.changed);
    }
  }
}

// What local edits append is what a peer needs: the list's text rebuilds the same document,
// and one list kept across edits, appended to or cleared, says what the edits said.
TEST(NoteDocBatchTest, LocalEditsListTheirOperations) {
  NoteDoc base(QStringLiteral("dev-\"a\""));
  DocOpList seed;
  base.localReplace(0, 0, u"hello world", seed);
  NoteDoc doc = NoteDoc::create(base.toSnapshot(), QStringLiteral("b\u00e9"));
  doc.applyOps(json::parseUtf8(R"([["i","z",0,"dev-\"a\"",4,"R","XY"]])").toArray());
  struct Edit {
    qsizetype at;
    qsizetype removed;
    QString text;
  };
  const Edit edits[] = {
      {0, 0, QStringLiteral(">")},                         // a left child of the first unit
      {10, 4, QStringLiteral("\t\"q\"\\\u0001\u00e9\u4e2d😀")},  // across two replicas, escapes
      {5, 0, QString(QChar(char16_t(0xD800)))},           // a lone surrogate
      {0, 0, QString()},                                  // nothing
      {doc.text().size() + 40, 0, QStringLiteral("end")}, // clamped to the end
      {0, 3, QStringLiteral("<")},                         // this replica's unit and another's
      {2, 1, QString()},                                  // a delete alone
  };
  qsizetype made = 0;
  DocOpList all;
  DocOpList each;
  // Starts with another replica's name, so that appending has to renumber the names.
  DocOpList appended = seed;
  NoteDoc peer = NoteDoc::create(doc.toSnapshot(), QStringLiteral("peer"));
  for (const Edit &e : edits) {
    each.clear();
    doc.localReplace(e.at, e.removed, e.text, each);
    made += each.size();
    all.append(each);
    appended.append(each);
    EXPECT_EQ(each.toUtf8(), json::encodeUtf8(json::Value(each.toJson())));
    EXPECT_TRUE(peer.applyOpsUtf8(each.toUtf8()).has_value());
    EXPECT_EQ(peer.text(), doc.text());
  }
  EXPECT_EQ(all.size(), made);
  EXPECT_EQ(made, 10);
  EXPECT_EQ(appended.toJson(), seed.toJson() + all.toJson());
  NoteDoc late = NoteDoc::create(base.toSnapshot(), QStringLiteral("late"));
  late.applyOps(json::parseUtf8(R"([["i","z",0,"dev-\"a\"",4,"R","XY"]])").toArray());
  EXPECT_TRUE(late.applyOps(all));
  EXPECT_EQ(late.text(), doc.text());
  late.checkInvariants();
}

// A register's value sits two levels down in the list: the written text refuses the nesting
// the encoder refuses.
TEST(NoteDocBatchTest, ListTextRefusesWhatTheEncoderRefuses) {
  for (const int levels : {json::kMaxDepth - 2, json::kMaxDepth - 1}) {
    SCOPED_TRACE(levels);
    json::Value value(1);
    for (int i = 0; i < levels; ++i) value = json::Value(json::Array{value});
    DocOpList list;
    list.add(DocRegisterOp{QStringLiteral("deep"), value, 1, QStringLiteral("me")});
    QByteArray expected;
    bool refused = false;
    try {
      expected = json::encodeUtf8(json::Value(list.toJson()));
    } catch (const json::EncodeError &) {
      refused = true;
    }
    EXPECT_EQ(refused, levels == json::kMaxDepth - 1);
    if (refused) {
      EXPECT_THROW((void)list.toUtf8(), json::EncodeError);
    } else {
      EXPECT_EQ(list.toUtf8(), expected);
    }
  }
}

// Lists gathered in one buffer, each written after what the buffer holds and into its room,
// give byte for byte what each list's own text gives; a list that cannot be written leaves the
// buffer as it was.
TEST(NoteDocBatchTest, ListsAppendedToOneBufferWriteWhatEachWrites) {
  std::mt19937_64 rng(143);
  const QString names[] = {QStringLiteral("a"), QStringLiteral("dev-\"q\"\\"), QStringLiteral("b\u00e9\u4e2d"),
                           QStringLiteral("agent-%1").arg(QString(64, u'x'))};
  const QString pieces[] = {QStringLiteral("x"), QStringLiteral("\t\n\u0001\""), QStringLiteral("\u00e9\u4e2d"),
                            QStringLiteral("😀"), QString(QChar(char16_t(0xDC00))), QString(300, u'w')};
  const auto pick = [&](const auto &from) -> const QString & { return from[rng() % std::size(from)]; };
  const auto counter = [&] { return qint64(rng() % 4 == 0 ? rng() % 9007199254740991 : rng() % 100); };
  QByteArray gathered;
  QByteArray expected;
  for (int list = 0; list < 300; ++list) {
    DocOpList ops;
    const int count = int(rng() % 12);
    for (int k = 0; k < count; ++k) {
      switch (rng() % 4) {
        case 0: ops.addDelete(pick(names), counter(), qint64(rng() % 50) + 1); break;
        case 1: {
          json::Value value = rng() % 2 ? json::Value(pick(pieces)) : json::Value(json::Array{1.5, pick(names), {}});
          ops.add(DocRegisterOp{pick(names), std::move(value), counter(), pick(names)});
          break;
        }
        default: {
          QString text;
          for (int n = int(rng() % 4); n >= 0; --n) text += pick(pieces);
          const bool root = rng() % 5 == 0;
          ops.addInsert(pick(names), counter(), root ? nullptr : &pick(names), counter(), rng() % 2, text, rng() % 3 == 0);
        }
      }
    }
    SCOPED_TRACE(list);
    const QByteArray own = json::encodeUtf8(json::Value(ops.toJson()));
    ASSERT_EQ(ops.toUtf8(), own);
    // A list that took them from another writes them alike.
    DocOpList copied;
    copied.append(ops);
    ASSERT_EQ(copied.toUtf8(), own);
    // Now and then a buffer that starts empty or with little room.
    if (rng() % 10 == 0) gathered = QByteArray(), expected = QByteArray();
    if (rng() % 10 == 0) gathered.squeeze();
    ops.appendUtf8(gathered);
    expected += own;
    ASSERT_EQ(gathered, expected);
  }

  json::Value deep(1);
  for (int i = 0; i < json::kMaxDepth; ++i) deep = json::Value(json::Array{deep});
  DocOpList refused;
  refused.addInsert(u"a", 1, nullptr, 0, false, u"text");
  refused.add(DocRegisterOp{QStringLiteral("deep"), deep, 1, QStringLiteral("me")});
  const QByteArray before = gathered;
  EXPECT_THROW(refused.appendUtf8(gathered), json::EncodeError);
  EXPECT_EQ(gathered, before);
}

TEST(NoteDocBatchTest, TextThatIsNoArrayAppliesNothing) {
  const char *cases[] = {"", "{\"ops\":[]}", "\"i\"", "[[\"i\",\"a\",0,null,null,\"R\",\"x\"]", "[1,]", "[] []",
                         "[\"\xff\"]"};
  for (const char *text : cases) {
    SCOPED_TRACE(text);
    NoteDoc doc(QStringLiteral("me"));
    DocOpList sent;
    doc.localReplace(0, 0, u"kept", sent);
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
