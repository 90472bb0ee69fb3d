#pragma once

#include "kit/theme/colour.h"
#include "kit/theme/text_style.h"
#include "kit/theme/toolkit_theme.h"

namespace tuvo {

class UiTheme;

// The surface with its alpha scaled by the theme's glass opacity.
[[nodiscard]] Colour glassSurface(const UiTheme &theme);
// The background laid over the surface: opaque even when glass makes the background
// translucent.
[[nodiscard]] Colour opaqueBackground(const UiTheme &theme);
// The toolkit's body text in the theme's text colour: what toasts and rounded panels write in.
[[nodiscard]] TextStyle panelTextStyle(const ToolkitTheme &theme);

struct ButtonColours {
  Colour background;
  Colour foreground;
  friend bool operator==(const ButtonColours &, const ButtonColours &) = default;
};
// The confirm button of destructive actions: the error colour as base, lightened by hover
// and press, the theme's fill when disabled.
[[nodiscard]] ButtonColours dangerButtonStyle(const ToolkitTheme &theme, ControlStates states);

}  // namespace tuvo
