#include "attachments/images/image_resize.h"

#include <stb_image_resize.h>

namespace tuvo {

QImage cubicResize(const QImage &image, int width, int height) {
  if (image.isNull() || width < 1 || height < 1) return {};
  const QImage source = image.format() == QImage::Format_RGBA8888 ? image : image.convertToFormat(QImage::Format_RGBA8888);
  QImage out(width, height, QImage::Format_RGBA8888);
  if (out.isNull()) return {};
  const int ok = stbir_resize(source.constBits(), source.width(), source.height(), int(source.bytesPerLine()),
                              out.bits(), width, height, int(out.bytesPerLine()), STBIR_TYPE_UINT8, 4, 3, 0,
                              STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP, STBIR_FILTER_CATMULLROM, STBIR_FILTER_CATMULLROM,
                              STBIR_COLORSPACE_LINEAR, nullptr);
  return ok ? out : QImage();
}

}  // namespace tuvo
