/*
 * Builds the text style for a note's body from a colour, a writing font and a zoom.
 */
#include "editor/note/views/note_body_style.h"

namespace tuvo {

TextStyle noteBodyTextStyle(const Colour &colour, WritingFont font, double zoom) {
  TextStyle style;
  style.colour = colour;
  style.family = writingFontFamily(font);
  style.fallbacks = noteFontFallbacks(font);
  const double size = noteFontSize(font) * zoom;
  style.fontSize = size;
  style.weight = 400;
  style.letterSpacing = 0;
  // A multiple of the font size: at zoom 1.5 and size 24, 36 / 24 = 1.5.
  style.height = size > 0 ? 24 * zoom / size : 1;
  style.evenLeading = true;
  style.features = {FontFeature{QStringLiteral("tnum"), 1}};
  style.variations = fontVariationsFor(font);
  return style;
}

}  // namespace tuvo
