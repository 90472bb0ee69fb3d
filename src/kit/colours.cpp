/*
 * Scales a colour's alpha and picks a person's colour by hashing their key to a palette index,
 * with no state kept.
 */
#include "kit/colours.h"

#include "core/text/formatters.h"

#include <algorithm>
#include <array>

namespace tuvo {

QColor scaleOpacity(const QColor &colour, double factor) {
  QColor out = colour;
  out.setAlphaF(float(std::clamp(colour.alphaF() * factor, 0.0, 1.0)));
  return out;
}

int personPaletteIndex(QStringView personKey) { return int(fnv1aHash(personKey) % unsigned(kPersonPaletteSize)); }

QColor personPaletteColour(int index, bool darkTheme) {
  static constexpr std::array<QRgb, kPersonPaletteSize> kPalette = {0x1971C2, 0xC2410C, 0x2B8A3E, 0x9C36B5,
                                                                    0xC2255C, 0x0B7285, 0xA16207, 0x6741D9};
  // The cast lets a negative index wrap too: -1 lands on 7, because the palette size is a power of
  // two.
  const QColor base = QColor::fromRgb(kPalette[std::size_t(index) % kPalette.size()]);
  if (!darkTheme) return base;
  constexpr float kTowardWhite = 0.18f;
  // Moves a channel 18 % of its remaining way: 0 becomes 0.18 and 1 stays 1.
  const auto mix = [](float c) { return c + (1.0f - c) * kTowardWhite; };
  return QColor::fromRgbF(mix(base.redF()), mix(base.greenF()), mix(base.blueF()), 1.0f);
}

QColor personColour(QStringView personKey, bool darkTheme) {
  return personPaletteColour(personPaletteIndex(personKey), darkTheme);
}

}  // namespace tuvo
