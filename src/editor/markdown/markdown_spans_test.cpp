// The span records: shifting, table-only view, table lookup and the merge of chunks.
#include "editor/markdown/markdown_spans.h"
#include "editor/markdown/markdown_span_parse.h"

#include <gtest/gtest.h>

#include "testing/test_environment.h"

namespace tuvo::markdown {
using namespace Qt::StringLiterals;
namespace {

TEST(MarkdownSpans, ShiftingAListItemKeepsAnAbsentBox) {
  const MarkdownListItem plain{0, 0, 1, std::nullopt, 2, 0, false, false};
  // An absent box must stay absent after the move. Adding the distance to a missing value would
  // give a plain item a box at 10.
  EXPECT_FALSE(plain.shiftedBy(10).box);
  MarkdownListItem task = plain;
  task.box = 4;
  EXPECT_EQ(task.shiftedBy(10).box, 14);
  EXPECT_EQ(toString(task.shiftedBy(10)),
            u"MarkdownListItem(10, 10-11, box: 14, words: 12, depth: 0, ordered: false, quoted: false)"_s);
}

TEST(MarkdownSpans, TablesOnlyAndTableAt) {
  const QString text = u"**x** | a |\n\n| **b** | c |\n| - | - |\n\nafter"_s;
  const ParsedNote n(text, parseMarkdownSpans(text));
  // The copy returned by value(0) lives as long as this reference, so t stays usable to the end of
  // the test.
  const TableSpan &t = n.spans().tables.value(0);
  const ParsedNote &only = n.tablesOnly();
  // The same address twice shows that the view is built once and then kept by the note.
  EXPECT_EQ(&only, &n.tablesOnly());
  EXPECT_EQ(only.text(), text);
  EXPECT_EQ(only.spans().tables.size(), 1);
  for (const MarkdownSpan &s : only.spans().spans) EXPECT_TRUE(t.start <= s.start && s.end <= t.end);
  // Without this check the loop above would also pass on an empty list. The bold x lies before the
  // table and must be gone, while the bold b stays.
  EXPECT_FALSE(only.spans().spans.isEmpty());
  EXPECT_TRUE(only.spans().listItems.isEmpty());
  // The end offset still counts as in the table, although ranges are half-open; one unit further
  // does not.
  EXPECT_TRUE(n.tableAt(t.end));
  EXPECT_FALSE(n.tableAt(t.end + 1));

  const ParsedNote none(u"x"_s, parseMarkdownSpans(u"x"_s));
  EXPECT_EQ(none.tablesOnly().spansPtr(), MarkdownSpans::empty());
}

TEST(MarkdownSpans, ColumnCountAndMerge) {
  TableSpan t;
  t.alignments = {MarkdownCellAlign::Start, MarkdownCellAlign::Start};
  // The row has four cells against two alignments, so the widest count wins.
  t.rows = {TableRowSpan{0, 1, {{}, {}, {}, {}}, false}};
  EXPECT_EQ(t.columnCount(), 4);

  const SpansPtr a = parseMarkdownSpans(u"**a**\n\n"_s);
  const SpansPtr b = parseMarkdownSpans(u"- b"_s);
  EXPECT_EQ(MarkdownSpans::merge({{0, a}}), a);
  // The first chunk is 7 units long, five for the bold and two line breaks, so the second starts
  // at 7 and its marker moves from 0 to 7.
  const SpansPtr joined = MarkdownSpans::merge({{0, a}, {7, b}});
  EXPECT_EQ(joined->listItems.value(0).markerStart, 7);
  EXPECT_EQ(joined->tail, Tail::Closed);
  EXPECT_TRUE(joined->sameLists(*parseMarkdownSpans(u"**a**\n\n- b"_s)));
}

}  // namespace
}  // namespace tuvo::markdown
