#include "attachments/images/image_resize.h"

#include <stb_image_resize.h>

namespace tuvo {

bool isWorkingFormat(QImage::Format format) {
  return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 || format == QImage::Format_RGBA8888;
}

QImage inWorkingFormat(const QImage &image) {
  if (image.isNull() || isWorkingFormat(image.format())) return image;
  return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

QImage cubicResize(const QImage &image, int width, int height) {
  if (image.isNull() || width < 1 || height < 1) return {};
  const QImage source = inWorkingFormat(image);
  QImage out(width, height, source.format());
  if (out.isNull()) return {};
  const int ok = stbir_resize(source.constBits(), source.width(), source.height(), int(source.bytesPerLine()),
                              out.bits(), width, height, int(out.bytesPerLine()), STBIR_TYPE_UINT8, 4, 3, 0,
                              STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP, STBIR_FILTER_CATMULLROM, STBIR_FILTER_CATMULLROM,
                              STBIR_COLORSPACE_LINEAR, nullptr);
  return ok ? out : QImage();
}

}  // namespace tuvo
