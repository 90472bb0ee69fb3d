/*
 * Rounds, mixes and compares colours held as real-valued channels. Conversions to 32-bit values
 * and 8-bit mixes share one rounding helper, so both land on the same steps. The contrast search
 * builds on the mix and on relative luminance, while blending and interpolation stay in reals and
 * round only when a caller asks for 8-bit output.
 */
#include "kit/theme/colour.h"

#include <algorithm>
#include <cmath>

namespace tuvo {
namespace {

long to8(double channel) {
  // Rounding comes before the clamp, so 0.5 gives 127.5 and then 128, while 1.2 gives 306 and ends
  // at 255.
  return std::clamp(std::lround(channel * 255.0), 0L, 255L);
}

double linear(double c) {
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

std::uint32_t Colour::argb32() const {
  return std::uint32_t(to8(a)) << 24 | std::uint32_t(to8(r)) << 16 | std::uint32_t(to8(g)) << 8 | std::uint32_t(to8(b));
}

QString Colour::hex() const {
  const std::uint32_t v = argb32();
  // Opacity is judged after rounding: an alpha of 0.999 becomes 255 and prints six digits.
  if ((v >> 24) == 0xFF) return QStringLiteral("#%1").arg(v & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
  return QStringLiteral("#%1").arg(v, 8, 16, QLatin1Char('0')).toUpper();
}

QColor Colour::toQColor() const {
  return QColor::fromRgbF(float(std::clamp(r, 0.0, 1.0)), float(std::clamp(g, 0.0, 1.0)),
                          float(std::clamp(b, 0.0, 1.0)), float(std::clamp(a, 0.0, 1.0)));
}

Colour mixColour(const Colour &c, const Colour &target, double x) {
  auto channel = [x](double from, double to) {
    const double s = double(to8(from));
    const double t = double(to8(to));
    return double(std::clamp(std::lround(s + (t - s) * x), 0L, 255L)) / 255.0;
  };
  return {double(to8(c.a)) / 255.0, channel(c.r, target.r), channel(c.g, target.g), channel(c.b, target.b)};
}

double relativeLuminance(const Colour &c) {
  return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

double contrastRatio(const Colour &a, const Colour &b) {
  const double la = relativeLuminance(a);
  const double lb = relativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool isDarkColour(const Colour &c) {
  const double l = relativeLuminance(c) + 0.05;
  return l * l <= 0.15;
}

Colour ensureContrast(const Colour &c, const ColourList &against, const Colour &toward, double minimum) {
  for (int j = 0; j <= 20; ++j) {
    // Step 0 is c itself rounded to 8 bits, and an empty list accepts it at once. Step 20 has the
    // target's channels but still c's alpha, unlike the fallback below, which returns the target
    // with its own alpha.
    const Colour candidate = mixColour(c, toward, j / 20.0);
    const bool passes = std::all_of(against.begin(), against.end(),
                                    [&](const Colour &o) { return contrastRatio(candidate, o) >= minimum; });
    if (passes) return candidate;
  }
  return toward;
}

Colour blendOver(const Colour &top, const Colour &base) {
  const double a = top.a + base.a * (1 - top.a);
  // Two fully transparent colours would otherwise divide by zero below.
  if (a <= 0) return Colour::transparent();
  // Channels are not premultiplied, so each is weighted by its alpha and divided by the result's.
  // Half-opaque white over opaque black gives a = 1 and 0.5 / 1 = 0.5.
  auto channel = [&](double t, double b) { return (t * top.a + b * base.a * (1 - top.a)) / a; };
  return {a, channel(top.r, base.r), channel(top.g, base.g), channel(top.b, base.b)};
}

Colour lerpColour(const Colour &a, const Colour &b, double t) {
  // A t that is not a number keeps the first colour rather than spreading NaN into paint.
  auto mix = [t](double x, double y) {
    const double v = x + (y - x) * t;
    return std::isnan(v) ? x : std::clamp(v, 0.0, 1.0);
  };
  return {mix(a.a, b.a), mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
}

}  // namespace tuvo
