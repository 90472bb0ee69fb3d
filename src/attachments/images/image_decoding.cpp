/*
 * Turns encoded image bytes into a size or into pixels, through QImageReader first and through
 * libheif for what the reader cannot size. readImageHeaderInfo and decodeForDisplay make that
 * fallback themselves, while decodeFirstFrame returns nothing and leaves platformDecode to its
 * caller. The declared size is held against kMaxImagePixels before pixels are decoded. Two things
 * are shared by the whole process and set up once on first use: the reader's allocation limit and
 * the table of libheif functions. HeifContext owns the libheif objects of one picture and releases
 * them when it goes out of scope.
 */
#include "attachments/images/image_decoding.h"

#include "attachments/images/image_resize.h"
#include "attachments/images/jpeg_reader.h"
#include "core/log.h"

#include <QBuffer>
#include <QImageReader>

#include <libheif/heif.h>

#include <dlfcn.h>

#include <cstring>
#include <memory>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// The product is taken in 64 bits, since 65535 × 65535 does not fit an int. The cap is inclusive:
// 10000 × 10000 passes. An invalid QSize is -1 × -1 and fails the first test.
bool pixelsWithinBounds(QSize size) {
  return size.width() > 0 && size.height() > 0 && qint64(size.width()) * size.height() <= kMaxImagePixels;
}

// The reader's allocation limit is process-wide; it is set once, to match the pixel cap
// (the default refuses real 48 MP phone photos).
void boundReader(QImageReader &reader) {
  static const bool limited = [] {
    // The limit comes to 382 MiB: 100,000,000 pixels of 4 bytes are about 381.5 MiB, rounded up.
    QImageReader::setAllocationLimit(kImageAllocationLimitMiB);
    return true;
  }();
  (void)limited;
  reader.setDecideFormatFromContent(true);
  // Sizes and pixels stay as stored, without the rotation the file asks for; decodeForDisplay
  // turns it back on for itself.
  reader.setAutoTransform(false);
}

// Linked, the HEIF library brings its video codecs into every launch; few notes ever hold a
// HEIC picture, so the library is opened the first time one needs decoding.
struct HeifApi {
  // decltype does not evaluate its operand, so each pointer gets the exact type from the header
  // without making the program link to the library.
  decltype(&heif_context_alloc) contextAlloc = nullptr;
  decltype(&heif_context_free) contextFree = nullptr;
  decltype(&heif_context_set_maximum_image_size_limit) setMaximumImageSize = nullptr;
  decltype(&heif_context_read_from_memory_without_copy) readFromMemory = nullptr;
  decltype(&heif_context_get_primary_image_handle) primaryImageHandle = nullptr;
  decltype(&heif_image_handle_get_width) handleWidth = nullptr;
  decltype(&heif_image_handle_get_height) handleHeight = nullptr;
  decltype(&heif_image_handle_release) handleRelease = nullptr;
  decltype(&heif_decode_image) decodeImage = nullptr;
  decltype(&heif_image_get_width) imageWidth = nullptr;
  decltype(&heif_image_get_height) imageHeight = nullptr;
  decltype(&heif_image_get_plane_readonly) planeReadonly = nullptr;
  decltype(&heif_image_release) imageRelease = nullptr;
};

// F is deduced from the slot, so the cast follows the field's own type. False means that the
// library lacks the name.
template <typename F>
bool bindHeif(void *library, F &slot, const char *name) {
  slot = reinterpret_cast<F>(dlsym(library, name));
  return slot != nullptr;
}

// Null when the library cannot be opened: such a picture then reads as one nothing decodes.
const HeifApi *heifApi() {
  // The result is kept either way: after a failure the library is not tried again in this process,
  // and the failure is logged once.
  static const std::optional<HeifApi> api = []() -> std::optional<HeifApi> {
    // RTLD_NOW resolves the library's symbols here, so an unresolved one fails the open and not a
    // later call. The library stays loaded, because the table points into it.
    void *library = dlopen("libheif.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      const char *error = dlerror();
      logFailure(u"could not open the HEIF library: "_s, QString::fromLocal8Bit(error ? error : ""));
      return std::nullopt;
    }
    HeifApi a;
    // The chain stops at the first missing name, and a partial table is never handed out, so
    // callers need not test single pointers.
    const bool bound = bindHeif(library, a.contextAlloc, "heif_context_alloc") &&
                       bindHeif(library, a.contextFree, "heif_context_free") &&
                       bindHeif(library, a.setMaximumImageSize, "heif_context_set_maximum_image_size_limit") &&
                       bindHeif(library, a.readFromMemory, "heif_context_read_from_memory_without_copy") &&
                       bindHeif(library, a.primaryImageHandle, "heif_context_get_primary_image_handle") &&
                       bindHeif(library, a.handleWidth, "heif_image_handle_get_width") &&
                       bindHeif(library, a.handleHeight, "heif_image_handle_get_height") &&
                       bindHeif(library, a.handleRelease, "heif_image_handle_release") &&
                       bindHeif(library, a.decodeImage, "heif_decode_image") &&
                       bindHeif(library, a.imageWidth, "heif_image_get_width") &&
                       bindHeif(library, a.imageHeight, "heif_image_get_height") &&
                       bindHeif(library, a.planeReadonly, "heif_image_get_plane_readonly") &&
                       bindHeif(library, a.imageRelease, "heif_image_release");
    if (!bound) {
      logFailure(u"could not read the HEIF library: "_s, u"a function is missing"_s);
      return std::nullopt;
    }
    return a;
  }();
  return api ? &*api : nullptr;
}

