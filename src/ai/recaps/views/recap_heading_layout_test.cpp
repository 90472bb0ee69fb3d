// A recap heading's title, rule and trailing icon.
#include "ai/recaps/views/recap_heading_layout.h"

#include <gtest/gtest.h>

namespace tuvo {
namespace {

TEST(RecapHeadingLayoutTest, TheTitleLeavesRoomForTheRuleAndTheTrailingView) {
  struct Case {
    const char *name;
    double width;
    double titleWidth;
    bool trailing;
    double title;
    double rule;
  };
  // With the 24 px trailing view, a 300 px box and a 50 px title, the title ends at 66 and the
  // trailing view starts at 276. The rule runs from 78 to 268, 190 px wide.
  const Case cases[] = {
      {"without a trailing view the title may take the whole width", 300, 290, false, 284, 0},
      {"a short title leaves a long rule", 300, 50, true, 50, 300 - 16 - 50 - 12 - 24 - 8},
      {"a long title is held 60 px short", 300, 400, true, 300 - 16 - 60, 60 - 12 - 24 - 8},
      {"narrower than 60 px: no room for the title, the rule and icon stay", 16 + 50, 40, true, 0, 50 - 12 - 24 - 8},
  };
  for (const Case &c : cases) {
    const RecapHeadingLayout l = RecapHeadingLayout::of(QRectF(0, 0, c.width, 28), c.titleWidth,
                                                        c.trailing ? std::optional(QSizeF(24, 24)) : std::nullopt);
    EXPECT_DOUBLE_EQ(l.title.left(), 16) << c.name;
    EXPECT_DOUBLE_EQ(l.title.width(), c.title) << c.name;
    EXPECT_DOUBLE_EQ(l.rule.width(), c.rule) << c.name;
    // A default-constructed QRectF is empty, and the layout leaves it so to say there is no
    // trailing view.
    EXPECT_EQ(l.trailing.isEmpty(), !c.trailing) << c.name;
    if (c.trailing) {
      EXPECT_DOUBLE_EQ(l.trailing.right(), c.width) << c.name;
      EXPECT_DOUBLE_EQ(l.rule.height(), 1) << c.name;
      // The box is 28 px high, so the rule spans 13.5 to 14.5.
      EXPECT_DOUBLE_EQ(l.rule.center().y(), 14) << c.name;
    }
  }
}

// The scale multiplies the whole height: 28 × 1.5 gives 42.
TEST(RecapHeadingLayoutTest, HeadingsGrowWithTheTextScale) {
  EXPECT_DOUBLE_EQ(recapHeadingHeight(1), 28);
  EXPECT_DOUBLE_EQ(recapHeadingHeight(1.5), 42);
}

}  // namespace
}  // namespace tuvo
