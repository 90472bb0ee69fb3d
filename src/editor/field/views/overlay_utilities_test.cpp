#include "editor/field/views/fitting_row.h"
#include "editor/field/views/overlay_tap_region.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "testing/test_environment.h"

namespace tuvo {
namespace {

QList<bool> shown(const QList<FittingRowLayout::Placement> &placed) {
  QList<bool> out;
  for (const auto &p : placed) {
    out.append(p.visible);
  }
  return out;
}

QList<QSizeF> widths(std::initializer_list<double> list) {
  QList<QSizeF> sizes;
  for (const double w : list) {
    sizes.append(QSizeF(w, 10));
  }
  return sizes;
}

TEST(FittingRow, ShowsWhatFitsAndNothingAfterTheFirstMiss) {
  struct Case {
    std::initializer_list<double> children;
    double width;
    bool trailing;
    QList<bool> expected;
  };
  const Case cases[] = {
      {{80, 60, 50}, 150, false, {true, true, false}},
      {{80, 100, 10}, 150, false, {true, false, false}},   // the small one after a miss stays hidden
      {{200, 10}, 150, false, {true, false}},              // the first child is squeezed, never hidden
      {{80, 60, 30}, 150, true, {true, false, true}},      // the trailing child always shows
  };
  for (const Case &c : cases) {
    FittingRowLayout layout;
    EXPECT_EQ(shown(layout.layout(widths(c.children), c.width, 20, c.trailing)), c.expected) << c.width;
  }
  FittingRowLayout layout;
  const auto placed = layout.layout(widths({200, 10}), 150, 20, false);
  EXPECT_EQ(placed[0].width, 150);
  EXPECT_EQ(placed[0].offset, QPointF(0, 5));
}

TEST(FittingRow, AShowingChildMayGrowAlittleAtTheSameWidth) {
  FittingRowLayout layout;
  EXPECT_EQ(shown(layout.layout(widths({80, 60}), 140, 20, false)), (QList<bool>{true, true}));
  // Grows by 10 at an unchanged width: overflows by 10, within the tolerance.
  EXPECT_EQ(shown(layout.layout(widths({80, 70}), 140, 20, false)), (QList<bool>{true, true}));
  // A new width decides strictly.
  EXPECT_EQ(shown(layout.layout(widths({80, 70}), 139, 20, false)), (QList<bool>{true, false}));
  // A child that was hidden gets no tolerance either.
  EXPECT_EQ(shown(layout.layout(widths({80, 70}), 139, 20, false)), (QList<bool>{true, false}));
}

TEST(OverlayTapRegion, PressOutsideRunsTheCallbackOnceAndInsideDoesNot) {
  QWidget window;
  window.resize(300, 200);
  auto *overlay = new QWidget(&window);
  overlay->setGeometry(10, 10, 50, 50);
  auto *elsewhere = new QWidget(&window);
  elsewhere->setGeometry(100, 100, 50, 50);
  window.show();
  int outside = 0;
  OverlayTapRegion region(overlay, [&] { ++outside; });
  region.attach(overlay);
  region.attach(elsewhere);  // the same window's surface: registered once
  ASSERT_NE(region.surface(), nullptr);
  EXPECT_EQ(region.surface()->regionCount(), 1);

  QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(outside, 0);
  QTest::mouseClick(elsewhere, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(outside, 1);
  region.detach();
  QTest::mouseClick(elsewhere, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(outside, 1);
}

}  // namespace
}  // namespace tuvo
