#pragma once

#include "kit/theme/colour.h"
#include "kit/theme/text_style.h"

namespace tuvo {

class UiTheme;

// The theme roles the task screens read, under the names those screens use for them.
struct TaskThemeRoles {
  Colour background;
  Colour surface;
  Colour raisedFill;
  Colour raisedSurface;
  Colour raisedControlFill;
  Colour sidebarFill;
  Colour subtleFill;
  Colour selectedFill;
  Colour border;
  Colour divider;
  Colour faintBorder;
  Colour primaryText;
  Colour secondaryText;
  Colour tertiaryText;
  Colour headingText;
  Colour tickedText;
  Colour controlBorder;
  Colour accent;
  Colour accentText;
  Colour accentTint;
  Colour onAccent;
  Colour focusRing;
  Colour highlight;
  Colour shadow;
  Colour splash;  // the toolkit's pressed effect on an ink surface
  Colour defaultSwatch;
  ColourList tagColours;
  bool highContrast = false;

  // Dark when the background reads as dark.
  [[nodiscard]] bool isDark() const { return isDarkColour(background); }
  [[nodiscard]] Colour hoverFill(const Colour &base) const;
};

[[nodiscard]] TaskThemeRoles taskThemeRoles(const UiTheme &theme);

// The fifteen colours every task screen draws with.
struct TaskPalette {
  Colour cardFill;
  Colour cardEdge;
  Colour chipFill;
  Colour inlineCardFill;
  Colour selectedFill;
  Colour softFill;
  Colour buttonFill;
  Colour primaryText;
  Colour secondaryText;
  Colour mutedText;
  Colour accent;
  Colour focusRing;
  Colour keyHintText;
  Colour border;
  Colour keyCapOutline;

  friend bool operator==(const TaskPalette &, const TaskPalette &) = default;
};

// Computed afresh on every call.
[[nodiscard]] TaskPalette taskPalette(const TaskThemeRoles &theme);

// Moves `colour` toward `light` in 10 % steps, at most 20 of them, until it reaches 4.5:1
// against `background` or is no longer darker than `light`.
[[nodiscard]] Colour raiseContrast(const Colour &colour, const Colour &background, const Colour &light);

[[nodiscard]] TextStyle taskTextStyle(const Colour &colour, double size, double lineHeight, double weight = 400);
// 11 px on 14 in the interface family.
[[nodiscard]] TextStyle keyHintTextStyle(const Colour &colour);

}  // namespace tuvo
