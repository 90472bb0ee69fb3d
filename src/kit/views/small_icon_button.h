#pragma once

#include <optional>

#include "kit/views/app_icon_button.h"

namespace tuvo {

// 30 x 30: an 18 px glyph in textSecondary with 6 px around it, radius 7 highlight.
class SmallIconButton final : public AppIconButton {
  Q_OBJECT

public:
  SmallIconButton(const IconGlyph &glyph, const QString &tooltip, std::function<void()> onPressed,
                  QWidget *parent = nullptr);
};

// 28 x 28: textSecondary with a handler, textMuted (disabled) without one.
class CompactIconButton final : public AppIconButton {
  Q_OBJECT

public:
  static constexpr int kDefaultGlyphSize = 14;

  CompactIconButton(const IconGlyph &glyph, const QString &tooltip, std::function<void()> onPressed,
                    std::optional<int> glyphSize = std::nullopt, QWidget *parent = nullptr);
};

// A panel header's action: exactly 28 x 28, the button itself its tap area, radius 8, no
// border, an 18 px glyph.
class HeaderIconButton final : public AppIconButton {
  Q_OBJECT

public:
  static constexpr int kSide = 28;
  static constexpr int kRadius = 8;
  static constexpr int kGlyphSize = 18;

  HeaderIconButton(const IconGlyph &glyph, const QString &tooltip, std::function<void()> onPressed,
                   QWidget *parent = nullptr);
};

}  // namespace tuvo
