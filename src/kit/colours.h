#pragma once

#include <QColor>
#include <QStringView>

namespace tuvo {

// The colour with its alpha multiplied by `factor`, clamped to 0..1.
[[nodiscard]] QColor scaleOpacity(const QColor &colour, double factor);

// People's colours (avatar rings, presence, cursors) come from one eight-colour palette, so a
// person looks the same everywhere and on every device.
inline constexpr int kPersonPaletteSize = 8;

// The palette's index for a text that identifies a person: FNV-1a over its UTF-16 units.
[[nodiscard]] int personPaletteIndex(QStringView personKey);
// The palette's colour at `index` (wrapped into the palette); lightened 18 % toward white on a
// dark theme.
[[nodiscard]] QColor personPaletteColour(int index, bool darkTheme);
// The colour of the person `personKey` identifies.
[[nodiscard]] QColor personColour(QStringView personKey, bool darkTheme);

}  // namespace tuvo
