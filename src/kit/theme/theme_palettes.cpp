/*
 * Builds six pairs of dark and light themes from two base palettes and hands out shared pointers
 * to them. A derived theme maps the base's surface colours, takes its own tag colours and then
 * goes through toUiTheme, which settles the contrast. The pairs sit in one function-local static,
 * so the first lookup builds all six and later ones only index the array.
 */
#include "kit/theme/theme_palettes.h"

#include "kit/theme/theme_palette.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tuvo {
namespace {

// Order matters: tag colours are later looked up with the TagColour value as the index. More than
// eight values will not compile, but fewer would be padded with zeros and give black tags.
ColourList tags(std::array<std::uint32_t, 8> rgb) {
  ColourList out;
  for (std::uint32_t c : rgb) out.append(Colour::rgb(c));
  return out;
}

ThemePalette::ColourMap mixToward(std::uint32_t rgb, double x) {
  const Colour target = Colour::rgb(rgb);
  // Captured by value, since the returned function is used after this call's locals are gone.
  return [target, x](const Colour &c) { return mixColour(c, target, x); };
}

Colour darken13(const Colour &c) {
  // Steps down 13 of 255 levels: the dark surface 0x1A (26) becomes 13, and the dark canvas 0x0D
  // (13) becomes 0, pure black. The floor at 0 keeps darker channels from going negative.
  auto channel = [](double v) { return std::max(std::lround(v * 255) - 13, 0L) / 255.0; };
  return {c.a, channel(c.r), channel(c.g), channel(c.b)};
}

struct Built {
  std::array<ThemePair, 6> pairs;
};

const Built &built() {
  static const Built themes = [] {
    const ThemePalette light = ThemePalette::lightBase();
    const ThemePalette dark = ThemePalette::darkBase();
    Built b;
    // The enum value is the slot, and operator[] does no bounds check, so a new AppTheme needs a
    // larger array as well as an entry below.
    auto at = [&b](AppTheme t) -> ThemePair & { return b.pairs[std::size_t(t)]; };
    // ThemePair lists dark before light. Both have the same type, so a swapped pair would still
    // compile.
    at(AppTheme::riverbank) = {dark.toUiTheme(), light.toUiTheme()};
    at(AppTheme::graphite) = {
        ThemePalette::derive(dark, mixToward(0xFFFFFF, 0.04),
                             tags({0xC2A04E, 0xC77B55, 0x8F9B55, 0x4F9A9B, 0x5FA071, 0x6F8FD0, 0x9C7FB8, 0xC6778B}))
            .toUiTheme(),
        ThemePalette::derive(light, mixToward(0x000000, 0.03),
                             tags({0x8F7420, 0xB0582F, 0x6A7530, 0x2C7778, 0x3E7F50, 0x4A68A6, 0x7A579B, 0xA94E6A}))
            .toUiTheme()};
    // Only the dark side is its own; the light side shares riverbank's object. Riverbank must
    // therefore be filled in first, or this would copy a null pointer.
    at(AppTheme::midnight) = {ThemePalette::derive(dark, darken13, dark.tagColours).toUiTheme(),
                              at(AppTheme::riverbank).light};
    at(AppTheme::dusk) = {
        ThemePalette::derive(dark, mixToward(0x6B5CA5, 0.07),
                             tags({0xBBA468, 0xBE8670, 0x949A6E, 0x6D9FA3, 0x7FA488, 0x8494C2, 0xA88BBE, 0xC58595}))
            .toUiTheme(),
        ThemePalette::derive(light, mixToward(0x6B5CA5, 0.06),
                             tags({0x866F25, 0xA55A3A, 0x666F35, 0x2E6F70, 0x3F7A50, 0x3F5FA7, 0x755C93, 0x9E546B}))
            .toUiTheme()};
    at(AppTheme::lamplight) = {
        ThemePalette::derive(dark, mixToward(0xC8893A, 0.06),
                             tags({0xE2B94E, 0xD9784A, 0x5F7A45, 0xCDB89A, 0x93AE5C, 0x9A7458, 0xD2808A, 0xDC7D6A}))
            .toUiTheme(),
        ThemePalette::derive(light, mixToward(0xC8893A, 0.07),
                             tags({0x8A6A12, 0xA84A22, 0x4C6230, 0xA86A40, 0x5C7A24, 0x6B4A30, 0x9A4A5A, 0xA6493D}))
            .toUiTheme()};
    at(AppTheme::fjord) = {
        ThemePalette::derive(dark, mixToward(0x3F8A8C, 0.07),
                             tags({0xD3B05A, 0xD7865F, 0x9AA765, 0x4FB0B8, 0x6FB07E, 0x7E9BD3, 0xB08CC9, 0xD98396}))
            .toUiTheme(),
        ThemePalette::derive(light, mixToward(0x3F8A8C, 0.06),
                             tags({0x87701C, 0xAF5530, 0x5E6E28, 0x14737A, 0x2F7D45, 0x3F62A6, 0x76509A, 0xA74868}))
            .toUiTheme()};
    return b;
  }();
  return themes;
}

}  // namespace

