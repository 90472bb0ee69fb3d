// The editor's reading of markdown: spans, conceals, glyphs and line prefixes per construct.
#include "editor/markdown/inline_markers.h"
#include "editor/markdown/markdown_span_parse.h"

#include <gtest/gtest.h>

#include <QtMessageHandler>

#include "testing/test_environment.h"

namespace tuvo::markdown {
using namespace Qt::StringLiterals;

// GoogleTest finds PrintTo by argument-dependent lookup, so these overloads stand in the namespace
// of the types they print and outside the unnamed one below. A failed comparison then shows
// offsets and names instead of raw bytes.
void PrintTo(const MarkdownSpan &s, std::ostream *os) {
  *os << toString(s).toStdString();
}
void PrintTo(const MarkdownConceal &c, std::ostream *os) {
  *os << toString(c).toStdString();
}
void PrintTo(const MarkdownListItem &i, std::ostream *os) {
  *os << toString(i).toStdString();
}
// The bracket pair shows that ranges are half open: the unit at end is the first one outside.
void PrintTo(const TextRange &r, std::ostream *os) {
  *os << '[' << r.start << ',' << r.end << ')';
}

namespace {

using S = MarkdownStyle;
using R = MarkdownReveal;

SpansPtr read(const QString &text) {
  return parseMarkdownSpans(text);
}

// Looks for one exact record, wherever it stands in the list. A wider span of the same style, or
// two touching ones that cover the range together, do not count.
bool hasSpan(const MarkdownSpans &s, qsizetype a, qsizetype b, MarkdownStyle style) {
  return s.spans.contains(MarkdownSpan{SpanOffset(a), SpanOffset(b), style});
}

// A conceal reads start, end, reveal, owner start and end, content start and end. The Syntax span
// covers the hash alone, while the conceal and the line prefix also take the blank after it, so
// hiding [0,2) leaves "Title" at the line's edge.
TEST(MarkdownSpanCollector, AtxHeading) {
  const auto s = read(u"# Title"_s);
  EXPECT_TRUE(hasSpan(*s, 0, 7, S::Heading1));
  EXPECT_TRUE(hasSpan(*s, 0, 1, S::Syntax));
  ASSERT_EQ(s->conceals.size(), 1);
  EXPECT_EQ(s->conceals[0], (MarkdownConceal{0, 2, R::Never, 0, 7, 0, 7}));
  EXPECT_EQ(s->linePrefixes, (QList<SpanRange>{{0, 2}}));
  EXPECT_EQ(s->tail, Tail::Closed);

  const auto closing = read(u"## Title ##"_s);
  EXPECT_TRUE(hasSpan(*closing, 9, 11, S::Syntax));
  // The owner of the closing hashes begins at 8, the blank before them, and not at the start of
  // the heading.
  EXPECT_TRUE(closing->conceals.contains(MarkdownConceal{9, 11, R::Edges, 8, 11, 8, 11}));

  // Without a blank after the hash there is no heading at all, but a hash alone on its line is
  // one. It has no words, so its marker gets no conceal and stays visible.
  EXPECT_TRUE(read(u"#Title"_s)->spans.isEmpty());
  const auto lone = read(u"#"_s);
  EXPECT_TRUE(hasSpan(*lone, 0, 1, S::Heading1));
  EXPECT_TRUE(lone->conceals.isEmpty());
}

// Offsets in "- [x] done": dash 0, box 2 to 5, words from 6. The single ornament is the checkbox,
// so a task draws no bullet, and its dash with the blank is hidden under Never. The line prefix
// runs up to the words and takes in dash, box and both blanks.
TEST(MarkdownSpanCollector, CheckedTask) {
  const auto s = read(u"- [x] done"_s);
  ASSERT_EQ(s->taskBoxes.size(), 1);
  EXPECT_EQ(s->taskBoxes[0], (TaskBoxSpan{2, true}));
  ASSERT_EQ(s->ornaments.size(), 1);
  EXPECT_EQ(s->ornaments[0], (InlineGlyphSpan{MarkdownOrnamentKind::Checkbox, 2, 5, 0, true}));
  EXPECT_TRUE(s->conceals.contains(MarkdownConceal{0, 2, R::Never, 0, 10, 0, 10}));
  EXPECT_TRUE(hasSpan(*s, 6, 10, S::DoneTask));
  EXPECT_TRUE(hasSpan(*s, 2, 5, S::TaskBox));
  ASSERT_EQ(s->listItems.size(), 1);
  EXPECT_EQ(s->listItems[0], (MarkdownListItem{0, 0, 1, 2, 6, 0, false, false}));
  EXPECT_EQ(s->linePrefixes, (QList<SpanRange>{{0, 6}}));
  EXPECT_EQ(s->blockMarkers, (QList<SpanRange>{{0, 1}, {2, 5}}));
  EXPECT_EQ(s->tail, Tail::List);
}

// An ordered marker is styled as text and gets no glyph, unlike a bullet. In the nested case the
// second line starts at 4 and its dash is at 6: the item keeps both offsets, and the prefix [4,8)
// includes the indentation.
TEST(MarkdownSpanCollector, Lists) {
  const auto ordered = read(u"1. one"_s);
  EXPECT_TRUE(hasSpan(*ordered, 0, 2, S::ListMarker));
  EXPECT_TRUE(ordered->ornaments.isEmpty());
  EXPECT_EQ(ordered->linePrefixes, (QList<SpanRange>{{0, 3}}));

  const auto nested = read(u"- a\n  - b"_s);
  ASSERT_EQ(nested->ornaments.size(), 2);
  EXPECT_EQ(nested->ornaments[1], (InlineGlyphSpan{MarkdownOrnamentKind::Bullet, 6, 8, 1, false}));
  EXPECT_EQ(nested->listItems[1], (MarkdownListItem{4, 6, 7, std::nullopt, 8, 1, false, false}));
  EXPECT_EQ(nested->linePrefixes, (QList<SpanRange>{{0, 2}, {4, 8}}));

  const auto quoted = read(u"> - a"_s);
  ASSERT_EQ(quoted->listItems.size(), 1);
  EXPECT_TRUE(quoted->listItems[0].quoted);
}

// A star between two word characters stays plain text, so products and names such as a*b are not
// styled.
TEST(MarkdownSpanCollector, EmphasisNeedsWordBoundaries) {
  EXPECT_TRUE(read(u"a*b*c"_s)->spans.isEmpty());
  EXPECT_TRUE(read(u"x**y**"_s)->spans.isEmpty());
  const auto strong = read(u"**y**"_s);
  EXPECT_TRUE(hasSpan(*strong, 0, 5, S::Strong));
  EXPECT_EQ(strong->strippedRanges, (QList<SpanRange>{{0, 2}, {3, 5}}));
  EXPECT_TRUE(strong->conceals.contains(MarkdownConceal{0, 2, R::Edges, 0, 5, 2, 3}));
  // Such stars become U+E000 before the parse, one unit for one unit, so tree offsets still fit
  // the note text. The pair in "(*x*)" is kept, while the star between "%" and "(" is replaced
  // too.
  EXPECT_EQ(scanInlineMarkers(u"2**3 a*b (*x*) %*(y"_s), u"2\uE000\uE0003 a\uE000b (*x*) %\uE000(y"_s);
}

TEST(MarkdownSpanCollector, OffsetsAreUtf16Units) {
  const QString text = u"😀İ **b**"_s;
  const auto s = read(text);
  EXPECT_TRUE(hasSpan(*s, 4, 9, S::Strong));
}

// Two dashes under a paragraph are not enough for a heading, three are. The Heading2 span ends at
// 5, after the line break, and the underline [5,8) becomes a rule whose conceal is owned by the
// whole heading.
TEST(MarkdownSpanCollector, SetextAndQuotes) {
  EXPECT_TRUE(read(u"para\n--"_s)->spans.isEmpty());
  const auto h2 = read(u"para\n---"_s);
  EXPECT_TRUE(hasSpan(*h2, 0, 5, S::Heading2));
  EXPECT_TRUE(h2->blocks.contains(BlockDecorationSpan{MarkdownBlockKind::Rule, 5, 8, 0}));
  EXPECT_TRUE(h2->conceals.contains(MarkdownConceal{5, 8, R::Block, 0, 8, 0, 8}));

  const auto q = read(u"> > quote"_s);
  EXPECT_TRUE(hasSpan(*q, 0, 9, S::Quote));
  // Quote depth counts from 1, so the inner quote has depth 2. List depth counts from 0.
  EXPECT_TRUE(q->blocks.contains(BlockDecorationSpan{MarkdownBlockKind::Quote, 2, 9, 2}));
  EXPECT_TRUE(q->conceals.contains(MarkdownConceal{0, 2, R::Never, 0, 9, 0, 9}));
  EXPECT_EQ(q->blockMarkers, (QList<SpanRange>{{0, 1}, {2, 3}}));
}

// The fence with its language fills 0 to 5 and the break is at 5, so the code lines are [6,11) and
// [12,17), each without its line break.
TEST(MarkdownSpanCollector, CodeBlocks) {
  const auto js = read(u"```js\nlet a\nlet b\n```\n"_s);
  ASSERT_EQ(js->codeBlocks.size(), 1);
  EXPECT_EQ(js->codeBlocks[0].language, u"js"_s);
  EXPECT_EQ(js->codeBlocks[0].lines, (QList<TextRange>{{6, 11}, {12, 17}}));
  EXPECT_EQ(js->tail, Tail::Closed);
  EXPECT_EQ(js->codeBlockRanges.size(), 1);

  // A fence that is never closed still styles everything to the end of the text, here 8 units, and
  // reports the tail as Open, since text typed after it would belong to the block.
  const auto open = read(u"```\ncode"_s);
  EXPECT_TRUE(open->codeBlocks.isEmpty());
  EXPECT_TRUE(hasSpan(*open, 0, 8, S::CodeBlock));
  EXPECT_EQ(open->tail, Tail::Open);
  EXPECT_EQ(read(u"<div>\nx"_s)->tail, Tail::Open);
}

// A matched pair styles what lies between the tags and treats the tags as syntax. Both tags share
// the owner [2,10), and the content [5,6) is the "w". A closing tag without a partner is styled as
// Html instead.
TEST(MarkdownSpanCollector, InlineTagsAndEscapes) {
  const auto u = read(u"a <u>w</u> b"_s);
  EXPECT_TRUE(hasSpan(*u, 5, 6, S::Underline));
  EXPECT_TRUE(hasSpan(*u, 2, 5, S::Syntax));
  EXPECT_TRUE(hasSpan(*u, 6, 10, S::Syntax));
  EXPECT_EQ(u->strippedRanges, (QList<SpanRange>{{2, 5}, {6, 10}}));
  EXPECT_TRUE(u->conceals.contains(MarkdownConceal{2, 5, R::Edges, 2, 10, 5, 6}));
  EXPECT_TRUE(hasSpan(*read(u"a </u> b"_s), 2, 6, S::Html));

  // Only the backslash is syntax and stripped; the star it protects remains as the content [1,2).
  const auto esc = read(u"\\*x"_s);
  EXPECT_TRUE(hasSpan(*esc, 0, 1, S::Syntax));
  EXPECT_EQ(esc->strippedRanges, (QList<SpanRange>{{0, 1}}));
  EXPECT_EQ(esc->conceals, (QList<MarkdownConceal>{{0, 1, R::Edges, 0, 2, 1, 2}}));
}

TEST(MarkdownSpanCollector, LinksAndAddresses) {
  // Both stars stand between letters and are masked for the parse, so this also checks that the
  // destination gets its star back.
  const auto l = read(u"[a*b](http://x.io/a*b)"_s);
  ASSERT_EQ(l->links.size(), 1);
  EXPECT_EQ(l->links[0], (LinkSpan{1, 4, u"http://x.io/a*b"_s}));
  EXPECT_EQ(l->linkDestinations, (QList<SpanRange>{{6, 21}}));
  EXPECT_TRUE(hasSpan(*l, 1, 4, S::Link));

  // With no link text the range between the brackets would be empty, so the link covers the whole
  // construct.
  const auto empty = read(u"[](http://x.io)"_s);
  ASSERT_EQ(empty->links.size(), 1);
  EXPECT_EQ(empty->links[0].start, 0);
  EXPECT_EQ(empty->links[0].end, 15);

  // A bare address is no LinkSpan and has no style here; it is reported as an autolink range
  // alone.
  const auto bare = read(u"see www.x.io now"_s);
  EXPECT_TRUE(bare->links.isEmpty());
  EXPECT_EQ(bare->autolinkRanges, (QList<SpanRange>{{4, 12}}));
  EXPECT_TRUE(bare->spans.isEmpty());

  EXPECT_TRUE(read(u"[a]: http://x.io\n"_s)->hasLinkReferences);
}

// An address inside link text could be read a second time as an autolink. The outer link has to
// win, with its own destination, and leave no autolink range behind.
TEST(MarkdownSpanCollector, AddressAsLinkTextIsOneLink) {
  struct Case {
    QString text;
    LinkSpan link;
  };
  // Link ranges cover the text between the brackets. For an image that text starts at 2, after the
  // exclamation mark and the bracket.
  const QList<Case> cases = {
      {u"[https://example.com](https://example.com)"_s, {1, 20, u"https://example.com"_s}},
      {u"[see www.a.io](c)"_s, {1, 13, u"c"_s}},
      {u"![http://a.io x](c)"_s, {2, 15, u"c"_s}},
  };
  for (const Case &c : cases) {
    const auto s = read(c.text);
    EXPECT_EQ(s->links, QList<LinkSpan>{c.link}) << c.text.toStdString();
    EXPECT_TRUE(s->autolinkRanges.isEmpty()) << c.text.toStdString();
  }
}

// The two rows are the header and one body row; the delimiter line is kept as a range of its own.
// The last line repeats a formula and a break outside the table: that formula is listed in maths,
// that break is not listed in tableBreaks.
TEST(MarkdownSpanCollector, TablesAndFormulas) {
  const QString text = u"| a | $x$ |\n| :-: | --: |\n| 1<br>2 | *3* |\n\n$y$ and <br>"_s;
  const auto s = read(text);
  ASSERT_EQ(s->tables.size(), 1);
  const TableSpan &t = s->tables[0];
  EXPECT_EQ(t.rows.size(), 2);
  EXPECT_EQ(t.alignments, (QList<MarkdownCellAlign>{MarkdownCellAlign::Center, MarkdownCellAlign::End}));
  const TableCellSpan &three = t.rows[1].cells[1];
  EXPECT_EQ(text.mid(three.start, three.end - three.start).trimmed(), u"*3*"_s);
  EXPECT_EQ(text.mid(t.delimiterStart, t.delimiterEnd - t.delimiterStart), u"| :-: | --: |"_s);
  ASSERT_EQ(s->tableBreaks.size(), 1);
  EXPECT_EQ(text.mid(s->tableBreaks[0].start, 4), u"<br>"_s);
  ASSERT_EQ(s->maths.size(), 1);  // the formula in the cell is styled but not listed
  EXPECT_EQ(s->maths[0].latex, u"y"_s);
  EXPECT_TRUE(hasSpan(*s, 6, 9, S::Math));

  const auto display = read(u"$$\nE=mc^2\n$$"_s);
  ASSERT_EQ(display->maths.size(), 1);
  EXPECT_TRUE(display->maths[0].display);
  // The line breaks next to the dollar signs are not part of the formula text.
  EXPECT_EQ(display->maths[0].latex, u"E=mc^2"_s);
}

TEST(MarkdownSpanCollector, EmptyTextIsTheSharedEmptyTable) {
  // This compares pointers, so an equal but separate empty table would fail.
  EXPECT_EQ(read(QString()), MarkdownSpans::empty());
}

// Qt takes a plain function pointer as message handler, which cannot carry state, so the messages
// are collected in a global.
QStringList g_logged;
void capture(QtMsgType, const QMessageLogContext &, const QString &message) {
  g_logged << message;
}

TEST(MarkdownSpanCollector, FailedParseGivesEmptySpansAndOneReport) {
  g_logged.clear();
  const QtMessageHandler previous = qInstallMessageHandler(capture);
  const SpansPtr s = parseMarkdownSpansWith(
      u"**x**"_s, [](QStringView, const ParseOptions &) -> Document { throw std::runtime_error("boom"); });
  // The handler applies to the whole process. It is put back before the checks because a failing
  // ASSERT returns at once and would leave it installed.
  qInstallMessageHandler(previous);
  EXPECT_EQ(s, MarkdownSpans::empty());
  ASSERT_EQ(g_logged.size(), 1);
  EXPECT_TRUE(g_logged[0].contains(u"while reading a note as markdown"_s));
}

// Recursion over the tree, one call per level, could overflow the stack with 100000 nested quotes
// and end the test process. Each star in the second text can open emphasis but not close it, so
// the openers pile up. Coming back from that read is the whole check.
TEST(MarkdownSpanCollector, DeepNestingDoesNotExhaustTheStack) {
  const auto quotes = read(QString(100000, u'>'));
  EXPECT_FALSE(quotes->blocks.isEmpty());
  QString stars;
  for (int i = 0; i < 50000; ++i) stars += u"*a "_s;
  EXPECT_NO_FATAL_FAILURE((void)read(stars));
}

}  // namespace
}  // namespace tuvo::markdown
