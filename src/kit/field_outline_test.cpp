/*
 * Runs a table of state sets through fieldOutlineByState() to pin which state wins when several
 * are set, and when a given border colour is used.
 */
#include "kit/field_outline.h"

#include <gtest/gtest.h>

#include "testing/test_environment.h"

namespace tuvo {
namespace {

// The focus width 1.5 differs from the focused error's 1.25 and the base width 1, so a wrong
// branch shows up in the width as well.
const FieldOutlineRoles kRoles{QColor(0x202020), QColor(0x3355FF), 1.5, QColor(0xE03131)};

QColor alpha(QColor c, float a) {
  c.setAlphaF(a);
  return c;
}

TEST(FieldOutline, StatesInOrder) {
  using S = FieldState;
  const QColor given(0x00AA00);
  const struct {
    FieldStates states;
    std::optional<QColor> border;
    bool quiet;
    FieldOutline expected;
  } cases[] = {
      {S::Disabled | S::Error, {}, false, {alpha(kRoles.divider, 0.55f), 1}},
      {S::Disabled | S::Focused, given, false, {given, 1}},
      {S::Error | S::Focused, {}, true, {kRoles.error, 1.25}},
      {S::Error, given, false, {alpha(kRoles.error, 0.8f), 1}},
      {S::Focused, given, false, {kRoles.focusBorder, 1.5}},
      {S::Focused, given, true, {given, 1}},
      {{}, {}, false, {kRoles.divider, 1}},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(fieldOutlineByState(1, c.states, kRoles, c.border, c.quiet), c.expected) << int(c.states);
  }
}

}  // namespace
}  // namespace tuvo
