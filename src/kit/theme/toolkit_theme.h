#pragma once

#include "settings/settings_enums.h"
#include "kit/theme/ui_theme.h"

#include <QFlags>
#include <QMarginsF>

namespace tuvo {

enum class ControlState { Disabled = 0x1, Pressed = 0x2, Hovered = 0x4, Selected = 0x8 };
Q_DECLARE_FLAGS(ControlStates, ControlState)
Q_DECLARE_OPERATORS_FOR_FLAGS(ControlStates)

// The roles of the toolkit's colour scheme that the application sets itself.
struct ToolkitColourScheme {
  Colour primary;
  Colour onPrimary;
  Colour primaryContainer;
  Colour onPrimaryContainer;
  Colour surface;
  Colour onSurface;
  Colour error;
  Colour errorContainer;
  Colour onErrorContainer;
};

struct InputBorder {
  Colour colour;
  double width = 1;
  double radius = 7;
  double gap = 4;
  friend bool operator==(const InputBorder &, const InputBorder &) = default;
};

// What Qt's own controls draw with, made from a finished UiTheme (after contrast and
// glass), which it carries so that views find the theme through it.
struct ToolkitTheme {
  UiThemePtr ui;
  bool dark = false;
  QString fontFamily;
  QStringList fontFallbacks;
  ToolkitColourScheme scheme;
  Colour pageBackground;
  Colour canvas;
  Colour cardColour;
  Colour divider;
  Colour hover;
  Colour splash;
  double iconSize = 18;
  Colour icon;
  Colour cursor;
  Colour selection;
  Colour selectionHandle;
  TextStyle bodyText;
  TextStyle appBarTitle;
  TextStyle menuText;
  TextStyle buttonLabel;
  TextStyle fieldLabel;
  TextStyle fieldHint;
  TextStyle chipLabel;
  TextStyle tooltipText;
  QMarginsF buttonPadding{14, 8, 14, 8};
  QMarginsF textButtonPadding{11, 8, 11, 8};
  QMarginsF fieldPadding{12, 9, 12, 9};
  QMarginsF tooltipPadding{10, 7, 10, 7};
  double buttonRadius = 7;
  double buttonMinHeight = 36;
  double dialogRadius = 12;
  double menuRadius = 20;
  double menuPadding = 4;
  double tooltipRadius = 7;
  int tooltipDelayMs = 450;
  int stateAnimationMs = 120;
  double scrollBarThickness = 4;
  double scrollBarRadius = 4;
  Colour scrollBarThumb;
  double dividerThickness = 0.5;
};

inline constexpr double kSmallLabelSize = 10.5;

[[nodiscard]] ToolkitTheme toToolkitTheme(const UiThemePtr &ui);

// Disabled wins; pressed and hovered lay `overlay` at 0.13 / 0.07 over the base.
[[nodiscard]] Colour stateFill(const Colour &base, const Colour &disabled, const Colour &overlay, ControlStates states);
[[nodiscard]] Colour hoverOverlay(const Colour &pressedBase, const Colour &hover, ControlStates states);
[[nodiscard]] InputBorder inputBorder(const Colour &colour, double width = 1);
// Error first (1.25 px when also focused), then focus, else a transparent hairline.
[[nodiscard]] InputBorder textFieldBorder(const ToolkitTheme &theme, bool error, bool focused);

// The button backgrounds of the toolkit theme per state.
[[nodiscard]] Colour filledButtonFill(const UiTheme &u, ControlStates states);
[[nodiscard]] Colour outlinedButtonFill(const UiTheme &u, ControlStates states);
[[nodiscard]] Colour textButtonFill(const UiTheme &u, ControlStates states);
[[nodiscard]] Colour iconButtonFill(const UiTheme &u, ControlStates states);

// The interface text scale: small 0.9, large 1.2; standard hands back `current` unchanged.
[[nodiscard]] double textScaleFactor(AppTextSize size, double current);

}  // namespace tuvo
