#include "editor/note/cell_geometry.h"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

TEST(CellGeometry, BoundsRunThroughRowsAndColumns) {
  const QList<RowBand> bands{std::pair(100.0, 140.0), std::pair(140.0, 180.0), std::pair(180.0, 230.0)};
  const auto g = tableGeometryOf(12, {80, 120}, {52, 60}, 300, bands, 20);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->tableStart, 12);
  EXPECT_EQ(g->rowEdges, (QList<double>{100, 140, 180, 230}));
  EXPECT_EQ(g->columnEdges, (QList<double>{20, 100, 220}));
  // Each column may grow until the others are at their minimum.
  EXPECT_EQ(g->limits, (QList<TableColumnLimit>{{52, 240}, {60, 248}}));
}

TEST(CellGeometry, TableWithARowNotLaidOutHasNoBounds) {
  const QList<RowBand> bands{std::pair(100.0, 140.0), std::nullopt};
  EXPECT_FALSE(tableGeometryOf(0, {80}, {52}, 300, bands, 0));
  EXPECT_FALSE(tableGeometryOf(0, {}, {}, 300, {std::pair(0.0, 10.0)}, 0));
}

TEST(CellGeometry, LimitsNeverFallBelowTheMinimum) {
  // The available width is smaller than the minimums together.
  EXPECT_EQ(columnWidthLimits({100, 100}, 120), (QList<TableColumnLimit>{{100, 100}, {100, 100}}));
}

TEST(CellGeometry, CellRectangles) {
  const QList<double> widths{80, 120};
  EXPECT_EQ(cellRectOf(widths, std::pair(10.0, 50.0), 1, 5), QRectF(85, 10, 120, 40));
  EXPECT_EQ(cellRectOf(widths, std::pair(10.0, 50.0), 0, 5), QRectF(5, 10, 80, 40));
  EXPECT_FALSE(cellRectOf(widths, std::pair(10.0, 50.0), 2, 5)) << "past the laid-out columns";
  EXPECT_FALSE(cellRectOf(widths, std::pair(10.0, 50.0), -1, 5));
  EXPECT_FALSE(cellRectOf(widths, std::nullopt, 0, 5)) << "row not laid out";
}

TEST(CellGeometry, ColumnAtX) {
  const QList<double> widths{80, 120};
  struct Case {
    double x;
    std::optional<int> column;
  };
  for (const Case &c : {Case{-1, std::nullopt}, Case{0, 0}, Case{79.9, 0}, Case{80, 1}, Case{199, 1},
                        Case{200, std::nullopt}})
    EXPECT_EQ(columnAtX(widths, c.x), c.column) << c.x;
}

}  // namespace
}  // namespace tuvo

namespace tuvo {
namespace {

// "| ab | cdef | g |": cells at [2, 4), [7, 11), [14, 15); 17 characters.
TableRowSelectionInput sampleRow() {
  TableRowSelectionInput row;
  row.columnWidths = {60, 80, 50};
  row.left = 10;
  row.top = 100;
  row.rowHeight = 40;
  row.rowLength = 17;
  row.cells = {{2, 4}, {7, 11}, {14, 15}};
  // 8 px a character, 20 px lines.
  row.cellTextBoxes = [](int, qsizetype a, qsizetype b) { return QList<QRectF>{QRectF(8.0 * a, 0, 8.0 * (b - a), 20)}; };
  row.cellTextHeight = [](int) { return 20.0; };
  return row;
}

TEST(CellGeometry, SelectionInsideARow) {
  const TableRowSelectionInput row = sampleRow();
  // From inside the second cell to the row's end: text boxes there, then the whole last column.
  EXPECT_EQ(tableRowSelectionRects(row, 9, 17), (QList<QRectF>{QRectF(70 + 16, 110, 16, 20), QRectF(150, 100, 50, 40)}));
  // The whole row: one box as wide as the table.
  EXPECT_EQ(tableRowSelectionRects(row, 0, 17), (QList<QRectF>{QRectF(10, 100, 190, 40)}));
  // Only the pipes between cells: nothing.
  EXPECT_TRUE(tableRowSelectionRects(row, 11, 13).isEmpty());
  EXPECT_TRUE(tableRowSelectionRects(row, 5, 5).isEmpty());
  // A cell covered whole from the middle of the row.
  EXPECT_EQ(tableRowSelectionRects(row, 6, 12), (QList<QRectF>{QRectF(70, 100, 80, 40)}));
}

}  // namespace
}  // namespace tuvo
