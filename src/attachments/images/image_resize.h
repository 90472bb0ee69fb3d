#pragma once

#include <QImage>

namespace tuvo {

// Formats resized and scanned without a conversion: three bytes a pixel without alpha, or
// four with the alpha last in memory (RGB32's is always 255).
[[nodiscard]] bool isWorkingFormat(QImage::Format format);
// The image in one of those formats, converted only when it is in none.
[[nodiscard]] QImage inWorkingFormat(const QImage &image);
// A blank image for a decoder or the resizer to fill. Large ones are backed by memory the
// kernel may map in huge pages: touching tens of megabytes page by page costs more than
// decoding into them.
[[nodiscard]] QImage allocateImage(int width, int height, QImage::Format format);
// Cubic (Catmull-Rom) resampling to exactly width × height, in the working format of the
// input; a null image when either side is below 1 or the image is empty. Large images are
// resampled in horizontal strips on `threads` threads (0: as many as the process may use, up
// to 8); the strips give the pixels one thread gives, give or take one level of rounding.
[[nodiscard]] QImage cubicResize(const QImage &image, int width, int height, int threads = 0);

}  // namespace tuvo
