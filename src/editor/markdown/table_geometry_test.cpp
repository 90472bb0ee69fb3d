// Table addressing, delimiter widths and cell text placement.
#include "editor/markdown/table_geometry.h"
#include "editor/markdown/markdown_span_parse.h"

#include <gtest/gtest.h>

#include "testing/test_environment.h"

namespace tuvo::markdown {
using namespace Qt::StringLiterals;
namespace {

struct Fixture {
  QString text;
  TableSpan table;
};

Fixture tableOf(const QString &text) {
  return {text, parseMarkdownSpans(text)->tables.value(0)};
}

TEST(TableGeometry, CellAt) {
  const Fixture f = tableOf(u"| a | b |\n| - | - |\n| c | d |"_s);
  const qsizetype bar = f.text.indexOf(u'|', 1);
  EXPECT_EQ(f.table.cellAt(bar), (CellRef{0, 0}));
  EXPECT_EQ(f.table.cellAt(0), (CellRef{0, 0}));
  EXPECT_EQ(f.table.cellAt(2), (CellRef{0, 0}));
  EXPECT_EQ(f.table.cellAt(f.text.indexOf(u'd')), (CellRef{1, 1}));
  EXPECT_FALSE(f.table.cellAt(f.text.indexOf(u'-')));
  EXPECT_EQ(f.table.rowEnd(0), f.table.delimiterEnd);
  EXPECT_EQ(f.table.rowEnd(1), f.table.end);
}

TEST(TableGeometry, NeighbourCellWrapsRowsButNotTheTable) {
  const Fixture f = tableOf(u"| a | b |\n| - | - |\n| c | d |"_s);
  EXPECT_EQ(f.table.neighbourCell(false, 1, 0), (CellRef{0, 1}));
  EXPECT_EQ(f.table.neighbourCell(true, 0, 1), (CellRef{1, 0}));
  EXPECT_FALSE(f.table.neighbourCell(false, 1, 1));
  EXPECT_FALSE(f.table.neighbourCell(true, 0, 0));
  EXPECT_FALSE(TableSpan{}.neighbourCell(false, 0, 0));
}

TEST(TableGeometry, DelimiterWidthsRoundTrip) {
  const Fixture f = tableOf(u"| a | b | c |\n|---|:-:|--:|\n| 1 | 2 | 3 |"_s);
  EXPECT_EQ(delimiterWidths(f.text, f.table), (QList<int>{3, 1, 2}));
  // A fourth column that only a wider row has: start alignment and the default width.
  TableSpan wider = f.table;
  QList<TableRowSpan> widerRows = wider.rows.toList();
  widerRows.last().cells.append(TableCellSpan{});
  wider.rows = widerRows;
  EXPECT_EQ(delimiterWidths(f.text, wider), (QList<int>{3, 1, 2, 3}));
  EXPECT_EQ(wider.alignmentOf(3), MarkdownCellAlign::Start);
  EXPECT_EQ(wider.alignmentsFor(4).size(), 4);
  EXPECT_EQ(delimiterRow(f.table.alignmentsFor(3), delimiterWidths(f.text, f.table)), u"| --- | :---: | ---: |"_s);
}

TEST(TableGeometry, ValueEqualityAndShift) {
  const Fixture a = tableOf(u"| a |\n| - |\n| b |"_s);
  const Fixture b = tableOf(u"| a |\n| - |\n| b |"_s);
  EXPECT_EQ(a.table, b.table);
  EXPECT_EQ(qHash(a.table.rows[1]), qHash(b.table.rows[1]));
  const TableSpan moved = a.table.shiftedBy(100);
  EXPECT_EQ(moved.rows[1].cells[0].start, a.table.rows[1].cells[0].start + 100);
  EXPECT_EQ(moved.rows[1].cells[0].end, a.table.rows[1].cells[0].end + 100);
  EXPECT_EQ(moved.shiftedBy(-100), a.table);
}

// A table moved with the text keeps its rows where they were and moves them as they are
// read: in any number of steps it reads, compares and hashes as the table parsed there.
TEST(TableGeometry, MovedTableSharesItsRowsAndReadsAsParsedThere) {
  const QString table = u"| a | bb |\n| :-: | - |\n| c | d |\n| e |"_s;
  const QString before = u"para\n\n"_s;
  const Fixture here = tableOf(table);
  const Fixture there = tableOf(before + table);
  ASSERT_EQ(there.table.rows.size(), 3);
  const qsizetype d = before.size();
  const QList<std::pair<qsizetype, qsizetype>> steps = {{d, 0}, {2, d - 2}, {d + 40, -40}, {-3, d + 3}};
  for (const auto &[first, second] : steps) {
    const TableSpan moved = here.table.shiftedBy(first).shiftedBy(second);
    EXPECT_TRUE(moved.rows.begin() == here.table.rows.begin()) << first << " copied the rows";
    EXPECT_EQ(moved, there.table) << first;
    EXPECT_EQ(qHash(moved), qHash(there.table)) << first;
    EXPECT_EQ(moved.shiftedBy(-d), here.table) << first;
    for (qsizetype r = 0; r < moved.rows.size(); ++r) {
      EXPECT_EQ(moved.rows[r].cells.toList(), there.table.rows[r].cells.toList()) << first << " row " << r;
      EXPECT_EQ(moved.rowEnd(int(r)), there.table.rowEnd(int(r))) << first << " row " << r;
      EXPECT_EQ(moved.rows.startAt(r), there.table.rows[r].start) << first << " row " << r;
    }
    for (qsizetype at = 0; at <= there.text.size(); ++at) EXPECT_EQ(moved.cellAt(at), there.table.cellAt(at)) << at;
  }
  EXPECT_EQ(here.table, tableOf(table).table);
}

// A moved table shares its cell lists: reading, appending, comparing and hashing must
// behave as if every cell had been moved one by one.
TEST(TableGeometry, MovedCellsReadAsCopiedOnes) {
  const Fixture f = tableOf(u"| a | bb |\n| - | - |\n| c | d |"_s);
  const TableRowSpan &row = f.table.rows[1];
  QList<TableCellSpan> copied;
  for (qsizetype c = 0; c < row.cells.size(); ++c) copied.append(row.cells[c].shiftedBy(7));
  const TableRowSpan moved = row.shiftedBy(7);
  ASSERT_EQ(moved.cells.size(), copied.size());
  EXPECT_EQ(moved.cells.toList(), copied);
  EXPECT_EQ(moved.cells.first(), copied.first());
  EXPECT_EQ(moved.cells.last(), copied.last());
  EXPECT_EQ(std::prev(moved.cells.end())->end, copied.last().end);
  const TableRowSpan rebuilt{row.start + 7, row.end + 7, copied, row.isHeader};
  EXPECT_EQ(moved, rebuilt);
  EXPECT_EQ(qHash(moved), qHash(rebuilt));
  EXPECT_EQ(moved.shiftedBy(-7), row);
  EXPECT_EQ(qHash(moved.shiftedBy(-7)), qHash(row));
  EXPECT_NE(moved, row);

  // An appended cell is read back as given, and the list it came from is left alone.
  TableRowSpan grown = moved;
  grown.cells.append({50, 52});
  EXPECT_EQ(grown.cells.last(), (TableCellSpan{50, 52}));
  EXPECT_EQ(grown.cells.size(), copied.size() + 1);
  EXPECT_EQ(moved.cells.toList(), copied);
  EXPECT_EQ(grown.shiftedBy(-7).cells.last(), (TableCellSpan{43, 45}));

  QHash<TableRowSpan, int> heights;
  heights.insert(rebuilt, 5);
  EXPECT_EQ(heights.value(moved), 5);
}

// The rows of a parsed table share one list of cells: each row reads only its own cells,
// moved or not, and a row whose cells change leaves the others' as they were.
TEST(TableGeometry, RowsSharingTheirTablesCellsReadAndChangeAlone) {
  const Fixture f = tableOf(u"| a | bb | c |\n| - | - | - |\n| d | e | f |\n| g | h | i |"_s);
  ASSERT_EQ(f.table.rows.size(), 3);
  const QList<qsizetype> sizes = {3, 3, 3};
  for (qsizetype r = 0; r < 3; ++r) {
    const TableRowSpan &row = f.table.rows[r];
    ASSERT_EQ(row.cells.size(), sizes[r]) << r;
    EXPECT_EQ(row.cells.toList().size(), sizes[r]) << r;
    for (const TableCellSpan &cell : row.cells) {
      EXPECT_GE(cell.start, row.start) << r;
      EXPECT_LE(cell.end, row.end) << r;
    }
    EXPECT_EQ(row.cells.first().start, f.text.indexOf(u'|', row.start) + 2) << r;
    EXPECT_EQ(row.shiftedBy(5).cells.last(), row.cells.last().shiftedBy(5)) << r;
  }
  TableSpan changed = f.table;
  QList<TableRowSpan> changedRows = changed.rows.toList();
  changedRows[1].cells.append({90, 91});
  changedRows[0].cells.removeLast();
  changed.rows = changedRows;
  EXPECT_EQ(changed.rows[1].cells.size(), 4);
  EXPECT_EQ(changed.rows[1].cells.last(), (TableCellSpan{90, 91}));
  EXPECT_EQ(changed.rows[0].cells.size(), 2);
  EXPECT_EQ(changed.rows[2], f.table.rows[2]);
  for (qsizetype r = 0; r < 3; ++r) EXPECT_EQ(f.table.rows[r].cells.size(), sizes[r]) << r;
  EXPECT_EQ(f.table, tableOf(f.text).table);

  // A row left as the only holder of its table's cells changes them where they are.
  TableRowSpan alone = tableOf(f.text).table.rows[0].shiftedBy(3);
  const QList<TableCellSpan> own = alone.cells.toList();
  for (const TableCellSpan cell : {TableCellSpan{90, 91}, TableCellSpan{92, 95}}) alone.cells.append(cell);
  EXPECT_EQ(alone.cells.toList(), (own + QList<TableCellSpan>{{90, 91}, {92, 95}}));
  alone.cells.removeLast();
  alone.cells.removeLast();
  alone.cells.removeLast();
  EXPECT_EQ(alone.cells.toList(), own.first(2));
  EXPECT_EQ(alone.shiftedBy(-3).cells.last(), f.table.rows[0].cells[1]);
}

TEST(TableGeometry, CellTextOffset) {
  TableLayoutSizes layout;
  layout.table = tableOf(u"| a | b | c |\n| - | :-: | -: |"_s).table;
  layout.columnWidths = {128, 128, 128};
  layout.defaultRowHeight = 30;
  const TableRowSpan &row = layout.table.rows[0];
  EXPECT_DOUBLE_EQ(tableCellOffset(layout, row, 1, 40, 10).x, 14 + 30);
  EXPECT_DOUBLE_EQ(tableCellOffset(layout, row, 2, 40, 10).x, 14 + 60);
  EXPECT_DOUBLE_EQ(tableCellOffset(layout, row, 2, 400, 10).x, 14);
  EXPECT_DOUBLE_EQ(tableCellOffset(layout, row, 0, 40, 10).y, 10);
  layout.rowHeights.insert(row, 50);
  EXPECT_DOUBLE_EQ(layout.rowHeight(row), 50);
  EXPECT_DOUBLE_EQ(layout.contentWidth(5), 0);
}

}  // namespace
}  // namespace tuvo::markdown
