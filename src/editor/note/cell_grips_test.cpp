#include "editor/note/cell_grips.h"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

// Three rows (the header first) of 40 px from y = 100, two columns of 100 px from x = 50.
TableGeometry sample() {
  TableGeometry g;
  g.tableStart = 7;
  g.rowEdges = {100, 140, 180, 220};
  g.columnEdges = {50, 150, 250};
  g.limits = {{52, 300}, {52, 300}};
  return g;
}

TEST(CellGrips, HoverZones) {
  const TableGeometry g = sample();
  // 24 px around the table.
  EXPECT_TRUE(gripHoverAt(g, {50 - 24, 100 - 24}));
  EXPECT_FALSE(gripHoverAt(g, {50 - 24.5, 150}));
  EXPECT_FALSE(gripHoverAt(g, {150, 220 + 24}));
  const auto inside = gripHoverAt(g, {120, 150});
  ASSERT_TRUE(inside);
  EXPECT_EQ(inside->row, 1);
  EXPECT_EQ(inside->column, 0);
  EXPECT_TRUE(inside->showsRowGrip(1));
  EXPECT_TRUE(inside->showsColumnGrip(0));
  // Within 14 of the left edge and 6 of an inner row border: the gap button.
  struct Case {
    QPointF p;
    std::optional<int> rowGap, columnGap, resize;
  };
  const QList<Case> cases{
      {{50 + 14, 140 + 6}, 1, std::nullopt, std::nullopt},
      {{50 + 15, 140}, std::nullopt, std::nullopt, std::nullopt},
      {{50, 140 + 7}, std::nullopt, std::nullopt, std::nullopt},
      {{50, 100}, std::nullopt, std::nullopt, std::nullopt},  // the top edge is no gap
      {{150 + 6, 100 - 14}, std::nullopt, 1, std::nullopt},
      {{150 + 4, 160}, std::nullopt, std::nullopt, 1},
      {{150 + 5, 160}, std::nullopt, std::nullopt, std::nullopt},
      {{250 - 4, 200}, std::nullopt, std::nullopt, 2},  // the right edge resizes too
      {{150, 110}, std::nullopt, 1, std::nullopt},      // near the top: gap, not resize
  };
  for (const Case &c : cases) {
    const auto h = gripHoverAt(g, c.p);
    ASSERT_TRUE(h) << c.p.x() << "," << c.p.y();
    EXPECT_EQ(h->rowGap, c.rowGap) << c.p.x() << "," << c.p.y();
    EXPECT_EQ(h->columnGap, c.columnGap) << c.p.x() << "," << c.p.y();
    EXPECT_EQ(h->resizeEdge, c.resize) << c.p.x() << "," << c.p.y();
  }
  // A gap or a resize line takes the grip's place.
  const auto atGap = gripHoverAt(g, {52, 141});
  EXPECT_FALSE(atGap->showsRowGrip(*atGap->row));
}

TEST(CellGrips, DropsClampToTheBodyAndTheEdges) {
  const TableGeometry g = sample();
  EXPECT_EQ(moveDropIndex(g, TableAxis::row, 2, {60, 20}), 1) << "never onto the header row";
  EXPECT_EQ(moveDropIndex(g, TableAxis::row, 1, {60, 900}), 2) << "past the last row";
  EXPECT_EQ(moveDropIndex(g, TableAxis::row, 1, {60, 190}), 2);
  EXPECT_EQ(moveDropIndex(g, TableAxis::column, 0, {900, 150}), 1);
  EXPECT_EQ(moveDropIndex(g, TableAxis::column, 1, {-50, 150}), 0);
}

TEST(CellGrips, ResizesStayWithinLimitsAndScrollNearEdges) {
  const TableColumnLimit limit{52, 300};
  EXPECT_EQ(resizedWidth(limit, 100, 40), 140);
  EXPECT_EQ(resizedWidth(limit, 100, -90), 52);
  EXPECT_EQ(resizedWidth(limit, 100, 500), 300);
  EXPECT_EQ(dragScrollStep(40, 500), -8);
  EXPECT_EQ(dragScrollStep(41, 500), 0);
  EXPECT_EQ(dragScrollStep(459, 500), 0);
  EXPECT_EQ(dragScrollStep(460, 500), 8);
}

}  // namespace
}  // namespace tuvo
