/*
 * Maps each writing font to families, fallbacks, axes and sizes, and builds from these a title
 * style and a body strut. Mixed is split between two families: its body uses the interface family,
 * its title the handwritten one. Line heights are kept as multiples of the font size, so both
 * builders divide the wanted pixels by the size.
 */
#include "kit/theme/writing_font.h"

namespace tuvo {

QString writingFontFamily(WritingFont font) {
  switch (font) {
    case WritingFont::handwritten:
      return kHandwrittenFamily;
    case WritingFont::monospace:
      return QStringLiteral("Geist Mono");
    case WritingFont::pixel:
      return QStringLiteral("Geist Pixel");
    case WritingFont::mixed:
    case WritingFont::clean:
      break;
  }
  return kInterfaceFamily;
}

QStringList noteFontFallbacks(WritingFont font) {
  switch (font) {
    case WritingFont::handwritten:
      return {QStringLiteral("Roboto"), QStringLiteral("Noto Sans"), QStringLiteral(".AppleSystemUIFont"),
              QStringLiteral("sans-serif")};
    case WritingFont::monospace:
      return {QStringLiteral("SF Mono"),          QStringLiteral("SFMono-Regular"), QStringLiteral("Menlo"),
              QStringLiteral("Cascadia Mono"),    QStringLiteral("Consolas"),       QStringLiteral("Roboto Mono"),
              QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")};
    case WritingFont::pixel:
      // Glyphs the pixel font lacks are looked for in the interface family before the system
      // fonts.
      return QStringList{kInterfaceFamily} + systemFontFallbacks();
    case WritingFont::mixed:
    case WritingFont::clean:
      break;
  }
  return systemFontFallbacks();
}

std::optional<FontVariations> fontVariationsFor(WritingFont font) {
  if (font != WritingFont::handwritten) return std::nullopt;
  return FontVariations{{QStringLiteral("INFM"), 16}, {QStringLiteral("BNCE"), 0}, {QStringLiteral("SPAC"), 0}};
}

FontVariations fontVariationsOrEmpty(WritingFont font) {
  return fontVariationsFor(font).value_or(FontVariations{});
}

double noteFontSize(WritingFont font) {
  if (font == WritingFont::monospace) return 13;
  if (font == WritingFont::pixel) return 17;
  return 15;
}

TextStyle applyWritingFont(const TextStyle &style, WritingFont font) {
  const double base = font == WritingFont::pixel ? 29 : 28;
  TextStyle out = style;
  if (style.fontSize) {
    // Recovers the zoom from the line height in pixels, 24 being zoom 1: size 30 with height 1.6
    // is 48 px, so zoom 2. The title then gets size 56 and height 30 / 28, a line of 60 px.
    const double zoom = style.height ? *style.fontSize * *style.height / 24 : 1;
    out.fontSize = zoom * base;
    out.height = 30 / base;
  }
  if (font == WritingFont::mixed) {
    out.family = kHandwrittenFamily;
    out.fallbacks = noteFontFallbacks(WritingFont::handwritten);
    out.variations = fontVariationsOrEmpty(WritingFont::handwritten);
  } else {
    out.variations = fontVariationsOrEmpty(font);
  }
  out.weight = 600;
  out.letterSpacing = -0.3;
  out.evenLeading = true;
  // Has to come after the shared weight and spacing, which it overrides.
  if (font == WritingFont::pixel) {
    out.weight = style.weight;
    out.letterSpacing = -0.26;
  }
  return out;
}

StrutStyle writingFontStrut(WritingFont font, double zoom) {
  StrutStyle strut;
  strut.family = writingFontFamily(font);
  strut.fallbacks = noteFontFallbacks(font);
  strut.fontSize = noteFontSize(font) * zoom;
  // Size 15 gives 24 / 15 = 1.6 at any positive zoom; at zoom 0 the size is 0 and the fixed 1
  // avoids the division.
  strut.height = strut.fontSize > 0 ? 24 * zoom / strut.fontSize : 1;
  return strut;
}

}  // namespace tuvo