// Works on a copy, so the base stays usable for the next theme. A colour missing from the pointer
// list keeps its base value, so a new surface field has to be added there to pick up the tint.
ThemePalette ThemePalette::derive(const ThemePalette &base, const ColourMap &map, ColourList tagColours) {
  ThemePalette p = base;
  for (Colour *c :
       {&p.canvas, &p.surface, &p.card, &p.fill, &p.fillHover, &p.hairline, &p.border, &p.buttonFill, &p.track,
        &p.fillSunken, &p.badgeFill, &p.insetFill, &p.segmentTrack, &p.outline, &p.progressTrack}) {
    *c = map(*c);
  }
  p.onAccent = Colour::white();
  p.tagColours = std::move(tagColours);
  return p;
}

ThemePalette ThemePalette::lightBase() {
  auto c = [](std::uint32_t rgb) { return Colour::rgb(rgb); };
  // Values are matched to ThemePalette's fields by position, read across and then down: the 22nd,
  // 0xD9692A, is accent. Reordering the struct would shift colours without a compile error.
  return {c(0xF4F4F4), c(0xFFFFFF),
          c(0xFFFFFF), c(0xEDEDED),
          c(0xEDEDED), c(0xF0F0F0),
          c(0xE5E5E5), c(0xF1F1F1),
          c(0xEDEDED), c(0xF2F2F2),
          c(0xEFEFEF), c(0xF1F1F1),
          c(0xFFFFFF), c(0xA3A3A3),
          c(0x171717), c(0x171717),
          c(0x525252), c(0x6B6B6B),
          c(0x6B6B6B), c(0xB5B5B5),
          c(0xDEDEDE), c(0xD9692A),
          c(0xFFFFFF), c(0xBD5A22),
          c(0xB9551A), tags({0xA88424, 0xB5643F, 0x6F7B38, 0x3D8586, 0x4B8A5D, 0x5873A8, 0x8A64A3, 0xB25C72})};
}

ThemePalette ThemePalette::darkBase() {
  auto c = [](std::uint32_t rgb) { return Colour::rgb(rgb); };
  // Same positional order as lightBase. The second value, surface, also decides whether toUiTheme
  // treats the palette as dark.
  return {c(0x0D0D0D), c(0x1A1A1A),
          c(0x1A1A1A), c(0x262626),
          c(0x262626), c(0x262626),
          c(0x2E2E2E), c(0x262626),
          c(0x2A2A2A), c(0x1F1F1F),
          c(0x1F1F1F), c(0x1E1E1E),
          c(0x2A2A2A), c(0x5C5C5C),
          c(0xEDEDED), c(0xEDEDED),
          c(0xA3A3A3), c(0x8F8F8F),
          c(0x8F8F8F), c(0x4A4A4A),
          c(0x2A2A2A), c(0xE8772E),
          c(0xFFFFFF), c(0xC05815),
          c(0xE8772E), tags({0xC9A447, 0xC4734F, 0x8F9B55, 0x4F9A9B, 0x5FA071, 0x6D88BE, 0x9C77B4, 0xC46F84})};
}

const ThemePair &ThemePalettes::pair(AppTheme theme) {
  // Out-of-range values fall back to the last slot: 9 becomes 5, and a negative value turns into a
  // huge size_t and becomes 5 too.
  const std::size_t i = std::min<std::size_t>(std::size_t(theme), 5);
  return built().pairs[i];
}

UiThemePtr ThemePalettes::riverbankDark() {
  return pair(AppTheme::riverbank).dark;
}
UiThemePtr ThemePalettes::riverbankLight() {
  return pair(AppTheme::riverbank).light;
}

QString ThemePalettes::description(AppTheme theme) {
  switch (theme) {
    case AppTheme::riverbank:
      return QStringLiteral("Warm paper and sage");
    case AppTheme::graphite:
      return QStringLiteral("Pure greys, no tint at all");
    case AppTheme::midnight:
      return QStringLiteral("True black for OLED screens");
    case AppTheme::dusk:
      return QStringLiteral("Dim indigo, for reading in bed");
    case AppTheme::lamplight:
      return QStringLiteral("Amber with no blue, for late night");
    case AppTheme::fjord:
      return QStringLiteral("Cool sea-glass, crisp by day");
  }
  // Reached only for a value outside the listed themes, which gets an empty text.
  return {};
}

UiThemePtr themeFor(AppTheme theme, bool dark) {
  const ThemePair &p = ThemePalettes::pair(theme);
  return dark ? p.dark : p.light;
}

}  // namespace tuvo
