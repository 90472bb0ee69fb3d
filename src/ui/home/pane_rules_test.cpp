/*
 * Pins the exact width at which the inline status gives way for several pane contents, the
 * boundary of a wide window, and the label for each pairing of drop action and zone listed.
 */
#include "ui/home/pane_rules.h"

#include <gtest/gtest.h>

#include "testing/test_environment.h"

namespace tuvo {
namespace {

TEST(PaneRules, InlineStatusLimits) {
  struct Case {
    double width;
    bool listHidden;
    int images;
    bool shown;
  };
  // Cases come in pairs one pixel apart. With the list hidden the cutoff moves from 560 to 592,
  // and images move it by 125 whether there are two (560 to 685) or one (592 to 717).
  const Case cases[] = {{559, false, 0, true},  {560, false, 0, false}, {591, true, 0, true},
                        {592, true, 0, false},  {684, false, 2, true},  {685, false, 2, false},
                        {716, true, 1, true},   {717, true, 1, false}};
  for (const Case &c : cases) {
    EXPECT_EQ(inlineStatusShown(true, false, c.width, c.listHidden, c.images), c.shown) << c.width;
  }
  EXPECT_FALSE(inlineStatusShown(false, false, 100, false, 0));
  EXPECT_FALSE(inlineStatusShown(true, true, 100, false, 0));
  EXPECT_FALSE(isWideWindow(719));
  EXPECT_TRUE(isWideWindow(720));
}

TEST(PaneRules, DropLabels) {
  using A = PaneDropAction;
  using Z = PaneDropZone;
  const std::pair<PaneDrop, const char *> cases[] = {
      {{A::replace, Z::center}, "Open here"},      {{A::swap, Z::center}, "Swap places"},
      {{A::insert, Z::left}, "Open on the left"},  {{A::insert, Z::right}, "Open on the right"},
      {{A::move, Z::left}, "Move to the left"},    {{A::move, Z::center}, "Move here"},
      {{A::move, Z::right}, "Move to the right"},
  };
  for (const auto &[drop, label] : cases) EXPECT_EQ(paneDropLabel(drop), label);
}

}  // namespace
}  // namespace tuvo
