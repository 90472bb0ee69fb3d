/*
 * Gives AppIconButton three preset shapes that differ in size, corner radius, glyph size and look
 * when disabled. Each constructor only fills the base class's config, and the press handler is
 * moved into it; the header variant also fixes its own size afterwards.
 */
#include "kit/views/small_icon_button.h"

#include "kit/theme/views/interface_lengths.h"

namespace tuvo {

SmallIconButton::SmallIconButton(const IconGlyph &glyph, const QString &tooltip, std::function<void()> onPressed,
                                 QWidget *parent)
    : AppIconButton({.icon = glyph,
                     .tooltip = tooltip,
                     .onPressed = std::move(onPressed),
                     .style = {.height = 30, .width = 30, .radius = 7, .iconSize = 18}},
                    parent) {}

// Without a glyphSize the glyph is kDefaultGlyphSize, 14 px, which leaves 7 px on each side of the
// 28 px button. Any given value is used as it is, even 0.
CompactIconButton::CompactIconButton(const IconGlyph &glyph, const QString &tooltip, std::function<void()> onPressed,
                                     std::optional<int> glyphSize, QWidget *parent)
    : AppIconButton({.icon = glyph,
                     .tooltip = tooltip,
                     .onPressed = std::move(onPressed),
                     .style = {.height = 28, .width = 28, .radius = 6, .iconSize = glyphSize.value_or(kDefaultGlyphSize)},
                     .mutedWhenDisabled = true},
                    parent) {}

HeaderIconButton::HeaderIconButton(const IconGlyph &glyph, const QString &tooltip, std::function<void()> onPressed,
                                   QWidget *parent)
    : AppIconButton({.icon = glyph,
                     .tooltip = tooltip,
                     .onPressed = std::move(onPressed),
                     .style = {.height = kSide, .width = kSide, .radius = kRadius, .iconSize = kGlyphSize},
                     .mutedWhenDisabled = true},
                    parent) {
  // A fixed size keeps a header's layout from stretching or squeezing the button, so the tap area
  // stays a square.
  setScaledFixedSize(*this, kSide, kSide);
}

}  // namespace tuvo
