#pragma once

#include <QColor>
#include <QStringView>

namespace tuvo {

// The colour with its alpha multiplied by `factor`, clamped to 0..1.
[[nodiscard]] QColor scaleOpacity(const QColor &colour, double factor);

// A person's colour from the eight-colour palette, picked by the hash of a text that
// identifies them; lightened 18 % toward white on a dark theme.
[[nodiscard]] QColor personColour(QStringView personKey, bool darkTheme);

}  // namespace tuvo
