// Source and marker ranges of the tree: what the editor's styling hides and shows.
#include "editor/markdown/markdown_parser.h"

#include <gtest/gtest.h>

#include "testing/test_environment.h"

namespace tuvo::markdown {
namespace {

// The first node of `kind` in document order, or kNoNode.
NodeId findKind(const Document &doc, Kind kind, int skip = 0) {
  // The walk starts at the root and visits nodes in document order. The kind test comes first in
  // the condition, so skip counts down only on nodes of the wanted kind: with skip = 2 the third
  // match is returned.
  for (NodeId id = doc.root(); id != kNoNode; id = doc.nextInOrder(id, doc.root())) {
    if (doc.node(id).kind == kind && skip-- == 0) return id;
  }
  return kNoNode;
}

// Gives the node's range, then the text and start of each marker in list order. A marker's end is
// not printed, but a wrong one would change the quoted text, so comparing the string checks both
// ends.
QString describe(const Document &doc, NodeId id) {
  const Node &n = doc.node(id);
  QString out = QStringLiteral("[%1,%2)").arg(n.start).arg(n.end);
  for (const Range &m : n.markers) out += QStringLiteral(" %1@%2").arg(doc.textOf(m)).arg(m.start);
  return out;
}

struct RangeCase {
  const char16_t *markdown;
  Kind kind;
  const char16_t *expected;  // "[start,end) marker@start …"
};

class MarkerRanges : public ::testing::TestWithParam<RangeCase> {};

// The assertion on the id has to stop the test before describe reads the node. Both checks print
// the tree dump, so a failure shows what was parsed instead.
TEST_P(MarkerRanges, AreExact) {
  const RangeCase &c = GetParam();
  const Document doc = parse(QString::fromUtf16(c.markdown), ParseOptions::withOwnSyntaxes());
  const NodeId id = findKind(doc, c.kind);
  ASSERT_NE(id, kNoNode) << doc.debugDump().toStdString();
  EXPECT_EQ(describe(doc, id), QString::fromUtf16(c.expected)) << doc.debugDump().toStdString();
}

// Some cases fix choices that are easy to break. In "***both***" the outer pair is the Emphasis,
// so StrongEmphasis starts at 1. The "#" in "  ### x#" belongs to the title because no blank
// precedes it. The hard break spans two spaces and the newline, but its marker is just the spaces,
// hence three spaces in the expected string: one separator and two of marker. A table's single
// marker is its whole delimiter row.
INSTANTIATE_TEST_SUITE_P(
    Tree, MarkerRanges,
    ::testing::Values(
        RangeCase{u"# Title", Kind::AtxHeading, u"[0,7) #@0"},
        RangeCase{u"## Title ##  ", Kind::AtxHeading, u"[0,11) ##@0 ##@9"},
        RangeCase{u"  ### x#", Kind::AtxHeading, u"[2,8) ###@2"},
        RangeCase{u"Title\n===", Kind::SetextHeading, u"[0,9) ===@6"},
        RangeCase{u"a *em* b", Kind::Emphasis, u"[2,6) *@2 *@5"},
        RangeCase{u"***both***", Kind::StrongEmphasis, u"[1,9) **@1 **@7"},
        RangeCase{u"***both***", Kind::Emphasis, u"[0,10) *@0 *@9"},
        RangeCase{u"x ~~gone~~", Kind::Strikethrough, u"[2,10) ~~@2 ~~@8"},
        RangeCase{u"a ``co`de`` b", Kind::CodeSpan, u"[2,11) ``@2 ``@9"},
        RangeCase{u"[text](http://a.b \"t\")", Kind::Link, u"[0,22) [@0 ]@5 (@6 )@21"},
        RangeCase{u"![alt](p.png)", Kind::Image, u"[0,13) ![@0 ]@5 (@6 )@12"},
        RangeCase{u"[ref][lbl]\n\n[lbl]: /u", Kind::Link, u"[0,10) [@0 ]@4 [@5 ]@9"},
        RangeCase{u"see <http://a.b>", Kind::Autolink, u"[4,16) <@4 >@15"},
        RangeCase{u"- item", Kind::ListItem, u"[0,6) -@0"},
        RangeCase{u"  12) item", Kind::ListItem, u"[2,10) 12)@2"},
        RangeCase{u"- [ ] open", Kind::ListItem, u"[0,10) -@0 [ ]@2"},
        RangeCase{u"* [x] done", Kind::ListItem, u"[0,10) *@0 [x]@2"},
        RangeCase{u"> a\n> b", Kind::Blockquote, u"[0,7) >@0 >@4"},
        RangeCase{u"```js\ncode\n```", Kind::FencedCodeBlock, u"[0,14) ```@0 ```@11"},
        RangeCase{u"---", Kind::ThematicBreak, u"[0,3) -@0 -@1 -@2"},
        RangeCase{u"a\\*b", Kind::BackslashEscape, u"[1,3) \\@1"},
        RangeCase{u"a  \nb", Kind::HardLineBreak, u"[1,4)   @1"},
        RangeCase{u"| a |\n| - |", Kind::Table, u"[0,11) | - |@6"},
        RangeCase{u"$x$", Kind::Math, u"[0,3) $@0 $@2"},
        RangeCase{u"$$\nE=mc^2\n$$", Kind::DisplayMath, u"[0,12) $$@0 $$@10"},
        RangeCase{u"[a]: /x\n", Kind::LinkReferenceDefinition, u"[0,7) [@0 ]@2 :@3"}));

// The emoji takes units 0 and 1, the space 2, the dotted capital 3 and the next space 4, so the
// strong text starts at 5. Counting code points would give 4.
TEST(TreeRanges, OffsetsAreUtf16Units) {
  // "😀" is two units, "İ" one (its lower case would be two).
  const QString text = QStringLiteral("😀 İ **b** 😀");
  const Document doc = parse(text, ParseOptions::withOwnSyntaxes());
  const NodeId strong = findKind(doc, Kind::StrongEmphasis);
  ASSERT_NE(strong, kNoNode);
  EXPECT_EQ(describe(doc, strong), QStringLiteral("[5,10) **@5 **@8"));
  EXPECT_EQ(doc.textOf({doc.node(strong).start, doc.node(strong).end}), QStringLiteral("**b**"));
}

// A node's range is one continuous piece of the source, so emphasis running over two quoted lines
// includes the "> " that opens the second. The item mixes "\n" and "\r\n" and must still reach the
// end of the text.
TEST(TreeRanges, LinesInsideQuotesAndListsMapBack) {
  const QString text = QStringLiteral("> a *b\n> c* d\n\n- x\n  **y**\r\n  z");
  const Document doc = parse(text);
  const NodeId em = findKind(doc, Kind::Emphasis);
  ASSERT_NE(em, kNoNode);
  EXPECT_EQ(doc.textOf({doc.node(em).start, doc.node(em).end}), QStringLiteral("*b\n> c*"));
  const NodeId strong = findKind(doc, Kind::StrongEmphasis);
  EXPECT_EQ(doc.textOf({doc.node(strong).start, doc.node(strong).end}), QStringLiteral("**y**"));
  const NodeId item = findKind(doc, Kind::ListItem);
  EXPECT_EQ(doc.node(item).end, text.size());
}

// Attributes are compared as strings, numbers included. Only the first word of the info string "py
// extra" becomes the language, and the skip argument of findKind picks the first, second and third
// head cell.
TEST(TreeRanges, AttributesOfTheContract) {
  const Document doc = parse(QStringLiteral("### h\n\n3. [x] t\n\n```py extra\nx\n```\n\n| a | b | c |\n|:-|:-:|-:|\n"));
  EXPECT_EQ(doc.node(findKind(doc, Kind::AtxHeading)).attribute(u"level"), QStringLiteral("3"));
  const Node &item = doc.node(findKind(doc, Kind::ListItem));
  EXPECT_EQ(item.attribute(u"number"), QStringLiteral("3"));
  EXPECT_EQ(item.attribute(u"taskListItem"), QStringLiteral("checked"));
  EXPECT_EQ(doc.node(findKind(doc, Kind::FencedCodeBlock)).attribute(u"language"), QStringLiteral("py"));
  EXPECT_EQ(doc.node(findKind(doc, Kind::TableHeadCell, 0)).attribute(u"textAlign"), QStringLiteral("left"));
  EXPECT_EQ(doc.node(findKind(doc, Kind::TableHeadCell, 1)).attribute(u"textAlign"), QStringLiteral("center"));
  EXPECT_EQ(doc.node(findKind(doc, Kind::TableHeadCell, 2)).attribute(u"textAlign"), QStringLiteral("right"));
}

// The blank line must keep its own child with empty text. If it were dropped, the children would
// no longer match the lines of the block one to one.
TEST(TreeRanges, FencedCodeHasOneTextNodePerLine) {
  const Document doc = parse(QStringLiteral("```\na\n\nbc\n```"));
  const NodeId code = findKind(doc, Kind::FencedCodeBlock);
  QStringList lines;
  for (NodeId c : doc.children(code)) lines << doc.node(c).text;
  EXPECT_EQ(lines, (QStringList{QStringLiteral("a"), QString(), QStringLiteral("bc")}));
}

// The reference stands before its definition, so it can only resolve once the whole text is read.
// The destination node's range keeps the angle brackets, while the link's attribute holds the bare
// address. Brackets without a definition do not count as a link reference.
TEST(TreeRanges, LinkReferencesAreCountedAndKeepTheirDestination) {
  const Document doc = parse(QStringLiteral("[x]\n\n[x]: <http://a.b> 'T'\n"));
  EXPECT_TRUE(doc.hasLinkReferences());
  const NodeId def = findKind(doc, Kind::LinkReferenceDefinition);
  const NodeId dest = findKind(doc, Kind::LinkReferenceDefinitionDestination);
  EXPECT_EQ(doc.node(dest).parent, def);
  EXPECT_EQ(doc.textOf({doc.node(dest).start, doc.node(dest).end}), QStringLiteral("<http://a.b>"));
  EXPECT_EQ(doc.node(findKind(doc, Kind::Link)).attribute(u"destination"), QStringLiteral("http://a.b"));
  EXPECT_FALSE(parse(QStringLiteral("[x] no definition")).hasLinkReferences());
}

}  // namespace
}  // namespace tuvo::markdown
