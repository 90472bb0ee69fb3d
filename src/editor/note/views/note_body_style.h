#pragma once

#include "settings/settings_enums.h"
#include "kit/theme/text_style.h"
#include "kit/theme/writing_font.h"

namespace tuvo {

// The text style of a note's body: the writing font's family at its body size × zoom, lines
// exactly 24 × zoom pixels high with the leading spread evenly, tabular figures.
[[nodiscard]] TextStyle noteBodyTextStyle(const Colour &colour, WritingFont font, double zoom = 1);

// The strut every body line keeps: the same 24 × zoom pixels.
[[nodiscard]] inline StrutStyle noteBodyStrut(WritingFont font, double zoom) { return writingFontStrut(font, zoom); }

}  // namespace tuvo
