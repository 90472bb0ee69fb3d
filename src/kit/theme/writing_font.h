#pragma once

#include "settings/settings_enums.h"
#include "kit/theme/text_style.h"

#include <optional>

namespace tuvo {

// Fixes every body line of a note to one height whatever the glyphs need.
struct StrutStyle {
  QString family;
  QStringList fallbacks;
  double fontSize = 0;
  double height = 1;
  double leading = 0;
  bool forceStrutHeight = false;
  friend bool operator==(const StrutStyle &, const StrutStyle &) = default;
};

[[nodiscard]] QString writingFontFamily(WritingFont font);
[[nodiscard]] QStringList noteFontFallbacks(WritingFont font);
// Only the handwritten font has axes of its own.
[[nodiscard]] std::optional<FontVariations> fontVariationsFor(WritingFont font);
[[nodiscard]] FontVariations fontVariationsOrEmpty(WritingFont font);
// 15 px, 13 for monospace, 17 for pixel.
[[nodiscard]] double noteFontSize(WritingFont font);
// The style of a note's title line.
[[nodiscard]] TextStyle applyWritingFont(const TextStyle &style, WritingFont font);
// Body lines exactly 24 x zoom logical pixels high.
[[nodiscard]] StrutStyle writingFontStrut(WritingFont font, double zoom);

}  // namespace tuvo
