/*
 * Checks how anchors are read, written and keyed, and how a note resolves them as its text
 * changes. The second test edits one document from top to bottom, so each block relies on the text
 * and the anchor left by the blocks before it.
 */
#include "model/note_doc.h"

#include "core/json/json.h"
#include "testing/test_environment.h"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

using namespace Qt::StringLiterals;

using json::Value;

TEST(DocAnchorTest, ParseAndKeyForms) {
  EXPECT_EQ(DocAnchor::parse(Value()), DocAnchor{});
  EXPECT_FALSE(DocAnchor::parse(json::parse(u"[\""_s + QString(65, u'r') + u"\",5]"_s)));
  EXPECT_TRUE(DocAnchor::parse(json::parse(u"[\""_s + QString(64, u'r') + u"\",5]"_s)));
  EXPECT_FALSE(DocAnchor::parse(json::parse(uR"(["a",-1])")));
  EXPECT_FALSE(DocAnchor::parse(json::parse(uR"(["a",5,1])")));
  EXPECT_FALSE(DocAnchor::parse(json::parse(uR"(["",5])")));
  EXPECT_EQ(DocAnchor::parse(json::parse(uR"(["a",5.7])"))->id->counter, 5);
  EXPECT_EQ(json::encode(DocAnchor{DocId{u"a"_s, 3}}.toJson()), u"[\"a\",3]");
  EXPECT_EQ(DocAnchor{}.toJson(), Value());

  // The replica itself holds a colon, so a split at the first one would leave "a:17", which does
  // not read as a counter.
  const auto key = DocAnchor::parseKey(u"dev:a:17");
  ASSERT_TRUE(key);
  EXPECT_EQ(key->id, (DocId{u"dev:a"_s, 17}));
  EXPECT_FALSE(DocAnchor::parseKey(u":17"));
  EXPECT_FALSE(DocAnchor::parseKey(u"dev17"));
  EXPECT_FALSE(DocAnchor::parseKey(u"dev:x"));
  EXPECT_FALSE(DocAnchor::parseKey(u"dev:-1"));
}

TEST(DocAnchorTest, AnchorsFollowTheirUnits) {
  NoteDoc doc(u"me"_s);
  DocOpList sent;
  doc.localReplace(0, 0, u"one\ntwo\nthree", sent);
  EXPECT_EQ(doc.anchorAt(0), DocAnchor{});
  EXPECT_EQ(doc.anchorAt(-5), DocAnchor{});
  // The thirteen units took counters 0 to 12, and an offset past the end names the last.
  EXPECT_EQ(doc.anchorAt(999), (DocAnchor{DocId{u"me"_s, 12}}));
  const DocAnchor w = doc.anchorAt(7);  // the "o" of two
  // The anchor names the unit before offset 7, and anchorOffset gives that unit's own offset: 6,
  // not 7.
  EXPECT_EQ(doc.anchorOffset(w), 6);
  EXPECT_EQ(doc.anchorOffset(DocAnchor{}), std::nullopt);
  EXPECT_FALSE(doc.isAnchorKnown(DocAnchor{DocId{u"ghost"_s, 1}}));
  EXPECT_TRUE(doc.isAnchorKnown(DocAnchor{}));

  doc.localReplace(0, 0, u"zero\n", sent);
  EXPECT_EQ(doc.anchorOffset(w), 11);
  const DocTextRange lines[] = {{0, 4}, {5, 8}, {9, 12}, {13, 18}};
  EXPECT_EQ(doc.offsetOfAnchor(lines, w.key()), 2);

  // The anchored unit alone deleted inside its line: still that line.
  doc.localReplace(11, 1, {}, sent);
  EXPECT_EQ(doc.text(), u"zero\none\ntw\nthree");
  // With the "o" gone, offset 11 is where the line feed now stands, and the inclusive end of {9,
  // 11} keeps it on the line at index 2.
  EXPECT_EQ(doc.anchorOffset(w), 11);
  const DocTextRange after[] = {{0, 4}, {5, 8}, {9, 11}, {12, 17}};
  EXPECT_EQ(doc.offsetOfAnchor(after, w.key()), 2);

  // The whole line with its line feed deleted: the anchor names nothing any more.
  doc.localReplace(9, 3, {}, sent);
  EXPECT_EQ(doc.text(), u"zero\none\nthree");
  EXPECT_EQ(doc.anchorOffset(w), std::nullopt);
  const DocTextRange last[] = {{0, 4}, {5, 8}, {9, 13}};
  // A deleted unit, a malformed key and an unknown replica all give the same -1.
  EXPECT_EQ(doc.offsetOfAnchor(last, w.key()), -1);
  EXPECT_EQ(doc.offsetOfAnchor(last, u"nonsense"), -1);
  EXPECT_EQ(doc.offsetOfAnchor(last, u"ghost:3"), -1);
}

}  // namespace
}  // namespace tuvo
