/*
 * Picks the border colour and width of a text field from its states; the first matching state
 * wins, so the order of the tests is the rule. A given border colour is ignored for errors and for
 * focus that is not quiet.
 */
#include "kit/field_outline.h"

namespace tuvo {
namespace {

QColor withAlpha(QColor c, float alpha) {
  c.setAlphaF(alpha);
  return c;
}

}  // namespace

FieldOutline fieldOutlineByState(double baseWidth, FieldStates states, const FieldOutlineRoles &roles,
                                 std::optional<QColor> borderColour, bool quietFocus) {
  if (states.testFlag(FieldState::Disabled)) {
    return {borderColour.value_or(withAlpha(roles.divider, 0.55f)), baseWidth};
  }
  if (states.testFlag(FieldState::Error)) {
    if (states.testFlag(FieldState::Focused)) return {roles.error, 1.25};
    return {withAlpha(roles.error, 0.8f), baseWidth};
  }
  if (states.testFlag(FieldState::Focused) && !quietFocus) return {roles.focusBorder, roles.focusBorderWidth};
  return {borderColour.value_or(roles.divider), baseWidth};
}

}  // namespace tuvo
