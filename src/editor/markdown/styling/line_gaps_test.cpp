// Gaps and line metrics with the fixed-width measurer (8 px a unit, so g = 27).
#include "editor/markdown/styling/line_gaps.h"

#include "testing/editor/styling_test_support.h"
#include "testing/test_environment.h"

namespace tuvo::markdown {

// GoogleTest finds this printer by argument-dependent lookup, so it must stay in the namespace of
// Gap; moved into the unnamed namespace below it would not be found.
void PrintTo(const Gap &g, std::ostream *os) {
  *os << "Gap(" << g.start << ',' << g.end << ',' << g.spacing << ')';
}
void PrintTo(const LineMetrics &m, std::ostream *os) {
  *os << "LineMetrics(" << m.start << ',' << m.end << ',' << m.inset << ',' << m.lineHeight << ')';
}

namespace {

using namespace Qt::StringLiterals;
using testsupport::bodyStyle;
using testsupport::makeController;

// The controller lives only for this call, which is fine because the list is returned by value.
QList<Gap> listGapsOf(const QString &text) {
  auto c = makeController(text, 0);
  return c->listGaps(c->parsedNote(text), bodyStyle(c->theme()), 1);
}

// A failed size check leaves only this helper, not the calling test; it keeps the loop from
// indexing past the shorter list.
void expectGaps(const QList<Gap> &actual, const QList<Gap> &expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (qsizetype i = 0; i < actual.size(); ++i) {
    EXPECT_EQ(actual[i].start, expected[i].start) << i;
    EXPECT_EQ(actual[i].end, expected[i].end) << i;
    // Spacings are quotients such as -5 / 3, so they are compared with a tolerance.
    EXPECT_NEAR(actual[i].spacing, expected[i].spacing, 1e-9) << i;
  }
}

// Expected spacings are what a marker lacks to reach g: a dash and a blank take 16 px, so "- a"
// gets 11. A marker of several units shares the rest, which can be negative: a 24 px box and one
// more unit are 5 over 27, so each box unit gets -5 / 3.
TEST(LineGaps, ListMarkers) {
  struct Case {
    const char16_t *text;
    QList<Gap> gaps;
  };
  const Case cases[] = {
      {u"> a", {{0, 2, 6.8}}},
      {u"> > a", {{0, 2, 6.8}}},               // the nested marker gets none
      {u"- a", {{0, 1, 27 - 8 - 8}}},  // the text lands at g, as after "1. "
      {u"- a\n  - b", {{0, 1, 11.0}, {4, 6, (27 - 16) / 2.0}, {6, 7, 11}}},
      {u"1. a", {{2, 3, 27 - 16 - 8}}},
      {u"1000. a", {}},  // number, point and blank already wider than g
      {u"- [ ] a", {{2, 5, (27 - 8 - 24) / 3.0}}},
  };
  for (const Case &c : cases) {
    // Names the text in a failure, since expectGaps reports its own lines for every case.
    SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
    expectGaps(listGapsOf(QString::fromUtf16(c.text)), c.gaps);
  }
}

TEST(LineGaps, CheckboxesAndDetectedAddresses) {
  const QString text = u"t\n\u2610 a\n  \u2610 b\nsee www.a.org and [l](https://b.org)"_s;
  auto c = makeController(text, 0);
  const RunStyle style = bodyStyle(c->theme());
  // A reference to the controller's own list: deriving another text before the gaps are computed
  // would change it.
  const LinkPlaceList &links = c->refreshDerived(text);
  const QList<Gap> gaps = c->checkboxAndLinkGaps(text, c->plainCheckboxes(text), links, style, 1);
  // A gap follows its unit, so room before the address hangs on the blank ahead of it. The
  // markdown link on the same line gets no gap.
  const qsizetype blank = text.indexOf(u"www"_s) - 1;
  expectGaps(gaps, {{2, 3, (27 - 16) / 1.5}, {8, 9, (27 - 16) / 2.0}, {blank, blank + 1, 28}});
}

// The left padding follows unit 1, the blank before the opening backtick, and the right one
// follows unit 3, the last unit of the code.
TEST(LineGaps, CodeSpanPadding) {
  const QString text = u"a `x` b"_s;
  auto c = makeController(text, 0);
  expectGaps(c->codeSpanGaps(text, *c->parsedNote(text), 1), {{1, 2, 6}, {3, 4, 6}});
}

// Given unsorted on purpose. The entry at 6 starts inside [5, 8) and goes; the one at 8 stays
// because ends are exclusive.
TEST(LineGaps, JoinDropsOverlaps) {
  expectGaps(joinGaps({{5, 8, 1}, {0, 2, 1}, {6, 7, 1}, {8, 9, 1}}), {{0, 2, 1}, {5, 8, 1}, {8, 9, 1}});
}

TEST(LineMetrics, HiddenFencesAndCollapsedDelimiterRow) {
  const QString text = u"t\n```\nx\n```\nend\n\n| a | b |\n| - | - |\n| 1 | 2 |"_s;
  auto c = makeController(text, text.size());
  const qsizetype head = text.indexOf(u'|');
  const qsizetype body = text.lastIndexOf(u'\n') + 1;
  // A table not laid out keeps its rows as text: no row or delimiter metrics.
  c->setTableRowHeights({{head, 40}});
  const ParsedNotePtr parsed = c->parsedNote(text);
  const TableSpan table = parsed->spans().tables.first();
  EXPECT_EQ(c->lineMetrics(*parsed, c->concealMask()),
            (QList<LineMetrics>{{2, 5, 0, 44}, {6, 8, 15, 24}, {8, 11, 0, 18}, {head, head + 9, 0, 40}}));
  // The conceal mask counts a table as drawn once each of its rows has a height. With the body
  // row's added, the delimiter row collapses to 0.01.
  c->setTableRowHeights({{head, 40}, {body, 36}});
  const QList<LineMetrics> metrics = c->lineMetrics(*parsed, c->concealMask());
  EXPECT_EQ(metrics, (QList<LineMetrics>{{2, 5, 0, 44},
                                         {6, 8, 15, 24},
                                         {8, 11, 0, 18},
                                         {head, head + 9, 0, 40},
                                         {table.delimiterStart, table.delimiterEnd, 0, 0.01},
                                         {body, body + 9, 0, 36}}));
  // With the caret in the block the fences show and the body spans the whole block.
  c->setValue({text, {7, 7}, {-1, -1}});
  // Offset 7 is just behind the "x", so the inset body now starts at the opening fence, offset 2,
  // instead of at 6.
  const QList<LineMetrics> shown = c->lineMetrics(*c->parsedNote(text), c->concealMask());
  ASSERT_FALSE(shown.isEmpty());
  EXPECT_EQ(shown.first().inset, 15);
  EXPECT_EQ(shown.first().start, 2);
}

// The info string must not change the outcome for a bare fence: a 44 high head from offset 2. The
// second text adds tildes, extra words and a carriage return before the line break.
TEST(LineMetrics, AFenceWithALanguageHidesWholeAndBecomesTheHead) {
  for (const QString &text : {u"t\n```js\nx\n```\nend"_s, u"t\n~~~ python extra\r\nx\n~~~\nend"_s}) {
    SCOPED_TRACE(text.toStdString());
    auto c = makeController(text, text.size());
    const QList<LineMetrics> metrics = c->lineMetrics(*c->parsedNote(text), c->concealMask());
    ASSERT_FALSE(metrics.isEmpty());
    EXPECT_EQ(metrics.first().start, 2);
    EXPECT_EQ(metrics.first().lineHeight, 44);
  }
}

// Many blocks among many hidden ranges, whose list spans many blocks of its own: the fences
// of each are found hidden but for those of the block the caret is in.
TEST(LineMetrics, FencesOfManyBlocksAreFoundHiddenOneByOne) {
  const QString piece = u"Some **bold** and *it* and `c`.\n\n```\nx\n```\n\n"_s;
  const QString text = piece.repeated(400);
  const qsizetype shown = 137;
  const qsizetype caret = shown * piece.size() + piece.indexOf(u"x\n"_s);
  auto c = makeController(text, caret);
  // Without several storage blocks in the hidden list, the test would pass without crossing from
  // one to the next.
  ASSERT_GT(c->concealMask().hidden.blockCount(), 4);
  const QList<LineMetrics> metrics = c->lineMetrics(*c->parsedNote(text), c->concealMask());
  qsizetype heads = 0;
  for (const LineMetrics &m : metrics) {
    if (m.lineHeight != 44) continue;
    ++heads;
    // Dividing by the piece length gives the copy a head lies in: pieces are 44 units long, so
    // copy 137 covers 6028 to 6071.
    EXPECT_NE(m.start / piece.size(), shown) << m.start;
  }
  // One head for each of the 400 copies, less the one holding the caret.
  EXPECT_EQ(heads, 399);
}

TEST(LineMetrics, LineLayoutCarriesMetricsOrHangingIndent) {
  const QString text = u"t\n```\nx\n```\n- item"_s;
  auto c = makeController(text, 0);
  const auto line = c->lineLayoutFor(bodyStyle(c->theme()), 1);
  const LineLayout head = line(2, 5);
  EXPECT_EQ(head.lineHeight, 44);
  EXPECT_EQ(head.hangingIndent, 0);
  // The item's text starts at 14, two units after its line start at 12; the indent counts units,
  // not pixels.
  const LineLayout item = line(12, 18);
  EXPECT_FALSE(item.lineHeight.has_value());
  EXPECT_EQ(item.hangingIndent, 2);
}

TEST(RangeList, Covers) {
  const QList<TextRange> r{{0, 3}, {5, 9}};
  EXPECT_TRUE(rangeListCovers(r, 5, 9));
  EXPECT_TRUE(rangeListCovers(r, 6, 7));
  // Both ends lie in listed ranges, but the hole from 3 to 5 is uncovered.
  EXPECT_FALSE(rangeListCovers(r, 2, 6));
  // Ends are exclusive, so even an empty range at 9 is outside [5, 9).
  EXPECT_FALSE(rangeListCovers(r, 9, 9));
}

}  // namespace
}  // namespace tuvo::markdown
