#pragma once

#include <QColor>
#include <QFlags>

#include <optional>

namespace tuvo {

enum class FieldState { Disabled = 0x1, Error = 0x2, Focused = 0x4 };
Q_DECLARE_FLAGS(FieldStates, FieldState)
Q_DECLARE_OPERATORS_FOR_FLAGS(FieldStates)

// The theme colours the outline reads (UiTheme.divider, UiTheme.focusBorderSide, the
// toolkit theme's error colour), passed in so that the rule stays free of the theme.
struct FieldOutlineRoles {
  QColor divider;
  QColor focusBorder;
  double focusBorderWidth = 1;
  QColor error;
};

// The outline of a settings text field for a set of states, drawn inside the edge.
struct FieldOutline {
  static constexpr double kRadius = 7;
  static constexpr double kGap = 4;
  QColor colour;
  double width = 1;

  friend bool operator==(const FieldOutline &, const FieldOutline &) = default;
};

// States are tested in order: disabled, error and focused, error, focused (unless quiet),
// anything else.
[[nodiscard]] FieldOutline fieldOutlineByState(double baseWidth, FieldStates states, const FieldOutlineRoles &roles,
                                               std::optional<QColor> borderColour = std::nullopt,
                                               bool quietFocus = false);

}  // namespace tuvo
