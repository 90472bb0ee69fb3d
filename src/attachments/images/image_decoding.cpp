#include "attachments/images/image_decoding.h"

#include "attachments/images/image_resize.h"
#include "attachments/images/jpeg_reader.h"
#include "core/log.h"

#include <QBuffer>
#include <QImageReader>

#include <libheif/heif.h>

#include <cstring>
#include <memory>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

bool pixelsWithinBounds(QSize size) {
  return size.width() > 0 && size.height() > 0 && qint64(size.width()) * size.height() <= kMaxImagePixels;
}

// The reader's allocation limit is process-wide; it is set once, to match the pixel cap
// (the default refuses real 48 MP phone photos).
void boundReader(QImageReader &reader) {
  static const bool limited = [] {
    QImageReader::setAllocationLimit(kImageAllocationLimitMiB);
    return true;
  }();
  (void)limited;
  reader.setDecideFormatFromContent(true);
  reader.setAutoTransform(false);
}

struct HeifContext {
  heif_context *ctx = heif_context_alloc();
  const heif_image_handle *handle = nullptr;
  const heif_image *image = nullptr;
  ~HeifContext() {
    if (image) heif_image_release(image);
    if (handle) heif_image_handle_release(handle);
    if (ctx) heif_context_free(ctx);
  }
  bool open(const QByteArray &bytes) {
    if (!ctx || bytes.isEmpty()) return false;
    heif_context_set_maximum_image_size_limit(ctx, 65535);
    if (heif_context_read_from_memory_without_copy(ctx, bytes.constData(), size_t(bytes.size()), nullptr).code !=
        heif_error_Ok) {
      return false;
    }
    heif_image_handle *h = nullptr;
    if (heif_context_get_primary_image_handle(ctx, &h).code != heif_error_Ok || !h) return false;
    handle = h;
    return true;
  }
};

}  // namespace

std::optional<ImageHeader> readImageHeaderInfo(const QByteArray &bytes) {
  if (bytes.isEmpty()) return std::nullopt;
  QByteArray copy = bytes;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  boundReader(reader);
  const QSize size = reader.size();
  if (size.isValid() && !size.isEmpty()) {
    if (!pixelsWithinBounds(size)) return std::nullopt;
    return ImageHeader{size, std::max(reader.imageCount(), 1), false};
  }
  if (const auto heif = platformImageSize(bytes)) return ImageHeader{*heif, 1, true};
  return std::nullopt;
}

std::optional<DecodedImage> decodeFirstFrame(const QByteArray &bytes, int fitSide) {
  if (bytes.isEmpty() || bytes.size() > kMaxImageInputBytes) return std::nullopt;
  QByteArray copy = bytes;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  boundReader(reader);
  const QSize size = reader.size();
  if (!pixelsWithinBounds(size)) return std::nullopt;
  // Counting frames reads the frame headers only; the first frame is the one decoded.
  const int frames = std::max(reader.imageCount(), 1);
  const bool jpeg = reader.format() == "jpeg";
  int denominator = 1;
  if (jpeg && fitSide > 0) {
    const int longest = std::max(size.width(), size.height());
    while (denominator < 8 && longest / (denominator * 2) >= fitSide) denominator *= 2;
  }
  if (jpeg) {
    if (auto direct = decodeJpegDirect(bytes, denominator, kMaxImagePixels)) {
      return DecodedImage{std::move(*direct), size, frames};
    }
  }
  if (denominator > 1) {
    reader.setScaledSize(
        QSize((size.width() + denominator - 1) / denominator, (size.height() + denominator - 1) / denominator));
  }
  QImage image;
  if (!reader.read(&image) || image.isNull()) return std::nullopt;
  return DecodedImage{inWorkingFormat(image), size, frames};
}

std::optional<QImage> decodeForDisplay(const QByteArray &bytes, std::optional<QSize> target) {
  if (bytes.isEmpty() || bytes.size() > kMaxImageInputBytes) return std::nullopt;
  QByteArray copy = bytes;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  boundReader(reader);
  reader.setAutoTransform(true);
  const QSize size = reader.size();
  if (size.isValid() && !size.isEmpty()) {
    if (!pixelsWithinBounds(size)) return std::nullopt;
    if (target && target->isValid() && !target->isEmpty() && *target != size) reader.setScaledSize(*target);
    QImage image;
    if (reader.read(&image) && !image.isNull()) return image;
    return std::nullopt;
  }
  const auto pixels = platformDecode(bytes);
  if (!pixels) return std::nullopt;
  QImage image(reinterpret_cast<const uchar *>(pixels->rgba.constData()), pixels->width, pixels->height,
               pixels->width * 4, QImage::Format_RGBA8888);
  image = image.copy();
  if (target && target->isValid() && !target->isEmpty() && *target != image.size()) {
    image = image.scaled(*target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  return image;
}

std::optional<QSize> platformImageSize(const QByteArray &bytes) {
  HeifContext heif;
  if (!heif.open(bytes)) return std::nullopt;
  const QSize size(heif_image_handle_get_width(heif.handle), heif_image_handle_get_height(heif.handle));
  if (!pixelsWithinBounds(size)) return std::nullopt;
  return size;
}

std::optional<PlatformPixels> platformDecode(const QByteArray &bytes) {
  try {
    HeifContext heif;
    if (!heif.open(bytes)) return std::nullopt;
    const QSize declared(heif_image_handle_get_width(heif.handle), heif_image_handle_get_height(heif.handle));
    if (!pixelsWithinBounds(declared)) return std::nullopt;
    heif_image *image = nullptr;
    const heif_error error =
        heif_decode_image(heif.handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr);
    if (error.code != heif_error_Ok || !image) {
      logFailure(u"platform could not decode the image: "_s, QString::fromUtf8(error.message ? error.message : ""));
      return std::nullopt;
    }
    heif.image = image;
    const int width = heif_image_get_width(image, heif_channel_interleaved);
    const int height = heif_image_get_height(image, heif_channel_interleaved);
    int stride = 0;
    const uint8_t *plane = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
    if (!plane || !pixelsWithinBounds(QSize(width, height)) || stride < width * 4) return std::nullopt;
    PlatformPixels out;
    out.width = width;
    out.height = height;
    out.rgba.resize(qsizetype(width) * height * 4);
    for (int y = 0; y < height; ++y) {
      std::memcpy(out.rgba.data() + qsizetype(y) * width * 4, plane + qsizetype(y) * stride, size_t(width) * 4);
    }
    return out;
  } catch (const std::exception &e) {
    logFailure(u"platform could not decode the image: "_s, e);
    return std::nullopt;
  }
}

}  // namespace tuvo
