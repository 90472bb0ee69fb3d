/*
 * Checks the pane calculations against worked numbers, with a tolerance because the results come
 * from floating-point arithmetic.
 */
#include "ui/home/pane_splitter_math.h"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

void expectWidths(const QList<double> &actual, const QList<double> &expected) {
  // A size mismatch returns from the helper here, so the loop cannot index past the shorter list.
  ASSERT_EQ(actual.size(), expected.size());
  for (int i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-9) << i;
}

TEST(PaneSplitterMath, WidthsFromWeights) {
  struct Case {
    QList<double> weights;
    double width;
    QList<double> expected;
  };
  // In the second case the least is 300 / 3 = 100: the first pane, at 240, gives its surplus of
  // 140 to two panes short by 70 each.
  const Case cases[] = {
      {{0.9, 0.1}, 1000, {780, 220}},
      {{0.8, 0.1, 0.1}, 300, {100, 100, 100}},
      {{1.0 / 3, 1.0 / 3, 1.0 / 3}, 600, {200, 200, 200}},
      {{1}, 500, {500}},
      {{0.5, 0.5}, 0, {0, 0}},
      {{0.5, 0.5}, std::numeric_limits<double>::quiet_NaN(), {0, 0}},
      {{}, 500, {}},
  };
  for (const Case &c : cases) expectWidths(paneWidths(c.weights, c.width), c.expected);
}

TEST(PaneSplitterMath, DividerStaysWithinTheLeastWidths) {
  const QList<double> start{500, 500};
  expectWidths(*resizePanes(start, 0, -400), {220, 780});
  expectWidths(*resizePanes(start, 0, 400), {780, 220});
  expectWidths(*resizePanes(start, 0, 30), {530, 470});
  // The panes already sit at the limit of 600 / 3 = 200, so the drag changes nothing.
  expectWidths(*resizePanes({200, 200, 200}, 1, 50), {200, 200, 200});
  EXPECT_FALSE(resizePanes({1000}, 0, 10).has_value());
  EXPECT_FALSE(resizePanes({0, 0}, 0, 10).has_value());
  expectWidths(paneFractions({780, 220}), {0.78, 0.22});
}

}  // namespace
}  // namespace tuvo