// Call open first and go on only if it returned true; declaredSize uses the handle that open sets.
// ctx is initialised from api, so api has to be declared before it.
struct HeifContext {
  const HeifApi *api = heifApi();
  heif_context *ctx = api ? api->contextAlloc() : nullptr;
  const heif_image_handle *handle = nullptr;
  const heif_image *image = nullptr;
  // Image and handle go before the context they came from. Whatever was never reached is still
  // null and is skipped.
  ~HeifContext() {
    if (image) api->imageRelease(image);
    if (handle) api->handleRelease(handle);
    if (ctx) api->contextFree(ctx);
  }
  // The context reads from `bytes` without copying them, so the caller must keep them alive and
  // unchanged as long as this object.
  bool open(const QByteArray &bytes) {
    if (!ctx || bytes.isEmpty()) return false;
    // Set before reading so that it applies to the read. Callers still check the pixel count, as
    // 65535 × 65535 would be over 4 billion pixels.
    api->setMaximumImageSize(ctx, 65535);
    if (api->readFromMemory(ctx, bytes.constData(), size_t(bytes.size()), nullptr).code != heif_error_Ok) {
      return false;
    }
    heif_image_handle *h = nullptr;
    if (api->primaryImageHandle(ctx, &h).code != heif_error_Ok || !h) return false;
    handle = h;
    return true;
  }
  [[nodiscard]] QSize declaredSize() const { return {api->handleWidth(handle), api->handleHeight(handle)}; }
};

}  // namespace

std::optional<ImageHeader> readImageHeaderInfo(const QByteArray &bytes) {
  if (bytes.isEmpty()) return std::nullopt;
  // QBuffer wants a non-const array; the copy shares its data with `bytes`, so no image bytes are
  // duplicated.
  QByteArray copy = bytes;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  boundReader(reader);
  const QSize size = reader.size();
  if (size.isValid() && !size.isEmpty()) {
    // A picture the reader knows but finds too large is refused here, without asking the HEIF
    // decoder.
    if (!pixelsWithinBounds(size)) return std::nullopt;
    // imageCount is 0 for formats that cannot tell, which counts as one frame.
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
  // Also ends the call for bytes the reader cannot size, because their size is invalid.
  if (!pixelsWithinBounds(size)) return std::nullopt;
  // Counting frames reads the frame headers only; the first frame is the one decoded.
  const int frames = std::max(reader.imageCount(), 1);
  const bool jpeg = reader.format() == "jpeg";
  int denominator = 1;
  if (jpeg && fitSide > 0) {
    // With a longest side of 8000 and a fitSide of 3200, 8000 / 2 = 4000 still covers it and 8000
    // / 4 = 2000 does not, so the denominator stays at 2. At 30000 the loop runs up to its limit
    // of 8.
    const int longest = std::max(size.width(), size.height());
    while (denominator < 8 && longest / (denominator * 2) >= fitSide) denominator *= 2;
  }
  if (jpeg) {
    // When the direct decoder gives nothing, the general reader below tries the same bytes at the
    // same scale. The returned sourceSize remains the header's, even if the image is reduced.
    if (auto direct = decodeJpegDirect(bytes, denominator, kMaxImagePixels)) {
      return DecodedImage{std::move(*direct), size, frames};
    }
  }
  // Rounded up, so that a thin picture keeps at least one pixel: a width of 1 at 1/8 gives (1 + 7)
  // / 8 = 1.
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
  // This QImage only borrows the bytes held by `pixels`. The copy below gives it its own, without
  // which the returned image would point to freed memory.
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
  const QSize size = heif.declaredSize();
  if (!pixelsWithinBounds(size)) return std::nullopt;
  return size;
}

std::optional<PlatformPixels> platformDecode(const QByteArray &bytes) {
  try {
    HeifContext heif;
    if (!heif.open(bytes)) return std::nullopt;
    const QSize declared = heif.declaredSize();
    // Checked before decodeImage, which is where memory for the full picture is needed.
    if (!pixelsWithinBounds(declared)) return std::nullopt;
    heif_image *image = nullptr;
    const heif_error error =
        heif.api->decodeImage(heif.handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr);
    if (error.code != heif_error_Ok || !image) {
      logFailure(u"platform could not decode the image: "_s, QString::fromUtf8(error.message ? error.message : ""));
      return std::nullopt;
    }
    // Handed over at once, so that the early return below and a throwing resize both release it.
    heif.image = image;
    const int width = heif.api->imageWidth(image, heif_channel_interleaved);
    const int height = heif.api->imageHeight(image, heif_channel_interleaved);
    int stride = 0;
    const uint8_t *plane = heif.api->planeReadonly(image, heif_channel_interleaved, &stride);
    // The decoded size is checked anew, as it need not equal the declared one, and a row must hold
    // at least width × 4 bytes.
    if (!plane || !pixelsWithinBounds(QSize(width, height)) || stride < width * 4) return std::nullopt;
    PlatformPixels out;
    out.width = width;
    out.height = height;
    out.rgba.resize(qsizetype(width) * height * 4);
    // Rows may be padded, so they are copied one by one. With a width of 5 and a stride of 32, 20
    // bytes of each row are kept and 12 are dropped.
    for (int y = 0; y < height; ++y) {
      std::memcpy(out.rgba.data() + qsizetype(y) * width * 4, plane + qsizetype(y) * stride, size_t(width) * 4);
    }
    return out;
  } catch (const std::exception &e) {
    // Running out of memory in resize also lands here and becomes an empty result.
    logFailure(u"platform could not decode the image: "_s, e);
    return std::nullopt;
  }
}

}  // namespace tuvo
