/*
 * Checks where a 200 by 40 card lands for anchors in the middle and near the edges, and separately
 * which fill an icon button takes for its state flags.
 */
#include "kit/popover_placement.h"

#include <gtest/gtest.h>

#include "kit/button_states.h"

namespace tuvo {
namespace {

TEST(PopoverPlacement, AboveBelowAndInsideTheEdges) {
  struct Case {
    const char *name;
    QSizeF overlay;
    QRectF anchor;
    QMarginsF insets;
    QPointF expected;
  };
  const QSizeF card(200, 40);
  // Above means y = anchor top - 6 - 40, so 300 gives 254. In the overlay 50 high the lowest place
  // is 50 - 40 - 8 = 2, less than the top limit 8, so 8 wins. In the one 120 high it is 72, which
  // pulls the card up from 106 and over the anchor.
  const Case cases[] = {
      {"centred above the link", {800, 600}, {300, 300, 100, 20}, {}, {250, 254}},
      {"near the top: 6 below the link", {800, 600}, {300, 20, 100, 20}, {}, {250, 46}},
      {"top inset counts", {800, 600}, {300, 60, 100, 20}, {20, 30, 0, 0}, {250, 86}},
      {"right edge: 8 from it", {800, 600}, {760, 300, 30, 20}, {}, {592, 254}},
      {"left edge: 8 from it", {800, 600}, {0, 300, 30, 20}, {}, {8, 254}},
      {"window narrower than card + 16", {210, 600}, {100, 300, 10, 20}, {}, {8, 254}},
      {"no room below either: top + 8", {800, 50}, {300, 10, 100, 20}, {}, {250, 8}},
      {"below, kept above the bottom", {800, 120}, {300, 30, 100, 70}, {}, {250, 72}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(PopoverPlacement({c.anchor, c.insets}).position(c.overlay, card), c.expected) << c.name;
}

TEST(IconButtonFill, PrecedenceAndDisabledShowsNothing) {
  struct Case {
    IconButtonState state;
    IconButtonFill expected;
  };
  // The flags run enabled, pressed, selected, hovered. Without the first nothing shows; otherwise
  // the earliest of the others that is set decides.
  const Case cases[] = {
      {{true, false, false, false}, IconButtonFill::none},
      {{true, false, false, true}, IconButtonFill::hovered},
      {{true, false, true, true}, IconButtonFill::selected},
      {{true, true, true, true}, IconButtonFill::pressed},
      {{false, true, true, true}, IconButtonFill::none},
      {{false, false, true, false}, IconButtonFill::none},
  };
  for (const Case &c : cases) EXPECT_EQ(iconButtonFill(c.state), c.expected);
}

}  // namespace
}  // namespace tuvo
