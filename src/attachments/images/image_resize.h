#pragma once

#include <QImage>

namespace tuvo {

// Cubic (Catmull-Rom) resampling of an RGBA8888 image to exactly width × height; a null
// image when either side is below 1 or the image is empty.
[[nodiscard]] QImage cubicResize(const QImage &image, int width, int height);

}  // namespace tuvo
