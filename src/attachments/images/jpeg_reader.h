#pragma once

// A JPEG decoded straight into the resizer's three-byte format, at 1/`denominator` of its size
// (1, 2, 4 or 8) in the decoder itself: no row conversion and no second copy. Colour and
// grey JPEGs only; anything else, a damaged stream or a warning gives nothing, and the
// caller reads the bytes the general way.
#include <QByteArray>
#include <QImage>

#include <optional>

namespace tuvo {

[[nodiscard]] std::optional<QImage> decodeJpegDirect(const QByteArray &bytes, int denominator, qint64 maxPixels);

}  // namespace tuvo
