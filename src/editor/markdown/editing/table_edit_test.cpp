// Row, column, alignment, width and cell edits of pipe tables.
#include "editor/markdown/editing/table_edit.h"
#include "editor/markdown/markdown_span_parse.h"

#include <gtest/gtest.h>

#include "testing/test_environment.h"

namespace tuvo::markdown {
using namespace Qt::StringLiterals;
namespace {

// Row numbers skip the delimiter line: 0 is the header, 1 is "1 | 2" and 2 is "3 | 4".
const QString kTable = u"| a | b |\n| --- | --- |\n| 1 | 2 |\n| 3 | 4 |"_s;

// Takes the first table of the text. The caret plays no part in choosing it.
TableEdit editOf(const QString &text, qsizetype caret = 0) {
  return TableEdit(EditorTextValue::withCaret(text, caret), parseMarkdownSpans(text)->tables.value(0));
}

QString after(const EditResult &r) {
  return r.value.text;
}

TEST(TableEdit, Rows) {
  const TableEdit e = editOf(kTable);
  // Inserting after the header lands below the delimiter row, not between the two lines.
  EXPECT_EQ(after(e.insertRowAfter(0)), u"| a | b |\n| --- | --- |\n|  |  |\n| 1 | 2 |\n| 3 | 4 |"_s);
  EXPECT_EQ(after(e.insertRowAfter(99)), kTable + u"\n|  |  |"_s);
  EXPECT_EQ(after(e.atLastRow()), kTable + u"\n|  |  |"_s);
  // A missing offset map is how these tests recognise that a guard refused the edit.
  EXPECT_FALSE(e.deleteRow(0).offsetMap);
  EXPECT_EQ(after(e.deleteRow(2)), u"| a | b |\n| --- | --- |\n| 1 | 2 |"_s);
  const QString swapped = u"| a | b |\n| --- | --- |\n| 3 | 4 |\n| 1 | 2 |"_s;
  // Moving 2 to 1 and 1 to 2 must give the same text, although the two directions build their
  // edits differently.
  EXPECT_EQ(after(e.moveRow(2, 1)), swapped);
  EXPECT_EQ(after(e.moveRow(1, 2)), swapped);
  EXPECT_FALSE(e.moveRow(1, 0).offsetMap);
}

TEST(TableEdit, Columns) {
  const TableEdit e = editOf(kTable);
  // Column -1 puts the new column in front of the first.
  EXPECT_EQ(after(e.insertColumnAfter(-1)), u"|  | a | b |\n| --- | --- | --- |\n|  | 1 | 2 |\n|  | 3 | 4 |"_s);
  EXPECT_EQ(after(e.deleteColumn(0)), u"| b |\n| --- |\n| 2 |\n| 4 |"_s);
  EXPECT_EQ(after(e.moveColumn(0, 1)), u"| b | a |\n| --- | --- |\n| 2 | 1 |\n| 4 | 3 |"_s);
  // Extra cells go, missing ones are filled.
  const TableEdit ragged = editOf(u"| a | b |\n|---|---|\n| 1 | 2 | 3 |\n| 4 |"_s);
  // The 3 is cut, the row with only 4 gets an empty second cell, and then the new column is added
  // to both. The delimiter row is also written anew with blanks around its dashes.
  EXPECT_EQ(after(ragged.insertColumnAfter(1)), u"| a | b |  |\n| --- | --- | --- |\n| 1 | 2 |  |\n| 4 |  |  |"_s);
  EXPECT_FALSE(editOf(u"| a |\n|---|\n| 1 |"_s).deleteColumn(0).offsetMap);
}

TEST(TableEdit, AlignmentAndWidth) {
  const TableEdit e = editOf(u"| a | b |\n| ----- | --- |"_s);
  // The five dashes survive an alignment change; only the colons are added.
  EXPECT_EQ(after(e.setAlignment(MarkdownCellAlign::Center, 0)), u"| a | b |\n| :-----: | --- |"_s);
  EXPECT_FALSE(e.setAlignment(MarkdownCellAlign::Start, 0).offsetMap);
  const TableEdit centred = editOf(u"| a |\n| :---: |"_s);
  EXPECT_EQ(after(centred.setAlignment(MarkdownCellAlign::Start, 0)), u"| a |\n| --- |"_s);

  // A requested width of 2 is raised to 4, the smallest explicit width.
  EXPECT_EQ(after(e.setColumnWidth(1, 2)), u"| a | b |\n| ----- | ---- |"_s);
  // Clearing the width cuts seven dashes to three and leaves the colons that centre the column.
  EXPECT_EQ(after(editOf(u"| a |\n| :-------: |"_s).setColumnWidth(0, std::nullopt)), u"| a |\n| :---: |"_s);
  EXPECT_FALSE(e.setColumnWidth(1, std::nullopt).offsetMap);
  EXPECT_EQ(after(e.setColumnWidth(0, 9)), u"| a | b |\n| --------- | --- |"_s);
}

TEST(TableEdit, SetCell) {
  struct Case {
    QString table;
    int column;
    int row;
    QString text;
    QString expected;
  };
  // Between them the cases cover escaping, text already escaped, a line break, an empty cell, a
  // pipe without a blank before it, wide padding and a row with too few cells.
  const Case cases[] = {
      {u"| x | y |\n|---|---|"_s, 0, 0, u"a|b"_s, u"| a\\|b | y |\n|---|---|"_s},
      {u"| x | y |\n|---|---|"_s, 0, 0, u"a\\|b"_s, u"| a\\|b | y |\n|---|---|"_s},
      {u"| x | y |\n|---|---|"_s, 1, 0, u"l1\nl2"_s, u"| x | l1 l2 |\n|---|---|"_s},
      {u"| x |  | y |\n|---|---|---|"_s, 1, 0, u"z"_s, u"| x | z | y |\n|---|---|---|"_s},
      {u"| x|\n|---|"_s, 0, 0, u"yy"_s, u"| yy|\n|---|"_s},
      {u"| x    | y |\n|---|---|"_s, 0, 0, u"abc"_s, u"| abc | y |\n|---|---|"_s},
      // A trailing backslash must not escape the closing pipe.
      {u"| x|\n|---|"_s, 0, 0, u"C:\\"_s, u"| C:\\ |\n|---|"_s},
      {u"| x | y |\n|---|---|\n| 1 |"_s, 1, 1, u"2"_s, u"| x | y |\n|---|---|\n| 1 | 2 |"_s},
  };
  for (const Case &c : cases) {
    const QString out = after(editOf(c.table).setCell(c.column, c.row, c.text));
    EXPECT_EQ(out, c.expected) << c.table.toStdString();
    // The row must still read as the same number of cells.
    const TableSpan reparsed = parseMarkdownSpans(out)->tables.value(0);
    // A pipe that was left bare or wrongly escaped in the header would change the column count,
    // which the text comparison alone would not explain.
    EXPECT_EQ(reparsed.columnCount(), parseMarkdownSpans(c.table)->tables.value(0).columnCount()) << out.toStdString();
  }
  // Writing the text a cell already holds is no edit.
  EXPECT_FALSE(editOf(u"| x | y |\n|---|---|"_s).setCell(0, 0, u"x"_s).offsetMap);
}

TEST(TableEdit, SplitAndEscape) {
  EXPECT_EQ(splitTableRow(u"| a | b\\|c |"), (QStringList{u"a"_s, u"b\\|c"_s}));
  // An empty row still yields one empty cell, never an empty list.
  EXPECT_EQ(splitTableRow(u""), QStringList{QString()});
  EXPECT_EQ(escapeTableCell(u"a\r\nb|c"_s), u"a b\\|c"_s);
  EXPECT_EQ(tableRowText(QStringList(QList<QString>(2))), u"|  |  |"_s);
}

// The count the layouts ask on every keystroke agrees with the cells the edits make.
TEST(TableEdit, CellCountAgreesWithSplit) {
  // The edge rows are no text at all, lone and doubled pipes, an escaped backslash before a pipe,
  // an escaped pipe at the end, and a single backslash, where the skip runs past the end of the
  // row.
  for (const QString &row : {u""_s, u"|"_s, u"||"_s, u"| a | b |"_s, u"a | b"_s, u"  | a | b\\|c |  "_s,
                             u"| a \\\\| b |"_s, u"| a | b \\|"_s, u"| a | b | c"_s, u"\\"_s})
    EXPECT_EQ(tableRowCellCount(row), splitTableRow(row).size()) << row.toStdString();
}

}  // namespace
}  // namespace tuvo::markdown
