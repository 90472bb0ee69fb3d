#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <cstdint>

namespace tuvo {

// Four channels in 0..1, sRGB. Kept as reals so that interpolation between themes stays
// smooth; constants and mixes land on 8-bit steps.
struct Colour {
  double a = 0;
  double r = 0;
  double g = 0;
  double b = 0;

  [[nodiscard]] static constexpr Colour fromArgb(std::uint32_t argb) {
    return {((argb >> 24) & 0xFF) / 255.0, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
            (argb & 0xFF) / 255.0};
  }
  // Opaque from 0xRRGGBB.
  [[nodiscard]] static constexpr Colour rgb(std::uint32_t rgb) { return fromArgb(0xFF000000u | rgb); }
  [[nodiscard]] static constexpr Colour white() { return rgb(0xFFFFFF); }
  [[nodiscard]] static constexpr Colour black() { return rgb(0x000000); }
  [[nodiscard]] static constexpr Colour transparent() { return {}; }

  [[nodiscard]] Colour withAlpha(double alpha) const { return {alpha, r, g, b}; }
  [[nodiscard]] Colour withAlpha8(int alpha) const { return {alpha / 255.0, r, g, b}; }
  [[nodiscard]] std::uint32_t argb32() const;
  // "#RRGGBB" when opaque, else "#AARRGGBB".
  [[nodiscard]] QString hex() const;
  [[nodiscard]] QColor toQColor() const;

  friend bool operator==(const Colour &, const Colour &) = default;
};

using ColourList = QList<Colour>;

// Channel-wise mix toward `target` on 8-bit channels, halves away from zero; keeps c's
// alpha (8-bit) and ignores the target's.
[[nodiscard]] Colour mixColour(const Colour &c, const Colour &target, double x);
// WCAG 2.0 relative luminance; alpha ignored.
[[nodiscard]] double relativeLuminance(const Colour &c);
[[nodiscard]] double contrastRatio(const Colour &a, const Colour &b);
// Dark when (L + 0.05)^2 <= 0.15.
[[nodiscard]] bool isDarkColour(const Colour &c);
// Moves c toward `toward` in 5 % steps until it reaches `minimum` against every colour of
// the list; `toward` itself when no step does.
[[nodiscard]] Colour ensureContrast(const Colour &c, const ColourList &against, const Colour &toward,
                                    double minimum = 4.5);
// Source-over compositing of `top` onto `base`.
[[nodiscard]] Colour blendOver(const Colour &top, const Colour &base);
// Real-valued interpolation, every channel clamped to 0..1.
[[nodiscard]] Colour lerpColour(const Colour &a, const Colour &b, double t);

}  // namespace tuvo
