#pragma once

#include "kit/theme/colour.h"

#include <functional>
#include <memory>

namespace tuvo {

class UiTheme;

// The 25 base colours and 8 tag colours a UiTheme is expanded from.
struct ThemePalette {
  Colour canvas;
  Colour surface;
  Colour card;
  Colour fill;
  Colour fillHover;
  Colour hairline;
  Colour border;
  Colour buttonFill;
  Colour track;
  Colour fillSunken;
  Colour badgeFill;
  Colour insetFill;
  Colour segmentTrack;
  Colour outline;
  Colour text;
  Colour titleText;
  Colour textSecondary;
  Colour textMuted;
  Colour textQuiet;
  Colour textFaint;
  Colour progressTrack;
  Colour accent;
  Colour onAccent;
  Colour accentFill;
  Colour accentText;
  ColourList tagColours;

  using ColourMap = std::function<Colour(const Colour &)>;
  // Surfaces, fills and borders through `map`; text and accent colours from the base.
  [[nodiscard]] static ThemePalette derive(const ThemePalette &base, const ColourMap &map, ColourList tagColours);
  [[nodiscard]] static ThemePalette lightBase();
  [[nodiscard]] static ThemePalette darkBase();

  // Copies, blends and contrast-checks the palette into the roles.
  [[nodiscard]] std::shared_ptr<const UiTheme> toUiTheme() const;
};

}  // namespace tuvo
