#pragma once

#include <QImage>

namespace tuvo {

// Formats whose four bytes a pixel hold the alpha last in memory (RGB32's is always 255):
// resized and scanned without a conversion.
[[nodiscard]] bool isWorkingFormat(QImage::Format format);
// The image in one of those formats, converted only when it is in none.
[[nodiscard]] QImage inWorkingFormat(const QImage &image);
// Cubic (Catmull-Rom) resampling to exactly width × height, in the working format of the
// input; a null image when either side is below 1 or the image is empty.
[[nodiscard]] QImage cubicResize(const QImage &image, int width, int height);

}  // namespace tuvo
